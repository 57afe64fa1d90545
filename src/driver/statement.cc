// The statement classifier: the first token of a statement chooses its translator.
#include <cstdint>

#include "driver/translator.h"

namespace fort2pli {

// INTEGER, REAL, COMPLEX or LOGICAL: a list of names or a typed FUNCTION.
template <TypeKind kind>
void Translator::type_statement(Translator& t) {
  t.TYP(type_name(kind).attribute);
}

// A token is compared with the words of its length and first letter only, so the order does not
// matter; any other first token is an assignment.
const Translator::Keyword Translator::kKeywords[] = {
    {"END", nullptr},
    {"DIMENSION", [](Translator& t) { t.DIMENSION(); }},
    {"COMMON", [](Translator& t) { t.COMMON(); }},
    {"EQUIVALENCE", [](Translator& t) { t.EQUIVALENCE(); }},
    {"SUBROUTINE", [](Translator& t) { t.SUBROUTINE(); }},
    {"ENTRY", [](Translator& t) { t.ENTRY(); }},
    {"READ", [](Translator& t) { t.READWRITE("GET"); }},
    {"WRITE", [](Translator& t) { t.READWRITE("PUT"); }},
    {type_name(TypeKind::kComplex).word, type_statement<TypeKind::kComplex>},
    {"ENDFILE", [](Translator& t) { t.REWIND(); }},
    {"REWIND", [](Translator& t) { t.REWIND(); }},
    {"BACKSPACE", [](Translator& t) { t.BACKSPACE(); }},
    {type_name(TypeKind::kLogical).word, type_statement<TypeKind::kLogical>},
    {"GO", [](Translator& t) { t.GO(); }},
    {"ASSIGN", [](Translator& t) { t.ASSIGN(); }},
    {"IF", [](Translator& t) { t.IF(); }},
    {"DO", [](Translator& t) { t.DO(); }},
    {"STOP", [](Translator& t) { t.STOP(); }},
    {"PAUSE", [](Translator& t) { t.PAUSE(); }},
    {"FORMAT", [](Translator& t) { t.FORMAT(); }},
    {"CONTINUE", [](Translator& t) { t.CONTINUE(); }},
    {"CALL", [](Translator& t) { t.CALL(); }},
    {"RETURN", [](Translator& t) { t.RETURN(); }},
    {"FUNCTION", [](Translator& t) { t.FUNCTION(""); }},
    {type_name(TypeKind::kReal).word, type_statement<TypeKind::kReal>},
    {type_name(TypeKind::kDouble).word, [](Translator& t) { t.DOUBLE(); }},
    {type_name(TypeKind::kInteger).word, type_statement<TypeKind::kInteger>},
    {"DATA", [](Translator& t) { t.DATA(); }},
    {"EXTERNAL", [](Translator& t) { t.EXTERNAL(); }},
};

// Whether the statement text after its first token begins an assignment to that token: an
// "=" after it outside parentheses (DO I = 1, N aside, whose "=" follows a second name).
bool Translator::assigns_to_first_name(std::string_view rest) {
  int depth = 0;
  for (char c : rest) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return false;
    } else if (c == '=' && depth == 0) {
      return true;
    } else if (c != ' ' && depth == 0) {
      return false;
    }
  }
  return false;
}

// Only the keywords of the token's length and first letter are compared with it: an
// assignment, the most frequent statement, with none at all.
const Translator::Keyword* Translator::keyword_of(std::string_view token) {
  static const WordIndex index(kKeywords, [](const Keyword& k) { return k.word; });
  for (std::uint64_t set = index.candidates(token); set != 0;) {
    const Keyword& k = kKeywords[WordIndex::take_next(set)];
    if (same_word(token, k.word)) return &k;
  }
  return nullptr;
}

// FORTRAN 77 statements, and the FORTRAN IV statements it reads otherwise.
const Translator::Keyword Translator::kF77Keywords[] = {
    {"END", [](Translator& t) { t.END_F77(); }},
    {"DO", [](Translator& t) { t.DO_F77(); }},
    {"ELSE", [](Translator& t) { t.ELSE(); }},
    {"ELSEIF", [](Translator& t) { t.ELSE(); }},
    {"ENDIF", [](Translator& t) { t.END_IF(); }},
    {"ENDDO", [](Translator& t) { t.END_DO(); }},
    {"INTEGER", [](Translator& t) { t.TYPE_F77(TypeKind::kInteger); }},
    {"REAL", [](Translator& t) { t.TYPE_F77(TypeKind::kReal); }},
    {"DOUBLE", [](Translator& t) { t.TYPE_F77(TypeKind::kDouble); }},
    {"DOUBLEPRECISION", [](Translator& t) { t.TYPE_F77(TypeKind::kDouble); }},
    {"DOUBLECOMPLEX", [](Translator& t) { t.TYPE_F77(TypeKind::kDouble); }},
    {"COMPLEX", [](Translator& t) { t.TYPE_F77(TypeKind::kComplex); }},
    {"LOGICAL", [](Translator& t) { t.TYPE_F77(TypeKind::kLogical); }},
    {"BYTE", [](Translator& t) { t.BYTE(); }},
    {"IMPLICIT", [](Translator& t) { t.IMPLICIT(); }},
    {"PARAMETER", [](Translator& t) { t.PARAMETER(); }},
    {"SAVE", [](Translator& t) { t.SAVE(); }},
    {"INTRINSIC", [](Translator& t) { t.INTRINSIC(); }},
    {"READ", [](Translator& t) { t.READWRITE_F77("GET"); }},
    {"WRITE", [](Translator& t) { t.READWRITE_F77("PUT"); }},
    {"CLOSE", [](Translator& t) { t.CLOSE(); }},
    {"OPEN", [](Translator& t) { t.OPEN(); }},
    {"INQUIRE", [](Translator& t) { t.OPEN(); }},
};

const Translator::Keyword* Translator::f77_keyword_of(std::string_view token) {
  static const WordIndex index(kF77Keywords, [](const Keyword& k) { return k.word; });
  for (std::uint64_t set = index.candidates(token); set != 0;) {
    const Keyword& k = kF77Keywords[WordIndex::take_next(set)];
    if (same_word(token, k.word)) return &k;
  }
  return nullptr;
}

// FORTRAN has no reserved words: SAVE = 1 assigns to SAVE.
const Translator::Keyword* Translator::f77_keyword(const Keyword* keyword) const {
  if (!STMT_TEXT.empty() && STMT_TEXT.front() == '_') return nullptr;  // DO_LIST = 1: a name
  const Keyword* k = f77_keyword_of(TOKEN);
  return k && !assigns_to_first_name(STMT_TEXT) ? k : keyword;
}

}  // namespace fort2pli
