// Names, subscripted references, function references with the intrinsic functions, and
// statement function definitions.
#include <cstdint>

#include "driver/translator.h"

namespace fort2pli {
namespace {

struct Intrinsic {
  std::string_view fortran, pli;
};

// FORTRAN intrinsic functions and the PL/I built-in functions that replace them.
constexpr Intrinsic kIntrinsics[] = {
    {"ABS", "ABS"},       {"IABS", "ABS"},     {"DABS", "ABS"},     {"AINT", "TRUNC"},
    {"INT", "TRUNC"},     {"IDINT", "TRUNC"},  {"AMOD", "MOD"},     {"MOD", "MOD"},
    {"AMAX0", "MAX"},     {"AMAX1", "MAX"},    {"MAX0", "MAX"},     {"MAX1", "MAX"},
    {"DMAX1", "MAX"},     {"AMIN0", "MIN"},    {"AMIN1", "MIN"},    {"MIN0", "MIN"},
    {"MIN1", "MIN"},      {"DMIN1", "MIN"},    {"FLOAT", "FLOAT"},  {"IFIX", "FIXED"},
    {"SIGN", "SIGN"},     {"ISIGN", "SIGN"},   {"DSIGN", "SIGN"},   {"SNGL", ""},
    {"REAL", "REAL"},     {"AIMAG", "IMAG"},   {"DBLE", "FLOAT"},   {"CMPLX", "COMPLEX"},
    {"CONJG", "CONJ"},    {"EXP", "EXP"},      {"DEXP", "EXP"},     {"CEXP", "EXP"},
    {"ALOG", "LOG"},      {"DLOG", "LOG"},     {"CLOG", "LOG"},     {"ALOG10", "LOG10"},
    {"DLOG10", "LOG10"},  {"SIN", "SIN"},      {"DSIN", "SIN"},     {"CSIN", "SIN"},
    {"COS", "COS"},       {"DCOS", "COS"},     {"CCOS", "COS"},     {"TANH", "TANH"},
    {"SQRT", "SQRT"},     {"DSQRT", "SQRT"},   {"CSQRT", "SQRT"},   {"ATAN", "ATAN"},
    {"DATAN", "ATAN"},    {"ATAN2", "ATAN"},   {"DATAN2", "ATAN"},  {"DMOD", "MOD"},
    {"CABS", "ABS"},
};
static_assert(std::size(kIntrinsics) == 53);

// The name a function reference is written with: its PL/I built-in function, or itself. Names
// hold no blank, so a name is one of the functions only if it has its length and first letter.
std::string_view pli_function_name(std::string_view name) {
  static const WordIndex index(kIntrinsics, [](const Intrinsic& f) { return f.fortran; });
  for (std::uint64_t set = index.candidates(name); set != 0;) {
    const Intrinsic& f = kIntrinsics[WordIndex::take_next(set)];
    if (same(name, f.fortran)) return f.pli;
  }
  return name;
}

// PL/I (F) takes names of 31 characters at most. A longer FORTRAN 77 name keeps its first 25,
// which keep its implicit type, and "_" and five characters of a hash of the whole name, so
// that names which differ only past the 25th stay apart.
constexpr std::size_t kPliNameLength = 31;

}  // namespace

Text<31> shortened_name(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Text<kPliNameLength> shortened = name.substr(0, kPliNameLength - 6);
  shortened += '_';
  for (int i = 0; i < 5; ++i, hash /= 36) shortened += kDigits[hash % 36];
  return shortened;
}

// FORTRAN 77: a name too long for PL/I written shortened, and told; any other as it is.
Text<31> Translator::pli_name(std::string_view name) {
  if (name.size() <= kPliNameLength) return name;
  Text<kPliNameLength> shortened = shortened_name(name);
  ERROR(join<120>("NAME SHORTENED TO ", shortened));
  return shortened;
}

bool is_intrinsic(std::string_view name) {
  static const WordIndex index(kIntrinsics, [](const Intrinsic& f) { return f.fortran; });
  for (std::uint64_t set = index.candidates(name); set != 0;)
    if (same(name, kIntrinsics[WordIndex::take_next(set)].fortran)) return true;
  return false;
}

void Translator::VARIABLE(bool TARGET) {
  stmt.VAR_TEXT.clear();
  REFERENCE(stmt.VAR_TEXT, TARGET);
}

template <bool kF77>
void Translator::reference(const PliOut& out, bool TARGET) {
  FORTIDEN();
  std::string_view written = TOKEN;  // still there after the scan, which moves no character
  if constexpr (kF77) {
    if (f77_unit.notes_names) note_used(written);
  }
  SCAN(false);
  if (!same(TOKEN, "(")) {
    if constexpr (kF77) {
      if (const ParameterValue* value = parameter(written)) written = parameter_text(*value);
      if (written.size() > 31) return void(out += pli_name(written));
    }
    out += written;
    return;
  }
  Text<72> name = written;  // the list may give tokens back over where it stands

  // FORTRAN 77 has typed functions: only a name with bounds is an array.
  bool declared = false;
  bool subscripted = kF77 ? unit.SYMBOLS.has_dims(name, declared) : unit.SYMBOLS.is_declared(name);
  bool character = kF77 && is_character(name);
  if (character && !subscripted && substring_follows()) return substring(out, name);
  if (!subscripted && TARGET) {
    statement_function(name);
    return;
  }
  if constexpr (kF77) {
    if (!subscripted) {
      function_called(name, declared);
      // Only SIGN, DIM and their kin end in N or M; of the string functions only LGE and its
      // kin are written otherwise, and CHAR and ICHAR reported.
      char last = name.back();
      bool two_arguments = (last == 'N' || last == 'M') && name.size() <= 5;
      bool strings = name.size() <= 5 && (last == 'R' || (name.size() == 3 && name[0] == 'L'));
      if (!declared && ((two_arguments && two_argument_intrinsic(out, name)) ||
                        (strings && character_intrinsic(out, name))))
        return;
    }
  }
  bool dble = !subscripted && same(name, "DBLE");
  // The name and its list are cut at 200 characters, as the text they used to be built in.
  PliOut r = out.level();
  if (subscripted)
    r += kF77 && name.size() > 31 ? pli_name(name).view() : name.view();
  else if (kF77 && same(name, "CONJG"))
    r += "CONJG";  // PL/I's own name for it
  else if (kF77 && !declared && same(name, "LEN"))
    r += "LENGTH";
  else
    r += pli_function_name(name);
  int arguments = 0;
  while (!same(TOKEN, ")") && !TOKEN.empty()) {
    r += TOKEN;
    SCAN(false);
    if (kF77 && arguments == 0 && same(TOKEN, ")")) break;  // F(): a function of no arguments
    EXPRESSION(r);
    ++arguments;
  }
  if constexpr (kF77) {
    if (!subscripted && !declared && arguments == 1 && r.written().starts_with("M"))
      lone_extreme_argument(r);
  }
  SCAN(false);
  out += dble ? ",53)" : ")";
  if constexpr (kF77) {
    // B(K)(2:3): a substring of an array element.
    if (character && subscripted && same(TOKEN, "(") && substring_follows()) {
      Text<200> base = r.written();  // the element, its ")" included
      r.erase();
      substring(out, base);
    }
  }
}
template void Translator::reference<true>(const PliOut& out, bool TARGET);
template void Translator::reference<false>(const PliOut& out, bool TARGET);

// FORTRAN's SIGN(A,B) (ISIGN, DSIGN) is |A| with the sign of B, B = 0 counting as positive, and
// DIM(X,Y) (IDIM) X - Y when positive, else 0: PL/I's SIGN takes one argument and its DIM is of
// arrays, so each is written as its value. TOKEN is the "(" of the arguments.
bool Translator::two_argument_intrinsic(const PliOut& out, std::string_view name) {
  bool sign = same(name, "SIGN") || same(name, "ISIGN") || same(name, "DSIGN");
  bool dim = same(name, "DIM") || same(name, "IDIM") || same(name, "DDIM");
  if (!sign && !dim) return false;
  Text<200> first, second;
  two_arguments(first, second);
  PliOut r = out.level();
  if (sign)
    r.append("ABS(", first, ")*SIGN(SIGN(", second, ")+0.5)");
  else
    r.append("MAX(", first, " - (", second, "),0)");
  return true;
}

// FORTRAN's MAX(X) is X; PL/I's MAX and MIN take two arguments at least, so the one argument
// is written in its parentheses alone. r holds the name and "(X".
void Translator::lone_extreme_argument(const PliOut& r) {
  std::string_view written = r.written();
  if (!written.starts_with("MAX(") && !written.starts_with("MIN(")) return;
  Text<200> argument = written.substr(3);
  r.erase();
  r += argument;
}

// F(3) = Y, with no bounds for F: no statement function, as its dummies are names, nor an
// element of an array. Reported with the first dummy that is no name.
bool Translator::dummies_are_names(std::string_view name) {
  std::string_view list = stmt.PLI_TEXT;  // "A,B)": the dummies after the "("
  while (!list.empty() && list != ")") {
    std::string_view dummy = list.substr(0, list.find_first_of(",)"));
    if (dummy.empty() || !is_upper(dummy[0]) ||
        dummy.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$#@") !=
            std::string_view::npos) {
      ERROR(join<200>("STATEMENT FUNCTION ", name, ": DUMMY ", dummy, " IS NOT A NAME"));
      return false;
    }
    list.remove_prefix(std::min(list.size(), dummy.size() + 1));  // and its "," or ")"
  }
  return true;
}

// (a, b), TOKEN its "(": the two arguments' texts.
void Translator::two_arguments(Text<200>& first, Text<200>& second) {
  SCAN(false);
  EXPRESSION(first);
  if (same(TOKEN, ",")) {
    SCAN(false);
    EXPRESSION(second);
  }
  SCAN(false);  // the closing parenthesis, not checked
}

// A name( on the left of an assignment that is not in the symbol table defines a statement
// function, written at once as a nested procedure. Its label, if any, is not written.
void Translator::statement_function(std::string_view name) {
  stmt.STMT_FUNC_FLAG = true;
  ARGLIST();
  if (f77 && !dummies_are_names(name)) return;  // nothing after it is written
  if (f77)
    typed_statement_function(name);
  else
    DISK(name, ": PROCEDURE (", stmt.PLI_TEXT, ";");
  unit.BLOCKS.open(BlockStack::Kind::kStatementFunction);
  SCAN(false);  // the "=", not checked
  SCAN(false);
  Text<500> dummies;  // with FORTRAN 77: names of the body that are no names of the unit
  if (f77) {
    dummies = stmt.PLI_TEXT;
    f77_unit.statement_dummies = dummies;
  }
  stmt.PLI_TEXT.clear();
  EXPRESSION(stmt.PLI_TEXT);
  f77_unit.statement_dummies = {};
  DISK("RETURN (", stmt.PLI_TEXT, ");");
  DISK("END;");
  if (f77)
    unit.BLOCKS.close_restoring();
  else
    unit.BLOCKS.close_innermost();
}

}  // namespace fort2pli
