// Faults of the environment: files that cannot be created, a full disk, closed standard
// descriptors, work files that cannot be written; input too large to hold; and the regression
// tests of faults the sanitizers found.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

// The translation itself, without the command's check of the folder (which refuses work files
// that are links to each other or devices): the fault it ends with and its listing.
struct InProcess {
  std::string fault, listing, messages;
};
InProcess run_in(const TempDir& dir, const std::string& deck) {
  InProcess r;
  Output listing_out(&r.listing, "standard output"), messages_out(&r.messages, "standard error");
  RunSettings settings;
  settings.dir = dir.str();
  r.fault = run_deck(DeckInput::in_memory(deck), settings, listing_out, messages_out).fault;
  return r;
}

TEST(Environment, TheWorkFilesAreWrittenAtTheEndOfTheRunOrWhenAUnitOutgrowsTheMemory) {
  std::string deck =
      "      INTEGER A, B, C, D, E, F, G, H\n      X = 1\n      END\n\n"
      "      Y = 2\n      END\n\n";
  TempDir plain;
  InProcess clean = run_in(plain, deck);
  ASSERT_EQ(clean.fault, "");

  // DECLIST is a link to PRGLIST: the units read their items back from memory, untouched.
  TempDir linked;
  std::filesystem::create_symlink("PRGLIST", linked.path() / "DECLIST");
  InProcess l = run_in(linked, deck);
  EXPECT_EQ(l.fault, "");
  EXPECT_EQ(read_file(linked.path() / "PUNLIST"), read_file(plain.path() / "PUNLIST"));

  // A full disk under a work file shows when its items are written: at the end of the run...
  TempDir full;
  std::filesystem::create_symlink("/dev/full", full.path() / "DECLIST");
  InProcess f = run_in(full, deck);
  EXPECT_EQ(f.fault, full.str() + "/DECLIST: No space left on device");
  EXPECT_EQ(f.listing, clean.listing) << "the whole deck was translated before";

  // ... or while a unit whose items outgrow the memory goes on.
  std::string large;
  for (int i = 0; i < 100'000; ++i) large += "      X = 1\n";
  large += "      END\n\n";
  TempDir spilled;
  std::filesystem::create_symlink("/dev/full", spilled.path() / "PRGLIST");
  InProcess sp = run_in(spilled, large);
  EXPECT_EQ(sp.fault, spilled.str() + "/PRGLIST: No space left on device");
  EXPECT_EQ(sp.listing.find("END OF INPUT"), std::string::npos) << "the run ended at the fault";

  // A fault of another file does not lose the work files' last items.
  TempDir punlist_full;
  std::filesystem::create_symlink("/dev/full", punlist_full.path() / "PUNLIST");
  EXPECT_NE(run_in(punlist_full, deck).fault, "");
  for (const char* file : {"DECLIST", "PRGLIST"})
    EXPECT_EQ(read_file(punlist_full.path() / file), read_file(plain.path() / file)) << file;
}

// A fault met after the first (the work files saved after PUNLIST failed, a report page that
// failed before PUNLIST did) is told beside it, as every message of the program is.
TEST(Environment, AFaultAfterTheFirstIsToldBesideIt) {
  TempDir dir;
  for (const char* file : {"PUNLIST", "DECLIST"})
    std::filesystem::create_symlink("/dev/full", dir.path() / file);
  InProcess r = run_in(dir, "      X = 1\n      END\n\n");
  EXPECT_EQ(r.fault, dir.str() + "/PUNLIST: No space left on device");
  EXPECT_EQ(r.messages, "fort2pli: " + dir.str() + "/DECLIST: No space left on device\n");

  TempDir paged;
  Command c = run_script(paged.str(), "ln -s /dev/full PUNLIST; printf '      END\\n\\n' | "
                                      "\"$FORT2PLI\" --html=missing/page.html > L");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "fort2pli: missing/page.html: No such file or directory\n"
            "fort2pli: PUNLIST: No space left on device\n");
}

TEST(Environment, AFileThatCannotBeCreatedIsReportedWithExitStatusOne) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() / "PUNLIST").c_str(), 0777), 0);
  Command c = run_command(dir.str(), "", "      END\n\n");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("PUNLIST: Is a directory"), std::string::npos) << c.err;
}

TEST(Environment, AFullDiskIsReported) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/full", (dir.path() / "PUNLIST").c_str()), 0);
  Command c = run_command(dir.str(), "", "      END\n\n");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("PUNLIST: No space left on device"), std::string::npos) << c.err;

  TempDir dir2;
  Command out = run_command(dir2.str(), "", "      END\n\n", "/dev/full");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.err.find("standard output: No space left on device"), std::string::npos)
      << out.err;
}

TEST(Environment, AWorkFileThatCannotBeCreatedIsReported) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() / "DECLIST").c_str(), 0777), 0);
  Command c = run_command(dir.str(), "", "");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("DECLIST: Is a directory"), std::string::npos) << c.err;
}

TEST(Environment, AClosedStandardDescriptorIsAFaultNotAFile) {
  TempDir dir;
  write_file(dir.path() / "deck", "      X = 1\n      END\n\n");
  std::string fort2pli = "'" + binary() + "'";
  EXPECT_EQ(shell_status(dir.str(), fort2pli + " < deck >&- 2> err"), 1);
  EXPECT_EQ(read_file(dir.path() / "err").value(),
            "fort2pli: standard output: Bad file descriptor\n");
  // The listing went nowhere else: no work file holds it.
  EXPECT_EQ(read_file(dir.path() / "DECLIST").value_or("").find("FORTRAN SOURCE"),
            std::string::npos);
  EXPECT_EQ(shell_status(dir.str(), fort2pli + " <&- > out 2> err"), 1);
  EXPECT_EQ(read_file(dir.path() / "err").value(),
            "fort2pli: <stdin>: Bad file descriptor\n");
  EXPECT_EQ(shell_status(dir.str(), fort2pli + " --help > /dev/full 2> err"), 1);
  EXPECT_EQ(read_file(dir.path() / "err").value(),
            "fort2pli: standard output: No space left on device\n");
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
    Output listing(out, "listing"), messages(out, "messages");
    RunSettings settings;
    settings.dir = dir.str();
    run_translator(DeckInput::descriptor(in, "deck"), settings, listing, messages);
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
                        unit = dir.path() / "unit", long_unit = dir.path() / "long_unit";
  write_deck(small, "      X = 1\n", "", 0, "      END\n\n");
  write_deck(line, "      X = 1", std::string(1 << 20, 'A'), 50, "\n      END\n\n");
  const char* statements = "      X = A + B*C\n      IF (X .GT. 1.0) Y = 2.0*X\n";
  write_deck(unit, "", statements, 10'000, "      END\n\n");
  write_deck(long_unit, "", statements, 100'000, "      END\n\n");
  peak_growth(small);  // the buffers and the stack the first run touches stay for the later ones
  EXPECT_LT(peak_growth(line) - peak_growth(small), 2048) << "a line of 50 MB";
  // A long unit holds its items in a large page: a unit ten times as long, no more.
  EXPECT_LT(peak_growth(long_unit) - peak_growth(unit), 2048) << "a unit of 200000 statements";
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
