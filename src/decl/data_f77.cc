// FORTRAN 77 DATA statements: the values a DATA statement gives local variables and whole
// arrays become the INITIAL of their DECLARE, with STATIC, as FORTRAN sets them once before the
// run begins. A statement with anything that cannot be initialised so (a COMMON member, a
// dummy argument, an array element, a substring, an implied DO, a value that is no constant or
// that the name's type cannot take, a count of values that is not the count of elements, a name
// given values before) is reported as the default reports every DATA statement, and gives
// nothing: no name takes part of its values.
#include <algorithm>
#include <string>

#include "driver/translator.h"

namespace fort2pli {
namespace {

constexpr long long kMostElements = 2147483647;  // an array of PL/I (F) counts in 31 bits

// The elements of an array of bounds "(b1,b2,...)", each [lower:]upper of integer constants as
// bounds_f77 folds them; false when a bound is no constant, or the bounds were cut.
bool element_count(std::string_view dims, long long& count) {
  count = 1;
  if (dims.empty()) return true;
  if (dims.size() < 3 || dims.front() != '(' || dims.back() != ')') return false;
  std::string_view bounds = dims.substr(1, dims.size() - 2);
  for (;;) {
    std::size_t comma = bounds.find(',');
    std::string_view bound = bounds.substr(0, comma);
    std::size_t colon = bound.find(':');
    long long lower = 1, upper = 0;
    if (colon != std::string_view::npos && !fold_integer(bound.substr(0, colon), lower)) return false;
    if (colon != std::string_view::npos) bound.remove_prefix(colon + 1);
    if (!fold_integer(bound, upper) || upper < lower || upper - lower >= kMostElements) return false;
    count *= upper - lower + 1;
    if (count > kMostElements) return false;
    if (comma == std::string_view::npos) return true;
    bounds.remove_prefix(comma + 1);
  }
}

// Whether `text` is an arithmetic constant of PL/I, signed or not: digits with or without a
// point, and an exponent after them.
bool is_arithmetic_constant(std::string_view text) {
  std::size_t at = 0, digits = 0;
  auto sign = [&] {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  };
  auto run_of_digits = [&] {
    std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return at - start;
  };
  sign();
  digits = run_of_digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += run_of_digits();
  }
  if (digits == 0) return false;
  if (at < text.size() && text[at] == 'E') {
    ++at;
    sign();
    if (run_of_digits() == 0) return false;
  }
  return at == text.size();
}

bool is_bit_constant(std::string_view text) { return text == "'1'B" || text == "'0'B"; }

}  // namespace

// DATA names /values/ [,] names /values/ ...
void Translator::DATA_F77() {
  DataStatement& data = f77_unit.data;
  data.targets.clear();
  data.texts.clear();
  data.next = 0;
  data.mismatch = false;
  SCAN(false);
  bool translatable = !TOKEN.empty() && !stmt.text_cut;  // a cut may fall after a whole list
  while (translatable && !TOKEN.empty()) {
    translatable = data_names() && data_values();
    if (same(TOKEN, ",")) SCAN(false);
  }
  if (translatable)
    give_initial_values();
  else
    ERROR("FORTRAN DATA STATEMENT NOT TRANSLATED");
  SCAN(true);
}

// name, name, ... /: each a name that may be given values, and no array element, substring or
// implied DO.
bool Translator::data_names() {
  for (;;) {
    if (TOKEN.empty() || !is_upper(TOKEN[0])) return false;
    FORTIDEN();
    Text<72> name = TOKEN;
    SCAN(false);
    if (same(TOKEN, "(") || !add_data_target(name)) return false;
    bool last = same(TOKEN, "/");
    if (!last && !same(TOKEN, ",")) return false;
    SCAN(false);
    if (last) return true;
  }
}

// A local variable or a whole array of constant bounds, not given values before: its elements
// and the kind of value its type takes.
bool Translator::add_data_target(std::string_view name) {
  if (parameter(name) || is_dummy(name) || same(name, unit.UNIT_NAME)) return false;
  Symbol s;
  const Symbol* known = unit.SYMBOLS.find(name, s);
  // A COMMON member is EXTERNAL, a name given values before has them: attributes already.
  if (known && (!known->attrs.empty() ||
                (known->flags & (SymbolTable::kCalled | SymbolTable::kNoDeclare))))
    return false;
  std::string_view type = known && !known->type.empty() ? known->type : implicit_type(name);
  if (type == " ENTRY " || type == " LABEL " || type == " FILE " || type == " CHARACTER (*) ")
    return false;
  long long elements = 0;
  if (!element_count(known ? known->dims : std::string_view(), elements)) return false;
  std::vector<DataTarget>& targets = f77_unit.data.targets;
  if (std::any_of(targets.begin(), targets.end(),
                  [&](const DataTarget& t) { return t.name.view() == name; }))
    return false;
  DataKind kind = is_character_type(type) ? DataKind::kString
                  : type == type_name(TypeKind::kLogical).attribute ? DataKind::kLogical
                                                                    : DataKind::kNumber;
  targets.push_back({name, kind, elements});
  return true;
}

// value, r*value, ... /: the values given to the elements of the names before them in turn; a
// repeat count may go on from one name to the next. False unless every element has one value.
bool Translator::data_values() {
  for (;;) {
    long long count = 1;
    Text<500> value;
    DataKind kind;
    if (!data_repeat(count) || !data_constant(value, kind) || !give_data_value(value, kind, count))
      return false;
    bool last = same(TOKEN, "/");
    if (!last && !same(TOKEN, ",")) return false;
    SCAN(false);
    if (last) return f77_unit.data.next == f77_unit.data.targets.size();
  }
}

