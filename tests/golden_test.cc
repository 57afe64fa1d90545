// Golden decks: every tests/decks/*/NAME.deck is translated in a fresh directory and each file
// that has an expected version beside the deck (NAME.punlist, NAME.listing, NAME.declist,
// NAME.prglist) must match it byte for byte; NAME.no-punlist means no PUNLIST may be created.
// The decks of tests/decks/f77/ are FORTRAN 77, translated as --f77 translates them.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> all_decks() { return source_files("tests/decks", ".deck"); }

class GoldenDeck : public ::testing::TestWithParam<fs::path> {};

void expect_file(const fs::path& deck, const char* extension,
                 const std::optional<std::string>& actual) {
  fs::path expected_path = deck;
  expected_path.replace_extension(extension);
  std::optional<std::string> expected = read_file(expected_path);
  if (!expected) return;
  ASSERT_TRUE(actual.has_value()) << extension << " was not written";
  EXPECT_EQ(*expected, *actual) << "in " << expected_path.filename();
}

TEST_P(GoldenDeck, MatchesExpectedFiles) {
  const fs::path& deck = GetParam();
  TempDir dir;
  RunSettings settings;
  settings.f77 = deck.parent_path().filename() == "f77";
  Result r = translate(read_file(deck).value(), dir.path(), settings);
  expect_file(deck, ".listing", r.listing);
  expect_file(deck, ".punlist", r.punlist);
  expect_file(deck, ".declist", r.declist);
  expect_file(deck, ".prglist", r.prglist);
  fs::path none = deck;
  none.replace_extension(".no-punlist");
  if (fs::exists(none)) {
    EXPECT_FALSE(r.punlist.has_value()) << "PUNLIST was created";
  }
}

std::string deck_name(const ::testing::TestParamInfo<fs::path>& info) {
  return as_identifier(info.param.parent_path().filename().string() + "_" +
                       info.param.stem().string());
}

INSTANTIATE_TEST_SUITE_P(Decks, GoldenDeck, ::testing::ValuesIn(all_decks()), deck_name);

}  // namespace
}  // namespace fort2pli::testing
