// SIGINT, SIGTERM and SIGHUP, sent to a real run whose deck comes through a FIFO that the test
// keeps open: the run stops while it waits for the next card, keeps the units completed, writes
// the messages it holds and one line more, and exits with 128 + the signal's number. The same
// for a run that waits for a file's other end, or for a report page's reader that takes nothing.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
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

// Long enough for a run under the sanitizers to stop; a run that does not is ended by the test.
constexpr std::chrono::seconds kStopsWithin{20};

// A run that waits to open its deck (a FIFO without a writer) or its page (a FIFO without a
// reader) is stopped there, having translated nothing, and an earlier PUNLIST is left as it was;
// an interrupted batch does not wait for the reader of its index.
TEST(Interrupt, ARunWaitingToOpenAFileStops) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"waiting.f"}, "fort2pli: interrupted; no unit was completed\n"},
      {{"--html=waiting.f", "deck.f"}, "fort2pli: interrupted; no unit was completed\n"},
      {{"-j", "1", "-C", "out", "--html", "waiting.f", "deck.f"},
       "fort2pli: interrupted; no unit was completed\n"
       "fort2pli: out/index.html: not written: the run was interrupted before it was opened\n"
       "fort2pli: waiting.f: 0 units, 0 diagnostics, interrupted\n"
       "fort2pli: deck.f: not translated (interrupted)\n"
       "fort2pli: interrupted: 2 decks (1 not translated), 0 units, 0 cards, 0 diagnostics, "},
  };
  // A signal that comes before the wait has begun stops the run as well: it is looked for first.
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(args.front());
    TempDir dir;
    write_file(dir.path() / "deck.f", kCompleted);
    write_file(dir.path() / "PUNLIST", "earlier");
    Fifo waiting(dir.path() / "waiting.f");  // never opened by the test
    fs::create_directory(dir.path() / "out");
    Fifo index(dir.path() / "out" / "index.html");  // nor this
    Child run(dir.str(), args, "", "", (dir.path() / "err").string());
    ASSERT_TRUE(wait_until_asleep(run.pid()));
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait_for(kStopsWithin), 128 + SIGTERM);
    EXPECT_EQ(read_file(dir.path() / "err").value_or("").substr(0, err.size()), err);
    EXPECT_EQ(read_file(dir.path() / "PUNLIST"), "earlier");
  }
}

// The page goes to a FIFO whose reader takes a megabyte and then no more: the page's writer
// waits, and so does the translation, with the page's thread (many cores) or in its own write
// (one core). One signal stops the run all the same: the page is cut short, and PUNLIST holds
// the units completed, whole.
TEST(Interrupt, OneSignalStopsARunWhosePageReaderTakesNoMore) {
  std::optional<int> core = core_for_taskset();
  for (bool one_core : {false, true}) {
    if (one_core && !core) continue;
    SCOPED_TRACE(one_core ? "one core" : "many cores");
    TempDir dir;
    write_file(dir.path() / "deck.f", subroutines(30000));
    Fifo page(dir.path() / "page.html");
    std::vector<std::string> args{"--html=page.html", "deck.f"};
    if (one_core) args.insert(args.begin(), {"-c", std::to_string(*core), binary()});
    Child run(dir.str(), args, "", (dir.path() / "listing").string(),
              (dir.path() / "err").string(), one_core ? "taskset" : "");
    int reader = ::open((dir.path() / "page.html").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char buffer[1 << 16];
    for (std::size_t taken = 0; taken < (1u << 20);) {
      ssize_t n = ::read(reader, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      taken += static_cast<std::size_t>(n);
    }
    ASSERT_TRUE(wait_until_asleep(run.pid()));
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait_for(kStopsWithin), 128 + SIGTERM);
    ::close(reader);
    std::string err = read_file(dir.path() / "err").value_or("");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        err, m,
        std::regex("fort2pli: page.html: cut short: the run was interrupted while the page's "
                   "reader took no more\n"
                   "fort2pli: interrupted; PUNLIST holds the ([0-9]+) units completed\n")))
        << err;
    TempDir whole;
    ASSERT_EQ(run_command(whole.str(), "", subroutines(std::stoi(m[1]))).status, 0);
    EXPECT_TRUE(read_file(dir.path() / "PUNLIST") == read_file(whole.path() / "PUNLIST"));
  }
}

// PUNLIST is a FIFO: without a reader its open waits, with a reader that takes a little and
// then no more its write waits. One signal stops the run all the same, with its exit status.
TEST(Interrupt, OneSignalStopsARunWhosePunlistWaits) {
  for (bool with_reader : {false, true}) {
    SCOPED_TRACE(with_reader ? "a reader that takes no more" : "no reader");
    TempDir dir;
    write_file(dir.path() / "deck.f", subroutines(30000));
    Fifo punlist(dir.path() / "PUNLIST");
    Child run(dir.str(), {"deck.f"}, "", (dir.path() / "listing").string(),
              (dir.path() / "err").string());
    int reader = -1;
    if (with_reader) {
      reader = ::open((dir.path() / "PUNLIST").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      char buffer[1 << 12];
      ASSERT_GT(::read(reader, buffer, sizeof buffer), 0);
    }
    ASSERT_TRUE(wait_until_asleep(run.pid()));
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait_for(kStopsWithin), 128 + SIGTERM);
    if (reader >= 0) ::close(reader);
    EXPECT_NE(read_file(dir.path() / "err").value_or("").find("fort2pli: interrupted"),
              std::string::npos);
  }
}

// A page is a page also when the run was stopped: it takes the place of the earlier one, whole.
TEST(Interrupt, AStoppedRunsPageReplacesTheEarlierOne) {
  TempDir dir;
  write_file(dir.path() / "report.html", "earlier");
  Fifo deck(dir.path() / "deck");
  Child run(dir.str(), {"--html", "deck"}, "", "", "");
  deck.open();
  deck.write(kCompleted + kBegun);
  ASSERT_TRUE(deck.wait_until_read(run.pid()));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.wait_for(kStopsWithin), 128 + SIGINT);
  std::string page = read_file(dir.path() / "report.html").value_or("");
  EXPECT_NE(page.find("Unit 2: S"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  EXPECT_EQ(names_in(dir.path()), "DECLIST PRGLIST PUNLIST deck report.html ");
}

}  // namespace
}  // namespace fort2pli::testing
