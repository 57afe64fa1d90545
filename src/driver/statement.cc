// The statement classifier: the first token of a statement chooses its translator.
#include <bit>
#include <cstdint>
#include <iterator>
#include <type_traits>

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

namespace {

// The keywords a token can be, from its length and its first character: sets of places in
// kKeywords, one bit each, so that a token is compared with no keyword of another length or
// first letter (an assignment, the most frequent statement, with none at all).
struct KeywordIndex {
  static constexpr std::size_t kLongest = 16;
  std::uint32_t by_length[kLongest] = {};
  std::uint32_t by_first[256] = {};

  template <typename Keywords>
  explicit KeywordIndex(const Keywords& keywords) {
    static_assert(std::extent_v<Keywords> <= 32, "one bit a keyword");
    for (std::size_t i = 0; i < std::size(keywords); ++i) {
      std::string_view word = keywords[i].word;
      by_length[word.size()] |= std::uint32_t{1} << i;
      by_first[static_cast<unsigned char>(word[0])] |= std::uint32_t{1} << i;
    }
  }
  std::uint32_t candidates(std::string_view token) const {
    if (token.empty() || token.size() >= kLongest) return 0;
    return by_length[token.size()] & by_first[static_cast<unsigned char>(token[0])];
  }
};

}  // namespace

void Translator::STATEMENT() {
  static const KeywordIndex index(kKeywords);
  for (std::uint32_t c = index.candidates(TOKEN); c != 0; c &= c - 1) {
    const Keyword& k = kKeywords[std::countr_zero(c)];
    if (same(TOKEN, k.word)) {
      k.translate(*this);
      return;
    }
  }
  ASSIGNMENT();
}

}  // namespace fort2pli
