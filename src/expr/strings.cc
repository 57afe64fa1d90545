// FORTRAN 77 character data in expressions: string constants, substrings, the character
// intrinsic functions, and the check of a string against a name that holds no characters.
#include "driver/literals.h"
#include "driver/translator.h"

namespace fort2pli {
namespace {

// Whether the apostrophe string `text`, which begins with its opening apostrophe, is closed.
bool closed_string(std::string_view text) {
  LiteralTracker tracker;
  for (char c : text) tracker.literal(c);
  tracker.literal(' ');
  return text.size() > 1 && tracker.in_code();
}

// The value of a Hollerith count, saturated: no count can exceed what is left of a statement.
std::size_t hollerith_count(std::string_view digits) {
  std::size_t n = 0;
  for (char c : digits) {
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > 100000) return 100000;
  }
  return n;
}

// `text` as the characters of an apostrophe string: every apostrophe doubled.
void append_quoted(const PliOut& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t quote = text.find('\'', at);
    if (quote == std::string_view::npos) quote = text.size();
    out += text.substr(at, quote - at);
    if (quote < text.size()) out += "''";
    at = quote + 1;
  }
}

bool holds_arithmetic(std::string_view text) {
  return text.find_first_of("+-*/") != std::string_view::npos;
}

bool is_name_character(char c) { return is_upper(c) || is_digit(c) || c == '_'; }

}  // namespace

bool is_string_constant(std::string_view text) {
  return !text.empty() && text[0] == '\'' && string_length(text) == text.size() &&
         closed_string(text);
}

bool Translator::string_constant(const PliOut& out) {
  if (!string_constant_at_token()) return false;
  if (same(TOKEN, "'")) {
    take_string_token();
    std::string_view string = TOKEN;
    if (closed_string(string)) {
      out += string;
    } else {
      ERROR("CHARACTER CONSTANT NOT CLOSED");
      out.append(string, "'");
    }
    SCAN(false);
    return true;
  }
  std::string_view rest = STMT_TEXT;
  if (same(TOKEN, "\"")) {
    // "..." with "" for one quote; a quote that nothing closes is no string (DEC's "177).
    std::size_t end = 0;
    for (;; end += 2) {
      end = rest.find('"', end);
      if (end == std::string_view::npos) return false;
      if (end + 1 == rest.size() || rest[end + 1] != '"') break;
    }
    PliOut r = out.level();
    r += "'";
    for (std::size_t at = 0; at < end;) {
      std::size_t pair = rest.find("\"\"", at);
      if (pair == std::string_view::npos || pair >= end) pair = end;
      append_quoted(r, rest.substr(at, pair - at));
      if (pair < end) r += "\"";
      at = pair + 2;
    }
    r += "'";
    STMT_TEXT.remove_prefix(end + 1);
    SCAN(false);
    return true;
  }
  // nH and the n characters after the H, blanks included.
  std::size_t n = hollerith_count(TOKEN);
  if (n == 0) return false;
  std::size_t taken = std::min(n, rest.size() - 1);
  PliOut r = out.level();
  r += "'";
  append_quoted(r, rest.substr(1, taken));
  r += "'";
  STMT_TEXT.remove_prefix(1 + taken);
  SCAN(false);
  return true;
}

// ---- Types of names ----

bool Translator::is_character_name(std::string_view name) const {
  Symbol s;
  const Symbol* known = unit.SYMBOLS.find(name, s);
  std::string_view type = known ? known->type : std::string_view();
  if (type.empty()) type = implicit_type(name);
  return is_character_type(type);
}

bool is_character_type(std::string_view type) { return type.starts_with(" CHARACTER"); }

// Whether `text`, an operand's PL/I text, is a variable or an array element whose type is not
// CHARACTER: a string given to it is kept in a number, as FORTRAN IV programs did.
bool Translator::names_non_character(std::string_view text) const {
  std::size_t end = 0;
  if (text.empty() || !is_upper(text[0])) return false;
  while (end < text.size() && is_name_character(text[end])) ++end;
  std::string_view name = text.substr(0, end);
  Symbol s;
  const Symbol* known = unit.SYMBOLS.find(name, s);
  if (end < text.size()) {  // only an array element, not a function's value
    if (text[end] != '(' || text.back() != ')' || !known || known->dims.empty()) return false;
  }
  if (parameter(name)) return false;
  std::string_view type = known ? known->type : std::string_view();
  if (type == " ENTRY " || type == " FILE " || type == " LABEL ") return false;
  if (type.empty()) type = implicit_type(name);
  return !is_character_type(type);
}

void Translator::check_character_operands(std::string_view a, std::string_view b) {
  if (stmt.character_mismatch_reported) return;
  if ((is_string_constant(a) && names_non_character(b)) ||
      (is_string_constant(b) && names_non_character(a))) {
    ERROR("CHARACTER CONSTANT WITH NON-CHARACTER OPERAND");
    stmt.character_mismatch_reported = true;
  }
}

// ---- Substrings ----

// Whether the parentheses TOKEN opens hold a ":" of their own: a substring, not subscripts or
// arguments.
bool Translator::substring_follows() const { return parentheses_hold(STMT_TEXT, ":"); }

// (first:last) after `base`, TOKEN its "(": SUBSTR(base,first,length), the length folded when
// both bounds are numbers; SUBSTR(base,first) without a last.
void Translator::substring(const PliOut& out, std::string_view base) {
  Text<200> first, last;
  SCAN(false);
  if (!same(TOKEN, ":")) EXPRESSION(first);
  SCAN(false);  // the ":"
  if (!same(TOKEN, ")") && !TOKEN.empty()) EXPRESSION(last);
  SCAN(false);  // the ")", not checked
  PliOut r = out.level();
  r.append("SUBSTR(", base, ",", first.empty() ? std::string_view("1") : first.view());
  if (!last.empty()) {
    long long from = 0, to = 0;
    if (first.empty())
      r.append(",", last);
    else if (fold_integer(first, from) && fold_integer(last, to))
      r.append(",", std::to_string(to - from + 1));
    else if (holds_arithmetic(first))
      r.append(",", last, " - (", first, ") + 1");
    else
      r.append(",", last, " - ", first, " + 1");
  }
  r += ")";
}

// ---- Intrinsic functions ----

// LGE(A,B) and its kin compare in the collating sequence, as PL/I's comparison operators do.
bool Translator::character_intrinsic(const PliOut& out, std::string_view name) {
  if (name.size() > 5 || (name[0] != 'L' && name[0] != 'C' && name[0] != 'I')) return false;
  std::string_view op = same(name, "LGE")   ? ">="
                        : same(name, "LGT") ? ">"
                        : same(name, "LLE") ? "<="
                        : same(name, "LLT") ? "<"
                                            : "";
  if (op.empty()) {
    if (same(name, "CHAR") || same(name, "ICHAR"))
      ERROR(join<60>("NO PL/1 COUNTERPART FOR ", name));
    return false;
  }
  Text<200> first, second;
  two_arguments(first, second);
  out.level().append("(", first, " ", op, " ", second, ")");
  return true;
}

bool is_character_intrinsic(std::string_view name) {
  for (std::string_view f : {"LEN", "INDEX", "LGE", "LGT", "LLE", "LLT", "CHAR", "ICHAR"})
    if (name == f) return true;
  return false;
}

}  // namespace fort2pli
