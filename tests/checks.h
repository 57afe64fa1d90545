// The promises every run keeps, checked on what it left behind: the listing ends with END OF
// INPUT, PUNLIST holds complete units only and the same PL/I as the listing, no printed line
// is wider than 120 columns, and the work files read back item for item. Shared by the stress
// tests and the fuzz target, so without GoogleTest.
#pragma once

#include <string>

#include "support.h"

namespace fort2pli::testing {

// What a deck promises beyond what every run does.
struct Expect {
  long units = -1;               // units PUNLIST must hold; -1: any number
  bool ends_after_unit = false;  // the deck ends with an END card and its separator card
};

// The first promise the run that gave `r` broke, or nothing.
std::string broken_promise(const Result& r, const Expect& expect = {});

}  // namespace fort2pli::testing
