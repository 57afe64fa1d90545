// The promises every run keeps, checked on what it left behind: the listing ends with END OF
// INPUT, PUNLIST holds complete units only and the same PL/I as the listing, no printed line
// is wider than 120 columns, and the work files read back item for item. Shared by the stress
// tests and the fuzz target, so without GoogleTest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support.h"

namespace fort2pli::testing {

// What a deck promises beyond what every run does.
struct Expect {
  long units = -1;               // units PUNLIST must hold; -1: any number
  bool ends_after_unit = false;  // the deck ends with an END card and its separator card
};

// The first promise the run that gave `r` broke, or nothing.
std::string broken_promise(const Result& r, const Expect& expect = {});

// Where PL/I lines break a string, read as PL/I is read: a line that ends inside a string, or
// a bit string whose B begins the next line. Comments may go on from line to line. Nothing
// when no line does.
// `indent`: the blanks a line after the first begins with, when known (a fold of one statement);
// a blank past them is a blank of the text, so a B after it begins no bit string.
std::string broken_strings(const std::vector<std::string_view>& lines,
                           std::size_t indent = std::string_view::npos);

// The first promise the statement writer of --f77 broke in writing the executable line `text`,
// indented by `indent`: no line is longer than 71 characters, each after the first is indented,
// the lines hold the text and only the joins of the pieces of its strings besides, and none
// breaks a string unless the text does. Or nothing.
std::string broken_fold(std::string_view text, std::string_view indent);

}  // namespace fort2pli::testing