// r* before a value, r an unsigned integer or the name of an integer PARAMETER; a count of 1
// when there is none. False for a count that is not a positive integer.
bool Translator::data_repeat(long long& count) {
  if (TOKEN.empty() || !(is_digit(TOKEN[0]) || is_upper(TOKEN[0]))) return true;
  if (is_upper(TOKEN[0])) FORTIDEN();  // not after digits: 4HABCD is a value
  std::string_view rest = STMT_TEXT;
  if (!same(peek_token(rest), "*")) return true;
  if (is_digit(TOKEN[0])) {
    if (!fold_integer(TOKEN, count)) return false;
  } else {
    const ParameterValue* p = parameter(TOKEN);
    if (!p || !p->folded) return false;
    count = p->number;
  }
  SCAN(false);  // the "*"
  SCAN(false);
  return count > 0;
}

// One constant as PL/I writes it: a number, with its sign; a complex constant (re, im) as
// re+imI; .TRUE. and .FALSE. as bits; a string, as string_constant writes it; the value of a
// PARAMETER's name.
bool Translator::data_constant(Text<500>& value, DataKind& kind) {
  kind = DataKind::kNumber;
  if (TOKEN.empty()) return false;
  if (string_constant(value)) {
    kind = DataKind::kString;
    return is_string_constant(value);
  }
  if (same(TOKEN, "(")) {
    Text<100> real, imaginary;
    SCAN(false);
    if (!data_number(real) || !same(TOKEN, ",")) return false;
    SCAN(false);
    if (!data_number(imaginary) || !same(TOKEN, ")")) return false;
    SCAN(false);
    bool signed_imaginary = imaginary[0] == '+' || imaginary[0] == '-';
    value.append(real, signed_imaginary ? "" : "+", imaginary, "I");
    return true;
  }
  std::string_view rest = STMT_TEXT;
  std::string_view word = same(TOKEN, ".") ? peek_token(rest) : std::string_view();
  if (same(word, "TRUE") || same(word, "FALSE")) {
    SCAN(false);
    value = same(TOKEN, "TRUE") ? "'1'B" : "'0'B";
    SCAN(false);
    if (!same(TOKEN, ".")) return false;
    SCAN(false);
    kind = DataKind::kLogical;
    return true;
  }
  if (is_upper(TOKEN[0])) {
    FORTIDEN();
    const ParameterValue* p = parameter(TOKEN);
    if (!p) return false;
    Text<24> folded;
    if (p->folded) folded = std::to_string(p->number);
    std::string_view text = p->folded ? folded.view() : parameter_text(*p);
    if (!constant_kind(text, kind)) return false;
    value = text;
    SCAN(false);
    return true;
  }
  Text<100> number;
  if (!data_number(number)) return false;
  value = number;
  return true;
}

// The kind of value of a constant's PL/I text, as a PARAMETER holds it (in parentheses when
// it has a sign); false when it is no constant.
bool Translator::constant_kind(std::string_view& text, DataKind& kind) {
  if (text.size() > 2 && text.front() == '(' && text.back() == ')')
    text = text.substr(1, text.size() - 2);
  if (is_string_constant(text))
    kind = DataKind::kString;
  else if (is_bit_constant(text))
    kind = DataKind::kLogical;
  else if (is_arithmetic_constant(text))
    kind = DataKind::kNumber;
  else
    return false;
  return true;
}

// [+|-] an integer, real or double precision constant, as NUMBER writes it.
bool Translator::data_number(Text<100>& value) {
  if (same(TOKEN, "+") || same(TOKEN, "-")) {
    value += TOKEN;
    SCAN(false);
  }
  if (TOKEN.empty() || !(is_digit(TOKEN[0]) || same(TOKEN, "."))) return false;
  NUMBER(value);
  return is_arithmetic_constant(value);
}

// `value` for `count` elements more, of the names in turn. A repeat within one name is an
// iteration factor, (3)0.0; a string's is followed by the string repetition factor of 1, so
// that it gives each element the string once: (3)(1)'AB'. False when no element is left for
// the value, or its name's type cannot take it; a string given to a name that is not
// CHARACTER is reported, and given all the same.
bool Translator::give_data_value(std::string_view value, DataKind kind, long long count) {
  DataStatement& data = f77_unit.data;
  while (count > 0) {
    if (data.next == data.targets.size()) return false;
    DataTarget& target = data.targets[data.next];
    if (kind != target.kind) {
      if (kind != DataKind::kString) return false;
      data.mismatch = true;
    }
    if (target.length == 0) {
      target.at = static_cast<std::uint32_t>(data.texts.size());
      data.texts += " STATIC INITIAL (";
    } else {
      data.texts += ',';
    }
    long long here = std::min(count, target.left);
    if (here > 1) {
      data.texts.append("(").append(std::to_string(here)).append(")");
      if (kind != DataKind::kNumber) data.texts += "(1)";
    }
    data.texts += value;
    target.length = static_cast<std::uint32_t>(data.texts.size() - target.at);
    target.left -= here;
    count -= here;
    if (target.left == 0) {
      data.texts += ") ";
      target.length += 2;
      ++data.next;
    }
  }
  return true;
}

// The statement read whole: each name's INITIAL values, as its attributes.
void Translator::give_initial_values() {
  DataStatement& data = f77_unit.data;
  for (const DataTarget& target : data.targets) {
    note_used(target.name);  // IMPLICIT types it at the END, if it has no type statement
    unit.SYMBOLS.find_or_append(target.name)
        .set_attrs(std::string_view(data.texts).substr(target.at, target.length));
  }
  if (data.mismatch && !stmt.character_mismatch_reported) {
    ERROR("CHARACTER CONSTANT WITH NON-CHARACTER OPERAND");
    stmt.character_mismatch_reported = true;
  }
}

}  // namespace fort2pli
