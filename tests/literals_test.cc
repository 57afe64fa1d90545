// Where strings and Hollerith constants begin and end, as the tracker tells it character by
// character.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "driver/literals.h"
#include "driver/translator.h"

namespace fort2pli {
namespace {

// One mark a character of `text`: 'L' for literal text, '.' for code.
std::string marks(std::string_view text) {
  LiteralTracker tracker;
  std::string out;
  for (char c : text) out += tracker.literal(c) ? 'L' : '.';
  return out;
}

TEST(LiteralTracker, TellsLiteralTextFromCode) {
  struct Case {
    std::string_view text, marks;
  };
  const Case cases[] = {
      {"X = 'AB'", ".....LL."},
      {"X = 'A''B'", ".....L..L."},          // '' stands for one apostrophe inside the string
      {"X = ''", "......"},                  // an empty string
      {"X = 3HA'C+Y", "......LLL.."},        // a Hollerith constant holds an apostrophe as it is
      {"X = 2hab", "......LL"},              // lower case h counts too
      {"X = 2H A", "......LL"},              // its blanks are its characters
      {"X1H = 1", "......."},                // digits after a letter are no count
      {"Y = 2.5H", "........"},              // nor after a period
      {"Y = 1 2HAB", ".........."},          // nor digits with a blank between them and the H
      {"Y = (12) 0HAB", "............."},    // a count of 0 is none
      {"F(1, 2HAB)", ".......LL."},          // a count may follow a comma
      {"Y = 'A' // 1HQ", ".....L.......L"},  // after a string, a new run may count
  };
  for (const Case& c : cases) EXPECT_EQ(marks(c.text), c.marks) << c.text;
}

// A Hollerith constant or string that goes on past the statement field of one card: the padding
// blanks are counted as its characters, at once or one by one alike.
TEST(LiteralTracker, BlanksCountAsOneCallEach) {
  for (std::string_view statement : {"X = 12HAB", "X = 'AB", "X = 3HAB", "X = 1"}) {
    for (std::size_t n : {0u, 1u, 5u, 9u, 10u, 60u}) {
      LiteralTracker at_once, one_by_one;
      for (char c : statement) {
        at_once.literal(c);
        one_by_one.literal(c);
      }
      at_once.blanks(n);
      for (std::size_t i = 0; i < n; ++i) one_by_one.literal(' ');
      for (char next : std::string_view("Q'1HZ"))
        EXPECT_EQ(at_once.literal(next), one_by_one.literal(next)) << statement << " + " << n;
    }
  }
}

// The scanner's string token: the whole apostrophe string at the front of the statement text,
// its blanks and doubled apostrophes inside, consumed from the text.
TEST(StringToken, IsTheWholeStringToItsClosingApostrophe) {
  struct Case {
    std::string_view text, string, rest;
  };
  const Case cases[] = {
      {"'AB' + 1", "'AB'", " + 1"},
      {"'IT''S' X", "'IT''S'", " X"},        // '' inside does not end it
      {"'A  B   ',Y", "'A  B   '", ",Y"},    // blanks kept
      {"''", "''", ""},                       // the empty string
      {"'''',Z", "''''", ",Z"},               // a string of one apostrophe
      {"'A'B'", "'A'", "B'"},
      {"'3HAB' 2", "'3HAB'", " 2"},           // no Hollerith constant inside a string
      {"'NOT CLOSED", "'NOT CLOSED", ""},     // to the end of the statement
      {"'''", "'''", ""},                     // unclosed: '' is one apostrophe
      {"X'A'", "", "X'A'"},                   // no apostrophe in front: no string
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string_view rest = c.text;
    EXPECT_EQ(take_string(rest), c.string) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

}  // namespace
}  // namespace fort2pli
