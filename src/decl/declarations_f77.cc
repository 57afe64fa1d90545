// FORTRAN 77 declarations: type statements with lengths, IMPLICIT, PARAMETER, SAVE and
// INTRINSIC, and what the unit's END settles from them: the FUNCTION header with its RETURNS,
// the types IMPLICIT gives the names the unit used, and the STATIC of SAVE.
#include <algorithm>
#include <cstdlib>

#include "driver/translator.h"

namespace fort2pli {
namespace {

// FORTRAN's own type of a name without a type statement: INTEGER for I to N, else REAL.
std::string_view default_type(std::string_view name) {
  char first = name.empty() ? 'A' : name[0];
  return type_name(first >= 'I' && first <= 'N' ? TypeKind::kInteger : TypeKind::kReal).attribute;
}

bool holds_operator(std::string_view text) {
  return !is_string_constant(text) && text.find_first_of("+-*/|&<>=\xAA") != std::string_view::npos;
}

// An integer expression of constants, + - * / and parentheses, as FORTRAN computes it (the
// quotient cut toward zero). False for anything else, and for a result past 31 bits.
class IntegerFolder {
 public:
  explicit IntegerFolder(std::string_view text) : text_(text) {}
  bool fold(long long& value) {
    if (!sum(value)) return false;
    skip_blanks();
    return at_ == text_.size();
  }

 private:
  static constexpr long long kLimit = 2147483647;
  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  static bool in_range(long long v) { return v >= -kLimit && v <= kLimit; }
  bool sum(long long& value) {
    bool negative = take('-');
    if (!negative) take('+');
    if (!product(value)) return false;
    if (negative) value = -value;
    for (;;) {
      long long next;
      if (take('+')) {
        if (!product(next)) return false;
        value += next;
      } else if (take('-')) {
        if (!product(next)) return false;
        value -= next;
      } else {
        return true;
      }
      if (!in_range(value)) return false;
    }
  }
  bool product(long long& value) {
    if (!primary(value)) return false;
    for (;;) {
      skip_blanks();
      if (text_.substr(at_, 2) == "**") return false;  // left to the PL/I
      long long next;
      if (take('*')) {
        if (!primary(next)) return false;
        value *= next;
      } else if (take('/')) {
        if (!primary(next) || next == 0) return false;
        value /= next;
      } else {
        return true;
      }
      if (!in_range(value)) return false;
    }
  }
  bool primary(long long& value) {
    if (take('(')) return sum(value) && take(')');
    skip_blanks();
    std::size_t start = at_;
    value = 0;
    while (at_ < text_.size() && is_digit(text_[at_])) {
      value = value * 10 + (text_[at_++] - '0');
      if (value > kLimit) return false;
    }
    return at_ > start && (at_ == text_.size() || !is_upper(text_[at_]) ) &&
           (at_ == text_.size() || text_[at_] != '.');
  }

