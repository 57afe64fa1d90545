// A recogniser of the PL/I (F) statement forms the translation writes: it reads a PUNLIST and
// tells every statement the fifth version of that compiler would not accept, so that tests can
// hold the translation to it. Standard library only; the tests and the pli_check command use it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fort2pli::pli {

struct PliProblem {
  int line = 0;          // of the statement (or the character) at fault, from 1
  std::string message;
  std::string text;      // the statement, its blanks and line ends folded, cut to about 60
};

// Every statement of `punlist` that is not a valid PL/I (F) form, in line order.
std::vector<PliProblem> check_pli(std::string_view punlist);

}  // namespace fort2pli::pli
