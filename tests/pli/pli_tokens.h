// The tokens of PL/I source in the 60-character set: names, decimal constants, character and
// bit strings, operators and delimiters. Comments and line ends only separate tokens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pli_check.h"

namespace fort2pli::pli {

enum class Tok { kName, kNumber, kString, kBits, kSymbol, kEnd };

struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;     // as written; a string with its quotes (and B)
  int line = 0;
  std::size_t offset = 0;    // in the source
  bool spaced = false;       // a blank, a line end or a comment stands before it
};

struct Tokens {
  std::vector<Token> tokens;  // always ends with one kEnd token
  std::vector<PliProblem> problems;
};

Tokens tokenize(std::string_view source);

// The source from `begin` to the end of the token `last`, its line ends and blank runs made
// one blank, cut to about 60 characters.
std::string folded_text(std::string_view source, std::size_t begin, std::size_t end);

}  // namespace fort2pli::pli
