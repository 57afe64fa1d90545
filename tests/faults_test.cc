// Faults met while a run goes on: work files that cannot be written, input too large to hold,
// and the regression tests of faults the sanitizers found.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

TEST(Environment, TheWorkFilesAreWrittenAtTheEndOfTheRunOrWhenAUnitOutgrowsTheMemory) {
  std::string deck =
      "      INTEGER A, B, C, D, E, F, G, H\n      X = 1\n      END\n\n"
      "      Y = 2\n      END\n\n";
  TempDir plain;
  Command clean = run_command(plain.str(), "", deck);
  ASSERT_EQ(clean.status, 0);

  // DECLIST is a link to PRGLIST: the units read their items back from memory, untouched.
  TempDir linked;
  std::filesystem::create_symlink("PRGLIST", linked.path() / "DECLIST");
  Command l = run_command(linked.str(), "", deck);
  EXPECT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(read_file(linked.path() / "PUNLIST"), read_file(plain.path() / "PUNLIST"));

  // A full disk under a work file shows when its items are written: at the end of the run...
  TempDir full;
  std::filesystem::create_symlink("/dev/full", full.path() / "DECLIST");
  Command f = run_command(full.str(), "", deck);
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err, "fort2pli: DECLIST: No space left on device\n");
  EXPECT_EQ(f.out, clean.out) << "the whole deck was translated before";

  // ... or while a unit whose items outgrow the memory goes on.
  std::string large;
  for (int i = 0; i < 100'000; ++i) large += "      X = 1\n";
  large += "      END\n\n";
  TempDir spilled;
  std::filesystem::create_symlink("/dev/full", spilled.path() / "PRGLIST");
  Command s = run_command(spilled.str(), "", large);
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.err, "fort2pli: PRGLIST: No space left on device\n");
  EXPECT_EQ(s.out.find("END OF INPUT"), std::string::npos) << "the run ended at the fault";

  // A fault of another file does not lose the work files' last items.
  TempDir punlist_full;
  std::filesystem::create_symlink("/dev/full", punlist_full.path() / "PUNLIST");
  EXPECT_EQ(run_command(punlist_full.str(), "", deck).status, 1);
  for (const char* file : {"DECLIST", "PRGLIST"})
    EXPECT_EQ(read_file(punlist_full.path() / file), read_file(plain.path() / file)) << file;
}

// Reads a field of /proc/self/status in kilobytes, or -1.
long status_kilobytes(std::string_view field) {
  std::string status = read_file("/proc/self/status").value_or("");
  std::size_t at = status.find(std::string(field) + ":");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + field.size() + 1);
}

// Writes a deck to `path` a piece at a time: `pieces` times `piece`, between `head` and `tail`.
// (This helper and the next are unused under the sanitizers.)
[[maybe_unused]] void write_deck(const std::filesystem::path& path, std::string_view head,
                                 std::string_view piece, long pieces, std::string_view tail) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
  for (long i = 0; i < pieces; ++i) std::fwrite(piece.data(), 1, piece.size(), f);
  std::fwrite(tail.data(), 1, tail.size(), f);
  ASSERT_EQ(std::fclose(f), 0);
}

// How far the peak resident memory of this process rises above what it holds now while the
// deck in `path` is translated from its file descriptor, in kilobytes.
[[maybe_unused]] long peak_growth(const std::filesystem::path& path) {
  TempDir dir;
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC), out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  long before = status_kilobytes("VmRSS");
  write_file("/proc/self/clear_refs", "5");  // the peak starts again from what is resident now
  {
    DeckReader deck(in, "deck");
    Output listing(out, "listing"), messages(out, "messages");
    Options options;
    options.dir = dir.str();
    run_translation(deck, listing, messages, options);
  }
  close(in);
  close(out);
  return status_kilobytes("VmHWM") - before;
}

TEST(Memory, PeakMemoryDoesNotGrowWithTheInput) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory hides the translator's; measured without them";
#else
  if (status_kilobytes("VmHWM") < 0) GTEST_SKIP() << "no /proc/self/status here";
  TempDir dir;
  std::filesystem::path small = dir.path() / "small", line = dir.path() / "line",
                        unit = dir.path() / "unit";
  write_deck(small, "      X = 1\n", "", 0, "      END\n\n");
  write_deck(line, "      X = 1", std::string(1 << 20, 'A'), 50, "\n      END\n\n");
  write_deck(unit, "", "      X = A + B*C\n      IF (X .GT. 1.0) Y = 2.0*X\n", 100'000,
             "      END\n\n");
  peak_growth(small);  // the buffers and the stack the first run touches stay for the later ones
  long growth = peak_growth(small);
  EXPECT_LT(peak_growth(line) - growth, 2048) << "a line of 50 MB";
  EXPECT_LT(peak_growth(unit) - growth, 2048) << "a unit of 200000 statements";
#endif
}

// Found by the sanitizers: comparing with an empty view, whose data may be null, called memcmp
// with a null pointer.
TEST(Regressions, BlankPaddedComparisonWithEmptyViews) {
  std::string_view none;
  EXPECT_TRUE(same(none, none));
  EXPECT_TRUE(same(none, "   "));
  EXPECT_TRUE(same("", none));
  EXPECT_FALSE(same(none, "END"));
  EXPECT_FALSE(same("END", none));
}

}  // namespace
}  // namespace fort2pli::testing
