// FORMAT statements become labelled PL/I FORMAT statements, rebuilt item by item.
#include <cstdint>

#include "driver/translator.h"

namespace fort2pli {

// n FORMAT (descriptors)
void Translator::FORMAT() {
  WORK_TEXT = "FORMAT ";
  FMTLIST();
  DISK(LABEL_PREFIX, WORK_TEXT, ";");
  SCAN(true);
}

// The value of a count of digits, saturated: no count can exceed what is left of a statement.
static std::size_t count_value(std::string_view digits) {
  std::uint64_t n = 0;
  for (char c : digits) {
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 1000000) return 1000000;
  }
  return static_cast<std::size_t>(n);
}

// The PL/I letter of an edit descriptor.
static std::string_view pli_descriptor(std::string_view code) {
  if (same(code, "I")) return "F";
  if (same(code, "G") || same(code, "D")) return "E";
  if (same(code, "L")) return "B";
  return code.substr(0, 10);
}

// (descriptors): rebuilt into WORK_TEXT
void Translator::FMTLIST() {
  bool hollerith_seen = false;
  SCAN(false);
  for (;;) {
    if (TOKEN.empty()) {
      if (hollerith_seen) ERROR("HOLLERITH STRING NOT PERMITTED IN PL/1 FORMAT");
      return;
    }
    if (same(TOKEN, "/")) {
      // SKIP, with commas only where the FORTRAN text had none.
      char last = WORK_TEXT.empty() ? 0 : WORK_TEXT.back();
      FMT_LEAD = (last == ',' || last == '(') ? "" : ",";
      SCAN(false);
      FMT_TRAIL = (same(TOKEN, ",") || same(TOKEN, ")")) ? "" : ",";
      WORK_TEXT.append(FMT_LEAD, "SKIP", FMT_TRAIL);
      continue;
    }
    if (same(TOKEN, "(") || same(TOKEN, ",") || same(TOKEN, ")")) {
      WORK_TEXT += TOKEN;
      SCAN(false);
      continue;
    }
    if (is_digit(TOKEN[0])) {
      FMT_LEAD = TOKEN;
      SCAN(false);
      if (!TOKEN.empty() && TOKEN[0] == 'H') {
        // A Hollerith field: the token holds the H and the first characters of the text; the
        // rest of the text is dropped from the statement unscanned, blanks included.
        std::size_t n = count_value(FMT_LEAD);
        if (n + 1 > TOKEN.size()) STMT_TEXT.remove_prefix(n + 1 - TOKEN.size());
        SCAN(false);
        if (same(TOKEN, ","))
          SCAN(false);
        else if (!WORK_TEXT.empty() && WORK_TEXT.back() == ',')
          WORK_TEXT.pop_back();
        hollerith_seen = true;
      } else if (same(TOKEN, "X")) {
        WORK_TEXT.append("X(", FMT_LEAD, ")");
        SCAN(false);
      } else if (same(TOKEN, "P")) {
        SCAN(false);  // a scale factor: dropped
      } else {
        WORK_TEXT += FMT_LEAD;  // a repeat count, in front of what it repeats
      }
      continue;
    }
    bool one_number = same(TOKEN, "I") || same(TOKEN, "L") || same(TOKEN, "A");
    FMT_LEAD = pli_descriptor(TOKEN);
    WORK_TEXT += FMT_LEAD;
    SCAN(false);
    if (one_number) {
      WORK_TEXT.append("(", TOKEN, ")");
    } else {
      WORK_TEXT.append("(", TOKEN, ",");
      SCAN(false);  // the point, not checked
      SCAN(false);
      WORK_TEXT.append(TOKEN, ")");
    }
    SCAN(false);
  }
}

}  // namespace fort2pli
