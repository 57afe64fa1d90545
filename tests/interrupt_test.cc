// SIGINT, SIGTERM and SIGHUP, sent to a real run whose deck comes through a FIFO that the test
// keeps open: the run stops while it waits for the next card, keeps the units completed, writes
// the messages it holds and one line more, and exits with 128 + the signal's number.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// Two units, the first with a diagnostic, and the first card of a third.
const std::string kCompleted =
    "      X = 1\n      GOTO 10\n      END\n\n      SUBROUTINE S\n      Y = 2\n      END\n\n";
const std::string kBegun = "      Z = 3\n";

TEST(Interrupt, ARunStoppedWhileItWaitsForInputKeepsTheUnitsCompleted) {
  // What the run leaves when the deck ends where the signal comes: the same PUNLIST and work
  // files, the same messages but for the unit that the deck ends inside.
  TempDir ended;
  Command at_end = run_command(ended.str(), "", kCompleted + kBegun);
  ASSERT_EQ(at_end.status, 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    Fifo deck(dir.path() / "deck");
    Child run(dir.str(), {}, (dir.path() / "deck").string(), (dir.path() / "listing").string(),
              (dir.path() / "err").string());
    deck.open();
    deck.write(kCompleted + kBegun);
    ASSERT_TRUE(deck.wait_until_read(run.pid()));
    kill(run.pid(), signal);
    EXPECT_EQ(run.wait(), 128 + signal);
    EXPECT_EQ(read_file(dir.path() / "err"),
              "<stdin>:2: UNRECOGNIZABLE FORTRAN STATEMENT\n"
              "fort2pli: interrupted; PUNLIST holds the 2 units completed\n");
    for (const char* file : {"PUNLIST", "DECLIST", "PRGLIST"})
      EXPECT_EQ(read_file(dir.path() / file), read_file(ended.path() / file)) << file;
    // The listing holds what was read: all but the two empty lines and END OF INPUT.
    std::string end_of_input = "\n\nEND OF INPUT\n";
    ASSERT_GT(at_end.out.size(), end_of_input.size());
    EXPECT_EQ(read_file(dir.path() / "listing"),
              at_end.out.substr(0, at_end.out.size() - end_of_input.size()));
  }
}

TEST(Interrupt, ARunStoppedBeforeAnyUnitSaysSo) {
  TempDir dir;
  write_file(dir.path() / "PUNLIST", "earlier");
  Fifo deck(dir.path() / "deck");
  Child run(dir.str(), {"deck"}, "", "", (dir.path() / "err").string());
  deck.open();
  deck.write(kBegun);
  ASSERT_TRUE(deck.wait_until_read(run.pid()));
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.wait(), 128 + SIGTERM);
  EXPECT_EQ(read_file(dir.path() / "err"),
            "deck: no unit was completed; PUNLIST was not written (a PUNLIST of an earlier run "
            "is left as it was)\n"
            "fort2pli: interrupted; no unit was completed\n");
  EXPECT_EQ(read_file(dir.path() / "PUNLIST"), "earlier");
}

// In a batch the deck in progress is treated as a single run, the decks not begun are named,
// and the summary says that the batch was interrupted.
TEST(Interrupt, ABatchStopsTheDeckInProgressAndBeginsNoOther) {
  TempDir alone, ended;
  Command a = run_command(alone.str(), "", kCompleted);
  Command at_end = run_command(ended.str(), "", kCompleted + kBegun);
  TempDir dir;
  write_file(dir.path() / "a.f", kCompleted);
  write_file(dir.path() / "c.f", kCompleted);
  Fifo deck(dir.path() / "b.f");
  Child run(dir.str(), {"-j", "1", "-C", "out", "a.f", "b.f", "c.f"}, "", "",
            (dir.path() / "err").string());
  deck.open();  // a.f is done by now: the one worker takes b.f when a.f is translated
  deck.write(kCompleted + kBegun);
  ASSERT_TRUE(deck.wait_until_read(run.pid()));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.wait(), 128 + SIGINT);
  std::string err = read_file(dir.path() / "err").value_or("");
  const std::string expected =
      "a.f:2: UNRECOGNIZABLE FORTRAN STATEMENT\n"
      "b.f:2: UNRECOGNIZABLE FORTRAN STATEMENT\n"
      "fort2pli: interrupted; out/b/PUNLIST holds the 2 units completed\n"
      "fort2pli: a.f: 2 units, 1 diagnostics\n"
      "fort2pli: b.f: 2 units, 1 diagnostics, interrupted\n"
      "fort2pli: c.f: not translated (interrupted)\n"
      "fort2pli: interrupted: 3 decks (1 not translated), 4 units, 17 cards, 2 diagnostics, ";
  EXPECT_EQ(err.substr(0, expected.size()), expected);
  for (const char* file : {"PUNLIST", "DECLIST", "PRGLIST"}) {
    EXPECT_EQ(read_file(dir.path() / "out" / "a" / file), read_file(alone.path() / file));
    EXPECT_EQ(read_file(dir.path() / "out" / "b" / file), read_file(ended.path() / file));
  }
  EXPECT_EQ(read_file(dir.path() / "out" / "a" / "LISTING"), a.out);
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "c"));
}

}  // namespace
}  // namespace fort2pli::testing
