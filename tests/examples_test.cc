// The decks in examples/ and their translations checked in beside them: every NAME.f has a
// NAME.punlist and a NAME.listing, and the translator still writes exactly those.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

TEST(Examples, TheCheckedInTranslationsAreWhatTheTranslatorWrites) {
  std::vector<fs::path> decks = source_files("examples", ".f");
  ASSERT_GE(decks.size(), 4u);
  for (const fs::path& deck : decks) {
    SCOPED_TRACE(deck.filename().string());
    Result r = translate(read_file(deck).value());
    fs::path punlist = deck, listing = deck;
    punlist.replace_extension(".punlist");
    listing.replace_extension(".listing");
    ASSERT_TRUE(fs::exists(punlist) && fs::exists(listing)) << "expected files are missing";
    EXPECT_EQ(r.punlist, read_file(punlist));
    EXPECT_EQ(r.listing, read_file(listing));
    // Every unit of an example reaches PUNLIST: each END card has its separator card.
    EXPECT_EQ(r.messages.find("separator"), std::string::npos) << r.messages;
  }
}

}  // namespace
}  // namespace fort2pli::testing