  std::string_view text_;
  std::size_t at_ = 0;
};


// Calls `each` with every name of a parameter list as ARGLIST wrote it, "(A,B)" or "A,B)", until
// it returns true; whether one did.
template <typename Each>
bool any_listed(std::string_view list, Each each) {
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = std::min(list.find_first_of("(),", at), list.size());
    if (end > at && each(list.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

bool is_listed(std::string_view list, std::string_view name) {
  return any_listed(list, [&](std::string_view listed) { return listed == name; });
}

// Whether every bound of "(b1,b2,...)" is [lower:]upper of unsigned integer constants, as PL/I
// (F) needs them in a parameter's declaration.
bool constant_bounds(std::string_view dims) {
  for (char c : dims.substr(1, dims.size() - 2))
    if (!is_digit(c) && c != ',' && c != ':') return false;
  return true;
}

// "(*,*,...)" for as many dimensions as `dims` has: a parameter's bounds are its argument's.
std::string star_bounds(std::string_view dims) {
  std::string stars = "(*";
  int depth = 0;
  for (char c : dims.substr(1, dims.size() - 2)) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) stars += ",*";
  }
  return stars + ")";
}

// Whether an entry of this type is a variable: not an ENTRY, LABEL or FILE.
bool names_variable(std::string_view type) {
  return type != " ENTRY " && type != " LABEL " && type != " FILE ";
}

// Whether `attribute` is the text of `type` with one of its lengths.
bool any_sized(const TypeName& type, std::string_view attribute) {
  for (const SizedType* s = type.sized; s->length != 0; ++s)
    if (s->attribute == attribute) return true;
  return false;
}

}  // namespace

bool fold_integer(std::string_view text, long long& value) {
  return IntegerFolder(text).fold(value);
}

bool Translator::is_dummy(std::string_view name) const {
  if (name.empty() || !(f77_unit.dummy_marks & dummy_mark(name))) return false;
  std::size_t found = f77_unit.used.find(f77_unit.long_names.key(name).view());
  return found != NameTable<UsedName>::kNone && (f77_unit.used[found].how & kUsedAsDummy);
}

std::string_view trimmed(std::string_view type) {
  while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  return type;
}

// The names of a parameter list as ARGLIST wrote it, "(A,B)", are the unit's dummies.
void Translator::note_arguments(std::string_view list) {
  any_listed(list, [&](std::string_view name) {
    note_used(name, kUsedAsDummy);
    return false;
  });
}

void Translator::reset_f77_unit() {
  static_cast<F77Fields&>(f77_unit) = F77Fields{};
  f77_unit.header_arguments.clear();
  f77_unit.parameters.clear();
  f77_unit.parameter_texts.clear();
  f77_unit.used.clear();
  f77_unit.labels.clear();
  f77_unit.long_names.clear();
  f77_unit.held_comments.clear();
  f77_unit.comments_listed = 0;
  f77_unit.character_types.clear();
  f77_unit.formats.clear(observer != nullptr);
  f77_unit.waiting.clear();
  f77_unit.waiting_texts.clear();
  f77_unit.paired_items.clear();
  f77_unit.paired_late = false;
}

void Translator::note_used(std::string_view name, std::uint8_t how) {
  if (name.empty() || !is_upper(name[0]) || name.back() == '#') return;  // F#: the value
  if (!f77_unit.statement_dummies.empty() && is_listed(f77_unit.statement_dummies, name)) return;
  LongNames::Key key = f77_unit.long_names.key(name, true);
  f77_unit.used[f77_unit.used.find_or_append(key.view())].how |= how;
  if (how & kUsedAsDummy) f77_unit.dummy_marks |= dummy_mark(name);
}

// A typed name called is a function, declared ENTRY RETURNS; an untyped one may get its type
// from IMPLICIT at the END.
void Translator::function_called(std::string_view name, bool declared) {
  if (declared)
    unit.SYMBOLS.find_or_append(name).add_flags(SymbolTable::kCalled);
  else if (is_dummy(name))  // a function passed as an argument
    unit.SYMBOLS.find_or_append(name).set_type(" ENTRY ");
  else if (f77_unit.notes_names)
    note_used(name, kUsedCalled);
}

const Translator::ParameterValue* Translator::find_parameter(std::string_view name) const {
  std::size_t found = f77_unit.parameters.find(f77_unit.long_names.key(name).view());
  return found == NameTable<ParameterValue>::kNone ? nullptr : &f77_unit.parameters[found];
}

std::string_view Translator::parameter_text(const ParameterValue& value) const {
  return std::string_view(f77_unit.parameter_texts).substr(value.at, value.length);
}

std::string_view Translator::implicit_type(std::string_view name) const {
  if (name.empty() || !is_upper(name[0])) return {};
  std::string_view type = f77_unit.implicit[name[0] - 'A'];
  return type == default_type(name) ? std::string_view() : type;
}

// The length after a "*": a number, or a parenthesised integer expression. A length the type
// does not have is reported, and the type written without one.
std::string_view Translator::length_type(const TypeName& type, std::string_view plain) {
  if (&type == &kCharacterType) return character_length();
  long long length = 0;
  bool known = false;
  if (same(TOKEN, "(")) {
    Text<200> bounds = bounds_f77();
    known = fold_integer(std::string_view(bounds).substr(1, bounds.size() - 2), length);
  } else {
    known = !TOKEN.empty() && fold_integer(TOKEN, length);
    SCAN(false);
  }
  std::string_view sized = known ? sized_attribute(type, static_cast<int>(length)) : "";
  if (sized.empty()) {
    ERROR("UNKNOWN TYPE LENGTH");
    return plain;
  }
  return sized;
}

// INTEGER*2 a, b*4, c(d)*8, ...; DOUBLE PRECISION, DOUBLE COMPLEX; or a typed FUNCTION.
void Translator::TYPE_F77(TypeKind kind) {
  const TypeName& type = type_name(kind);
  std::string_view attribute = type.attribute;
  bool one_word = TOKEN.size() > type.word.size();  // DOUBLEPRECISION, DOUBLECOMPLEX
  bool complex = one_word ? TOKEN.view().substr(6) == "COMPLEX" : false;
  SCAN(false);
  if (kind == TypeKind::kDouble && !one_word) {
    complex = same(TOKEN, "COMPLEX");
    SCAN(false);  // PRECISION or COMPLEX
  }
  const TypeName& sized = complex ? type_name(TypeKind::kComplex) : type;
  if (complex) attribute = sized_attribute(sized, 16);
  if (same(TOKEN, "*")) {
    SCAN(false);
    attribute = length_type(sized, attribute);
    if (same(TOKEN, ",")) SCAN(false);
  }
  if (same(TOKEN, "FUNCTION")) {
    FUNCTION(attribute);
    return;
  }
  typed_names(sized, attribute);
  SCAN(true);
}

// A length after a FUNCTION's name (REAL FUNCTION F*8): the type, of the header's type word, or
// of FORTRAN's own type for the name, with the length; the parameter list is read on as if the
// length were not there.
std::string Translator::function_name_length(std::string_view header_type) {
  const TypeName* type = is_character_type(header_type) ? &kCharacterType : nullptr;
  for (const TypeName& t : kTypeNames)
    if (header_type.empty() ? t.attribute == default_type(unit.UNIT_NAME)
                            : t.attribute == header_type || any_sized(t, header_type))
      type = type ? type : &t;
  if (!type) type = &type_name(TypeKind::kReal);
  SCAN(false);  // the "*"
  SCAN(false);
  std::string typed(length_type(*type, header_type.empty() ? type->attribute : header_type));
  GIVE_BACK();  // the "(" of the parameters, for ARGLIST
  return typed;
}

// The length after CHARACTER's "*": a number, a parenthesised integer expression, or (*), the
// length of the argument a dummy is given.
std::string_view Translator::character_length() {
  long long length = 0;
  bool known = false;
  if (same(TOKEN, "(")) {
    Text<200> bounds = bounds_f77();
    std::string_view inside = std::string_view(bounds).substr(1, bounds.size() - 2);
    if (inside == "*") return character_type("*");
    known = fold_integer(inside, length);
  } else {
    known = !TOKEN.empty() && fold_integer(TOKEN, length);
    SCAN(false);
  }
  constexpr long long kLongest = 32767;  // PL/I (F)'s longest string
  if (!known || length < 1 || length > kLongest) {
    ERROR("UNKNOWN TYPE LENGTH");
    return character_type("1");
  }
  return character_type(std::to_string(length));
}

std::string_view Translator::character_type(std::string_view length) {
  Text<24> type = join<24>(" CHARACTER (", length, ") ");
  for (const Text<24>& known : f77_unit.character_types)
    if (known.view() == type.view()) return known;
  return f77_unit.character_types.emplace_back(type);
}

// CHARACTER[*len[,]] a, b*8, c(d)*4, ...; or CHARACTER[*len] FUNCTION.
void Translator::CHARACTER() {
  SCAN(false);
  std::string_view attribute = character_type("1");
  if (same(TOKEN, "*")) {
    SCAN(false);
    attribute = character_length();
    if (same(TOKEN, ",")) SCAN(false);
  }
  if (same(TOKEN, "FUNCTION")) {
    if (attribute == " CHARACTER (*) ") {
      ERROR("ASSUMED-LENGTH CHARACTER FUNCTION NOT TRANSLATABLE");
      attribute = {};
    }
    FUNCTION(attribute);
    return;
  }
  typed_names(kCharacterType, attribute);
  SCAN(true);
}

// A length of (*) is the length of the argument: a name that is no dummy has none.
void Translator::report_assumed_lengths() {
  std::string_view assumed;
  for (const Text<24>& known : f77_unit.character_types)
    if (known.view() == " CHARACTER (*) ") assumed = known;
  if (assumed.empty()) return;
  for (std::size_t i = 0; i < unit.SYMBOLS.size(); ++i) {
    Symbol s = unit.SYMBOLS[i];
    if (s.type != assumed || (s.flags & SymbolTable::kNoDeclare) || is_dummy(s.name) ||
        parameter(s.name) || same(s.name, unit.UNIT_NAME))
      continue;
    ERROR("CHARACTER*(*) ONLY FOR A DUMMY ARGUMENT");
  }
}

// BYTE list: INTEGER*1.
void Translator::BYTE() {
  SCAN(false);
  std::string_view attribute = sized_attribute(type_name(TypeKind::kInteger), 1);
  if (same(TOKEN, "FUNCTION")) {
    FUNCTION(attribute);
    return;
  }
  typed_names(type_name(TypeKind::kInteger), attribute);
  SCAN(true);
}

// a, b*8, c(d1, ...)*4, ...: a length on one name is the length of its own type.
void Translator::typed_names(const TypeName& type, std::string_view attribute) {
  while (!TOKEN.empty()) {
    FORTIDEN();
    Text<72> name = TOKEN;
    SCAN(false);
    // Its own length stands before its bounds or after them: B*8(3) or B(3)*8.
    std::string_view own = attribute;
    auto own_length = [&] {
      if (!same(TOKEN, "*")) return;
      SCAN(false);
      own = length_type(type, attribute);
    };
    own_length();
    Text<200> dims;
    if (same(TOKEN, "(")) dims = bounds_f77();
    own_length();
    SymbolTable::Entry s = unit.SYMBOLS.find_or_append(name);
    s.set_type(own);
    if (!dims.empty()) s.set_dims(dims, SymbolTable::kWholeDimsMax);
    if (!TOKEN.empty()) SCAN(false);  // the separating comma, not checked
  }
}

// (d1, d2, ...): the bounds as written without blanks, each PARAMETER name replaced by its
// value and every bound that is an integer expression of constants folded to its number.
Text<200> Translator::bounds_f77() {
  Text<200> text = "(";
  Text<200> bound;
  bool from_parameter = false;
  auto end_bound = [&] {
    long long value;
    if (!bound.empty() && bound.size() < 10 && (bound[0] != '0' || bound.size() == 1) &&
        bound.view().find_first_not_of("0123456789") == std::string_view::npos) {
      text += bound;  // a number already, the most frequent bound
    } else if (fold_integer(bound, value)) {
      text += std::to_string(value);
    } else {
      if (from_parameter) ERROR("PARAMETER VALUE NOT A CONSTANT");
      text += bound;
    }
    bound.clear();
    from_parameter = false;
  };
  int depth = 0;
  for (;;) {
    SCAN(false);
    if (TOKEN.empty()) {
      end_bound();
      text += ")";
      break;
    }
    if (depth == 0 && (same(TOKEN, ",") || same(TOKEN, ")") || same(TOKEN, ":"))) {
      end_bound();
      text += TOKEN;
      if (same(TOKEN, ")")) break;
      continue;
    }
    if (same(TOKEN, "(")) ++depth;
    if (same(TOKEN, ")")) --depth;
    if (is_upper(TOKEN[0])) {
      FORTIDEN();
      note_used(TOKEN);
      if (const ParameterValue* p = parameter(TOKEN)) {
        bound += p->folded ? std::string_view(std::to_string(p->number)) : parameter_text(*p);
        from_parameter = true;
        continue;
      }
    }
    bound += TOKEN;
  }
  SCAN(false);
  return text;
}

// IMPLICIT type [*len] (letter [- letter], ...), ...; IMPLICIT NONE
void Translator::IMPLICIT() {
  SCAN(false);
  if (same(TOKEN, "NONE")) {
    SCAN(true);
    return;
  }
  while (!TOKEN.empty()) {
    const TypeName* type = same(TOKEN, "CHARACTER") ? &kCharacterType : type_named(TOKEN);
    bool byte = same(TOKEN, "BYTE");
    if (!type && !byte) {
      ERROR("UNRECOGNIZABLE FORTRAN STATEMENT");
      break;
    }
    std::string_view attribute = byte                        ? sized_attribute(type_name(TypeKind::kInteger), 1)
                                 : type == &kCharacterType ? character_type("1")
                                                           : type->attribute;
    SCAN(false);
    if (type && !type->second.empty()) {
      if (same(TOKEN, "COMPLEX")) attribute = sized_attribute(type_name(TypeKind::kComplex), 16);
      SCAN(false);
    }
    if (same(TOKEN, "*") && type) {
      SCAN(false);
      attribute = length_type(*type, attribute);
    }
    // (A-H, O-Z)
    while (!TOKEN.empty() && !same(TOKEN, ")")) {
      SCAN(false);
      if (TOKEN.empty() || !is_upper(TOKEN[0])) continue;
      char first = TOKEN[0], last = first;
      SCAN(false);
      if (same(TOKEN, "-")) {
        SCAN(false);
        if (!TOKEN.empty() && is_upper(TOKEN[0])) last = TOKEN[0];
        SCAN(false);
      }
      for (char c = first; c <= last; ++c) {
        f77_unit.implicit[c - 'A'] = attribute;
        if (!implicit_type(std::string_view(&c, 1)).empty()) f77_unit.notes_names = true;
      }
    }
    SCAN(false);
    if (same(TOKEN, ",")) SCAN(false);
  }
  SCAN(true);
}

// PARAMETER (name = e, ...): no PL/I; each later use of the name is its value.
void Translator::PARAMETER() {
  SCAN(false);  // the "(", not checked
  for (;;) {
    SCAN(false);
    if (TOKEN.empty() || same(TOKEN, ")")) break;
    FORTIDEN();
    Text<72> name = TOKEN;
    SCAN(false);  // the "=", not checked
    SCAN(false);
    Text<200> value;
    EXPRESSION(value);
    ParameterValue p;
    p.folded = fold_integer(value, p.number);
    std::string& texts = f77_unit.parameter_texts;
    p.at = static_cast<std::uint32_t>(texts.size());
    if (holds_operator(value))
      texts.append("(").append(value).append(")");
    else
      texts.append(value);
    p.length = static_cast<std::uint32_t>(texts.size() - p.at);
    LongNames::Key key = f77_unit.long_names.key(name, true);
    f77_unit.parameters[f77_unit.parameters.find_or_append(key.view())] = p;
    if (!same(TOKEN, ",")) break;
  }
  SCAN(true);
}

// SAVE a, /b/, ...: STATIC names; a common block needs nothing. SAVE alone: every local name.
void Translator::SAVE() {
  SCAN(false);
  if (TOKEN.empty()) f77_unit.save_all = f77_unit.notes_names = true;
  while (!TOKEN.empty()) {
    if (same(TOKEN, "/")) {
      SCAN(false);  // the block's name
      SCAN(false);  // the closing slash
    } else {
      FORTIDEN();
      unit.SYMBOLS.find_or_append(TOKEN).add_flags(SymbolTable::kSaved);
    }
    SCAN(false);
    if (same(TOKEN, ",")) SCAN(false);
  }
  SCAN(true);
}

// A statement function's procedure, its parameter list in PLI_TEXT: RETURNS the type of its
// name, which is then not declared. Its dummies take PL/I's own types for their names.
void Translator::typed_statement_function(std::string_view name) {
  Symbol s;
  std::string_view type = unit.SYMBOLS.find(name, s) ? s.type : std::string_view();
  if (type.empty()) type = implicit_type(name);
  if (unit.SYMBOLS.is_declared(name))
    unit.SYMBOLS.find_or_append(name).add_flags(SymbolTable::kNoDeclare);
  note_used(name, kUsedAsStatementFunction);
  if (type.empty())
    DISK(name, ": PROCEDURE (", stmt.PLI_TEXT, ";");
  else
    DISK(name, ": PROCEDURE (", stmt.PLI_TEXT, " RETURNS (", trimmed(type), ");");
  if (!f77_unit.statement_function_reported &&
      any_listed(stmt.PLI_TEXT, [&](std::string_view d) { return !implicit_type(d).empty(); })) {
    ERROR("IMPLICIT TYPE NOT APPLIED TO STATEMENT FUNCTION");
    f77_unit.statement_function_reported = true;
  }
}

// INTRINSIC f, ...: PL/I knows its built-in functions.
void Translator::INTRINSIC() { SCAN(true); }

// The type of the FUNCTION being translated: from its header, a type statement naming it, or
// IMPLICIT; empty when it has FORTRAN's own type for its name.
std::string_view Translator::function_type() {
  if (!f77_unit.header_type.empty()) return f77_unit.header_type;
  Symbol s;
  if (unit.SYMBOLS.find(unit.UNIT_NAME, s) && !s.type.empty()) return s.type;
  return implicit_type(unit.UNIT_NAME);
}

void Translator::write_function_header() {
  std::string_view type = function_type();
  if (type == " CHARACTER (*) ") {  // RETURNS needs a length that the caller does not give
    ERROR("ASSUMED-LENGTH CHARACTER FUNCTION NOT TRANSLATABLE");
    type = {};
  }
  std::string line = " ";
  line.append(unit.UNIT_NAME).append(": PROCEDURE ").append(f77_unit.header_arguments);
  if (!type.empty()) line.append(" RETURNS (").append(trimmed(type)).append(")");
  line.append(";");
  write_heading(line);
  if (type.empty()) return;
  Text<10> value = join<10>(unit.UNIT_NAME, "#");
  unit.SYMBOLS.find_or_append(value).set_type(type);
  if (unit.SYMBOLS.is_declared(unit.UNIT_NAME))
    unit.SYMBOLS.find_or_append(unit.UNIT_NAME).add_flags(SymbolTable::kNoDeclare);
}

// At the unit's END: the header that waited for its type; the names the unit used that IMPLICIT
// types; functions called; PARAMETER names, which are not declared; the STATIC of SAVE.
void Translator::finish_declarations() {
  if (f77_unit.header_waits) write_function_header();
  report_assumed_lengths();
  const NameTable<UsedName>& used = f77_unit.used;
  // Without IMPLICIT or SAVE alone, what the names used tell is known already.
  for (std::size_t i = 0; f77_unit.notes_names && i < used.size(); ++i) {
    std::string_view name = f77_unit.long_names.name(used.name(i));
    std::uint8_t how = used[i].how;
    if (parameter(name) || same(name, unit.UNIT_NAME) || (how & kUsedAsStatementFunction)) continue;
    bool called = how & kUsedCalled;
    if (called && (is_intrinsic(name) || is_character_intrinsic(name))) continue;
    Symbol s;
    const Symbol* known = unit.SYMBOLS.find(name, s);
    if (known && (known->flags & SymbolTable::kNoDeclare)) continue;
    if (!known || known->type.empty()) {
      std::string_view type = implicit_type(name);
      if (!type.empty()) unit.SYMBOLS.find_or_append(name).set_type(type);
    }
    if (called && !known && unit.SYMBOLS.is_declared(name))  // typed by IMPLICIT just now
      unit.SYMBOLS.find_or_append(name).add_flags(SymbolTable::kCalled);
    bool local = !(how & (kUsedAsDummy | kUsedCalled));
    if (f77_unit.save_all && local) unit.SYMBOLS.find_or_append(name).add_flags(SymbolTable::kSaved);
  }
  for (std::size_t i = 0; i < unit.SYMBOLS.size(); ++i) {
    Symbol s = unit.SYMBOLS[i];
    SymbolTable::Entry e = unit.SYMBOLS.entry(i);
    if (f77_unit.save_all && s.attrs.empty() && !(s.flags & SymbolTable::kCalled) &&
        names_variable(s.type) && !is_dummy(s.name)) {
      e.add_flags(SymbolTable::kSaved);
      s.flags |= SymbolTable::kSaved;
    }
    if (parameter(s.name)) e.add_flags(SymbolTable::kNoDeclare);
    if (!s.dims.empty() && is_dummy(s.name) && !constant_bounds(s.dims))
      e.set_dims(star_bounds(s.dims), SymbolTable::kWholeDimsMax);
    if ((s.flags & SymbolTable::kSaved) && s.attrs.empty()) e.set_attrs(" STATIC ");
    // Told before the PL/I is listed, as every diagnostic of the unit is.
    if (s.name.size() > 31 && !(s.flags & SymbolTable::kNoDeclare))
      ERROR(join<120>("NAME SHORTENED TO ", shortened_name(s.name)));
  }
}

}  // namespace fort2pli
