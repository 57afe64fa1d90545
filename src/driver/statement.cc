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

void Translator::translate(const Keyword* keyword) {
  if (keyword && keyword->translate)
    keyword->translate(*this);
  else
    ASSIGNMENT();  // END too, after a logical IF: not the unit's END there
}

}  // namespace fort2pli
