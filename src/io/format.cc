// FORMAT statements become labelled PL/I FORMAT statements, rebuilt item by item.
#include <cstdint>

#include "driver/translator.h"

namespace fort2pli {

// n FORMAT (descriptors)
void Translator::FORMAT() {
  stmt.WORK_TEXT = "FORMAT ";
  FMTLIST();
  DISK(stmt.LABEL_PREFIX, stmt.WORK_TEXT, ";");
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

// The edit descriptors that PL/I writes differently or that take one number: I5 is F(5), A8 is
// A(8), but G12.4 is E(12,4). Any other code is written as it stands, with two numbers.
struct Descriptor {
  std::string_view fortran, pli;
  bool one_number;
};
constexpr Descriptor kDescriptors[] = {
    {"I", "F", true}, {"L", "B", true}, {"A", "A", true}, {"G", "E", false}, {"D", "E", false}};
constexpr Descriptor kOtherDescriptor = {{}, {}, false};

static const Descriptor& descriptor(const Token& code) {
  for (const Descriptor& d : kDescriptors)
    if (same(code, d.fortran)) return d;
  return kOtherDescriptor;
}

// (descriptors): rebuilt into stmt.WORK_TEXT
void Translator::FMTLIST() {
  bool hollerith_seen = false;
  Text<10> lead;  // a count or a descriptor: cut to 10 characters in every use
  SCAN(false);
  for (;;) {
    if (TOKEN.empty()) {
      if (hollerith_seen) ERROR("HOLLERITH STRING NOT PERMITTED IN PL/1 FORMAT");
      return;
    }
    if (same(TOKEN, "/")) {
      // SKIP, with commas only where the FORTRAN text had none.
      char last = stmt.WORK_TEXT.empty() ? 0 : stmt.WORK_TEXT.back();
      std::string_view before = (last == ',' || last == '(') ? "" : ",";
      SCAN(false);
      std::string_view after = (same(TOKEN, ",") || same(TOKEN, ")")) ? "" : ",";
      stmt.WORK_TEXT.append(before, "SKIP", after);
      continue;
    }
    if (same(TOKEN, "(") || same(TOKEN, ",") || same(TOKEN, ")")) {
      stmt.WORK_TEXT += TOKEN;
      SCAN(false);
      continue;
    }
    if (is_digit(TOKEN[0])) {
      lead = TOKEN;
      SCAN(false);
      if (!TOKEN.empty() && TOKEN[0] == 'H') {
        // A Hollerith field: the token holds the H and the first characters of the text; the
        // rest of the text is dropped from the statement unscanned, blanks included.
        std::size_t n = count_value(lead);
        if (n + 1 > TOKEN.size()) STMT_TEXT.remove_prefix(n + 1 - TOKEN.size());
        SCAN(false);
        if (same(TOKEN, ","))
          SCAN(false);
        else if (!stmt.WORK_TEXT.empty() && stmt.WORK_TEXT.back() == ',')
          stmt.WORK_TEXT.pop_back();
        hollerith_seen = true;
      } else if (same(TOKEN, "X")) {
        stmt.WORK_TEXT.append("X(", lead, ")");
        SCAN(false);
      } else if (same(TOKEN, "P")) {
        SCAN(false);  // a scale factor: dropped
      } else if (f77) {
        // PL/I (F) reads an iteration factor against its item only in parentheses.
        stmt.WORK_TEXT.append("(", lead, ")");
      } else {
        stmt.WORK_TEXT += lead;  // a repeat count, in front of what it repeats
      }
      continue;
    }
    const Descriptor& d = descriptor(TOKEN);
    lead = d.pli.empty() ? TOKEN.view() : d.pli;
    stmt.WORK_TEXT += lead;
    SCAN(false);
    if (d.one_number) {
      stmt.WORK_TEXT.append("(", TOKEN, ")");
    } else {
      stmt.WORK_TEXT.append("(", TOKEN, ",");
      SCAN(false);  // the point, not checked
      SCAN(false);
      stmt.WORK_TEXT.append(TOKEN, ")");
    }
    SCAN(false);
  }
}

}  // namespace fort2pli
