// The statement classifier: the first token of a statement chooses its translator.
#include "driver/translator.h"

namespace fort2pli {

struct Translator::Keyword {
  std::string_view word;
  void (*translate)(Translator&);
};

// Tested in this order; any other first token is an assignment.
const Translator::Keyword Translator::kKeywords[] = {
    {"DIMENSION", [](Translator& t) { t.DIMENSION(); }},
    {"COMMON", [](Translator& t) { t.COMMON(); }},
    {"EQUIVALENCE", [](Translator& t) { t.EQUIVALENCE(); }},
    {"SUBROUTINE", [](Translator& t) { t.SUBROUTINE(); }},
    {"ENTRY", [](Translator& t) { t.ENTRY(); }},
    {"READ", [](Translator& t) { t.READWRITE("GET"); }},
    {"WRITE", [](Translator& t) { t.READWRITE("PUT"); }},
    {"COMPLEX", [](Translator& t) { t.TYP(" COMPLEX FLOAT BINARY "); }},
    {"ENDFILE", [](Translator& t) { t.REWIND(); }},
    {"REWIND", [](Translator& t) { t.REWIND(); }},
    {"BACKSPACE", [](Translator& t) { t.BACKSPACE(); }},
    {"LOGICAL", [](Translator& t) { t.TYP(" BIT (1) "); }},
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
    {"REAL", [](Translator& t) { t.TYP(" FLOAT BINARY "); }},
    {"DOUBLE", [](Translator& t) { t.DOUBLE(); }},
    {"INTEGER", [](Translator& t) { t.TYP(" FIXED BINARY "); }},
    {"DATA", [](Translator& t) { t.DATA(); }},
    {"EXTERNAL", [](Translator& t) { t.EXTERNAL(); }},
};

void Translator::STATEMENT() {
  // No keyword holds a blank, so only those that begin with the token's first letter can match:
  // an assignment, the most frequent statement, is compared with none in full.
  char first = TOKEN.empty() ? ' ' : TOKEN[0];
  for (const Keyword& k : kKeywords) {
    if (k.word[0] == first && same(TOKEN, k.word)) {
      k.translate(*this);
      return;
    }
  }
  ASSIGNMENT();
}

}  // namespace fort2pli
