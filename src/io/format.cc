// FORMAT statements become labelled PL/I FORMAT statements, rebuilt item by item.
#include <cstdint>
#include <cstring>
#include <functional>

#include "driver/translator.h"

namespace fort2pli {

// Text is an apostrophe or an H: a FORMAT without either holds none.
static bool may_hold_text(std::string_view statement) {
  const char* p = statement.data();
  std::size_t n = statement.size();
  return n > 0 && (std::memchr(p, '\'', n) || std::memchr(p, '"', n) || std::memchr(p, 'H', n) ||
                   std::memchr(p, 'h', n));
}

// n FORMAT (descriptors)
void Translator::FORMAT() {
  stmt.WORK_TEXT = "FORMAT ";
  if (f77) f77_unit.formats.begin(may_hold_text(STMT_TEXT));
  FMTLIST();
  if (f77 && stmt.LABEL_PREFIX.empty() && !stmt.LABEL_DIGITS.empty()) {
    // a number defined before, reported: the FORMAT is left out, the first one keeps it
  } else if (f77 && stmt.LABEL_PREFIX.empty()) {
    // No READ or WRITE can name it, and PL/I (F) takes no FORMAT without a label.
    ERROR("FORMAT WITHOUT A STATEMENT NUMBER LEFT OUT");
  } else if (f77) {
    std::string_view number = stmt.LABEL_PREFIX.view();  // "#n: "
    f77_unit.labels.note(number.substr(1, number.size() - 3), UnitLabels::kFormat);
    FORMAT_F77();
  } else {
    DISK(stmt.LABEL_PREFIX, stmt.WORK_TEXT, ";");
  }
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
  if (f77)
    format_list<true>();
  else
    format_list<false>();
}

// FORTRAN 77 (kF77) has its own items, and keeps the items of a FORMAT that may hold text, for
// the WRITEs that print it.
template <bool kF77>
void Translator::format_list() {
  bool hollerith_seen = false;
  [[maybe_unused]] const bool noting = kF77 && f77_unit.formats.recording();
  Text<10> lead;  // a count or a descriptor: cut to 10 characters in every use
  FormatScale scale;  // FORTRAN 77: the scale factor kP in force
  // FORTRAN 77: PL/I (F) takes a group only after its iteration factor, (1) when it has none;
  // the list's own parentheses are no group.
  [[maybe_unused]] bool factor_written = false, in_list = false;
  [[maybe_unused]] std::size_t factor_at = 0;  // where the last iteration factor was written
  [[maybe_unused]] int open_groups = 0;        // the list's parenthesis and its groups' not closed
  SCAN(false);
  for (;;) {
    [[maybe_unused]] bool after_factor = factor_written;
    factor_written = false;
    if constexpr (kF77) {
      if (after_factor && (TOKEN.empty() || same(TOKEN, ")") || same(TOKEN, ",")))
        drop_factor_without_item(factor_at);
      if (TOKEN.empty() && open_groups > 0) close_format_groups(open_groups);
    }
    if (TOKEN.empty()) {
      if (hollerith_seen) ERROR("HOLLERITH STRING NOT PERMITTED IN PL/1 FORMAT");
      return;
    }
    if (same(TOKEN, "/")) {
      if constexpr (kF77) {
        if (noting) f77_unit.formats.item(FormatItem::kSlash);
      }
      // SKIP, with commas only where the FORTRAN text had none.
      char last = stmt.WORK_TEXT.empty() ? 0 : stmt.WORK_TEXT.back();
      std::string_view before = (last == ',' || last == '(') ? "" : ",";
      SCAN(false);
      std::string_view after = (same(TOKEN, ",") || same(TOKEN, ")")) ? "" : ",";
      stmt.WORK_TEXT.append(before, "SKIP", after);
      continue;
    }
    if (same(TOKEN, "(") || same(TOKEN, ",") || same(TOKEN, ")")) {
      if constexpr (kF77) {
        if (noting && !same(TOKEN, ","))
          f77_unit.formats.item(same(TOKEN, "(") ? FormatItem::kOpen : FormatItem::kClose);
        if (same(TOKEN, "(") && in_list && !after_factor) stmt.WORK_TEXT += "(1)";
        in_list = true;
        if (same(TOKEN, "(")) ++open_groups;
        if (same(TOKEN, ")")) --open_groups;
      }
      stmt.WORK_TEXT += TOKEN;
      SCAN(false);
      continue;
    }
    if (is_digit(TOKEN[0])) {
      lead = TOKEN;
      SCAN(false);
      if (!TOKEN.empty() && (TOKEN[0] == 'H' || (kF77 && TOKEN[0] == 'h'))) {
        // A Hollerith field: the token holds the H and the first characters of the text; the
        // rest of the text is dropped from the statement unscanned, blanks included. FORTRAN
        // 77 keeps it, to print.
        std::size_t n = count_value(lead);
        if constexpr (kF77)
          f77_unit.formats.text(take_hollerith(n));
        else if (n + 1 > TOKEN.size())
          STMT_TEXT.remove_prefix(n + 1 - TOKEN.size());
        SCAN(false);
        if (same(TOKEN, ","))
          SCAN(false);
        else if (!stmt.WORK_TEXT.empty() && stmt.WORK_TEXT.back() == ',')
          stmt.WORK_TEXT.pop_back();
        hollerith_seen = !kF77;
      } else if (same(TOKEN, "X")) {
        if constexpr (kF77) {
          if (noting) f77_unit.formats.item(FormatItem::kSpace, {}, count_value(lead));
        }
        stmt.WORK_TEXT.append("X(", lead, ")");
        SCAN(false);
      } else if (kF77 && TOKEN[0] == 'P') {
        // kP: the items after it are scaled. kPE16.8: the item follows in the same token.
        scale.k = static_cast<int>(std::min<std::size_t>(count_value(lead), 99));
        if (TOKEN.size() > 1) {
          TOKEN = std::string_view(Text<72>(TOKEN).view().substr(1));
        } else {
          SCAN(false);
          drop_separator_after_nothing();  // kP alone writes no item
        }
      } else if (same(TOKEN, "P")) {
        SCAN(false);  // a scale factor: dropped
      } else if (kF77) {
        // PL/I (F) reads an iteration factor against its item only in parentheses.
        if (noting) f77_unit.formats.repeat(lead);
        factor_at = stmt.WORK_TEXT.size();
        stmt.WORK_TEXT.append("(", lead, ")");
        factor_written = true;
      } else {
        stmt.WORK_TEXT += lead;  // a repeat count, in front of what it repeats
      }
      continue;
    }
    if constexpr (kF77) {
      if (TOKEN[0] == '\'')
        format_string();
      else if (TOKEN[0] == '"' && format_quoted_string())
        continue;
      else if (TOKEN[0] == ':')
        format_colon();
      else
        format_item_f77(scale);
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

// FORTRAN 77: (I5, 3): a count with no item after it repeats nothing; PL/I (F) takes no
// iteration factor alone, so it is reported and left out with its comma.
void Translator::drop_factor_without_item(std::size_t factor_at) {
  ERROR("REPEAT COUNT WITHOUT A FORMAT ITEM LEFT OUT");
  while (stmt.WORK_TEXT.size() > factor_at) stmt.WORK_TEXT.pop_back();
  drop_separator_after_nothing();
  if (TOKEN.empty() && !stmt.WORK_TEXT.empty() && stmt.WORK_TEXT.back() == ',')
    stmt.WORK_TEXT.pop_back();
}

// FORTRAN 77: a FORMAT whose cards end inside its parentheses is closed, and told.
void Translator::close_format_groups(int open_groups) {
  ERROR("FORMAT PARENTHESES NOT CLOSED");
  for (; open_groups > 0; --open_groups) stmt.WORK_TEXT += ")";
}

// An item that writes nothing takes a comma with it: the one after it, or before a ")".
void Translator::drop_separator_after_nothing() {
  if (same(TOKEN, ","))
    SCAN(false);
  else if (same(TOKEN, ")") && !stmt.WORK_TEXT.empty() && stmt.WORK_TEXT.back() == ',')
    stmt.WORK_TEXT.pop_back();
}

// A number of a format item at TOKEN, consumed; empty when there is none.
Text<10> Translator::format_number() {
  if (TOKEN.empty() || !is_digit(TOKEN[0])) return {};
  Text<10> n = TOKEN;
  SCAN(false);
  return n;
}

// FORTRAN 77's edit descriptors, TOKEN the letters of one, as PL/I (F) has them: Tn as
// COLUMN(n), TRn as X(n), A without a width, Iw.m as F(w), Ew.dEe as E(w,d), and a scale factor
// kP folded into the items after it: F(w,d,k), and E(w,d-k+1,d+1), the digits FORTRAN prints
// before and after the point. One that PL/I cannot say is reported and left out.
void Translator::format_item_f77(FormatScale& scale) {
  Text<10> code = TOKEN;
  SCAN(false);
  Text<10> width = format_number(), digits;
  if (same(TOKEN, ".")) {
    SCAN(false);
    digits = format_number();
  }
  // The item is written where it goes, with no copy of its own.
  Text<500>& out = stmt.WORK_TEXT;
  const std::size_t before = out.size();
  bool made = true;
  if (same(code, "T") && !width.empty()) {
    out.append("COLUMN(", width, ")");
  } else if (same(code, "TR") && !width.empty()) {
    out.append("X(", width, ")");
  } else if (same(code, "X")) {
    out += "X(1)";
  } else if (same(code, "A") || same(code, "L") || same(code, "I")) {
    made = !(same(code, "I") && width.empty());
    if (made) out += same(code, "A") ? "A" : same(code, "L") ? "B" : "F";
    if (made && !width.empty()) out.append("(", width, ")");
  } else if ((same(code, "F") || same(code, "E") || same(code, "D") || same(code, "G")) &&
             !width.empty() && !digits.empty()) {
    if (same(TOKEN, "E")) {  // Ew.dEe: PL/I chooses the exponent's digits
      SCAN(false);
      format_number();
    }
    int d = static_cast<int>(count_value(digits));
    if (same(code, "F")) {
      out.append("F(", width, ",", digits);
      if (scale.k != 0) out.append(",", std::to_string(scale.k));
      out += ")";
    } else if (scale.k == 0 || scale.k > d + 1) {
      out.append("E(", width, ",", digits, ")");
    } else {
      out.append("E(", width, ",", std::to_string(d - scale.k + 1), ",", std::to_string(d + 1),
                 ")");
    }
  } else {
    made = false;
  }
  if (!made) {
    if (!scale.reported) ERROR("FORMAT ITEM NOT TRANSLATED");
    scale.reported = true;
    f77_unit.formats.untranslated();
    drop_separator_after_nothing();
    return;
  }
  if (!f77_unit.formats.recording()) return;
  if (same(code, "X") || same(code, "TR"))
    f77_unit.formats.item(FormatItem::kSpace, {}, same(code, "X") ? 1 : count_value(width));
  else
    f77_unit.formats.item(same(code, "T") ? FormatItem::kControl : FormatItem::kData,
                          out.view().substr(before));
}

// '...' in a FORTRAN 77 FORMAT: text to print, which the FORMAT statement leaves out.
void Translator::format_string() {
  take_string_token();
  std::string_view string = TOKEN;
  // Closed when its last apostrophe is no half of a '' inside.
  std::size_t i = 1;
  while (i < string.size() && !(string[i] == '\'' && (i + 1 == string.size() || string[i + 1] != '\'')))
    i += string[i] == '\'' ? 2 : 1;
  bool closed = i + 1 == string.size();
  f77_unit.formats.quoted_text(string.substr(1, i - 1), closed);
  SCAN(false);
  drop_separator_after_nothing();
}

// "..." in a FORMAT, "" inside for one quote: text as an apostrophe string is. A quote that
// nothing closes is no string, and left to the items.
bool Translator::format_quoted_string() {
  std::string_view rest = STMT_TEXT;
  Text<500> characters;
  std::size_t at = 0;
  for (;; ++at) {
    if (at == rest.size()) return false;
    if (rest[at] != '"') {
      characters += rest[at];
    } else if (at + 1 < rest.size() && rest[at + 1] == '"') {
      characters += '"';
      ++at;
    } else {
      break;
    }
  }
  f77_unit.formats.text(characters);
  STMT_TEXT.remove_prefix(at + 1);
  SCAN(false);
  drop_separator_after_nothing();
  return true;
}

// ':' ends the record when the list is done; the format list of PL/I ends with its data list
// anyway, so the FORMAT statement leaves it out.
void Translator::format_colon() {
  f77_unit.formats.item(FormatItem::kColon);
  SCAN(false);
  drop_separator_after_nothing();
}

// The n characters after the H of a Hollerith field at TOKEN, taken from the statement text
// (blanks and the ends of cards included): what follows them is scanned again.
std::string_view Translator::take_hollerith(std::size_t n) {
  const char* text = TOKEN.view().data() + 1;
  std::string_view rest = STMT_TEXT;
  const char* end = rest.data() + rest.size();
  // The token lies in the statement text just before what is left of it (a letter run longer
  // than a token ends in front of the rest).
  if (std::less<const char*>{}(rest.data(), text - 1)) return TOKEN.view().substr(1, n);
  std::string_view hollerith(text, std::min<std::size_t>(n, static_cast<std::size_t>(end - text)));
  const char* after = hollerith.data() + hollerith.size();
  if (after < rest.data())
    STMT_TEXT.prepend(std::string_view(after, static_cast<std::size_t>(rest.data() - after)));
  else
    STMT_TEXT.remove_prefix(static_cast<std::size_t>(after - rest.data()));
  return hollerith;
}

}  // namespace fort2pli
