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
    {"CHARACTER", [](Translator& t) { t.CHARACTER(); }},
    {"IMPLICIT", [](Translator& t) { t.IMPLICIT(); }},
    {"PARAMETER", [](Translator& t) { t.PARAMETER(); }},
    {"SAVE", [](Translator& t) { t.SAVE(); }},
    {"INTRINSIC", [](Translator& t) { t.INTRINSIC(); }},
    {"READ", [](Translator& t) { t.READWRITE_F77("GET"); }},
    {"WRITE", [](Translator& t) { t.READWRITE_F77("PUT"); }},
    {"CLOSE", [](Translator& t) { t.CLOSE(); }},
    {"OPEN", [](Translator& t) { t.OPEN(); }},
    {"INQUIRE", [](Translator& t) { t.OPEN(); }},
    {"DATA", [](Translator& t) { t.DATA_F77(); }},
};

// The keywords of FORTRAN 77: those of its own, and those of FORTRAN IV that it reads the same.
struct Translator::F77Keywords {
  Keyword table[64];
  std::size_t size = 0;
  std::size_t own = 0;  // the first `own` are FORTRAN 77's
  template <std::size_t N, std::size_t M>
  F77Keywords(const Keyword (&own)[N], const Keyword (&fortran_iv)[M]) {
    for (const Keyword& k : own) table[size++] = k;
    this->own = size;
    for (const Keyword& k : fortran_iv) {
      bool replaced = false;
      for (const Keyword& o : own) replaced = replaced || o.word == k.word;
      if (!replaced) table[size++] = k;
    }
  }
};

// FORTRAN has no reserved words: SAVE = 1 and DO_LIST = 1 assign to names. The statements
// FORTRAN IV reads the same are classified as it classifies them.
const Translator::F77Keywords Translator::kF77Table(kF77Keywords, kKeywords);
const WordIndex Translator::kF77Index(kF77Table.table, kF77Table.size,
                                      [](const Keyword& k) { return k.word; });

const Translator::Keyword* Translator::f77_statement_keyword() const {
  const F77Keywords& keywords = kF77Table;
  const WordIndex& index = kF77Index;
  for (std::uint64_t set = index.candidates(TOKEN); set != 0;) {
    std::size_t i = WordIndex::take_next(set);
    const Keyword& k = keywords.table[i];
    if (!same(TOKEN, k.word)) continue;
    if (!STMT_TEXT.empty() && STMT_TEXT.front() == '_') return nullptr;
    if (i < keywords.own && assigns_to_first_name(STMT_TEXT)) return nullptr;
    return &k;
  }
  return nullptr;
}

}  // namespace fort2pli
