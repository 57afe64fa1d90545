// Batch translation: every deck of a batch gets, in its own folder, exactly what its own single
// run writes, whatever the number of decks translated at a time; faults stay with their deck.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch/batch.h"
#include "app/run/dirlock.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"DECLIST", "PRGLIST", "PUNLIST"};

// A deck of `units` subroutines with loops, I/O and a diagnostic every seventh unit: long enough
// to fill several listing and PUNLIST pages.
std::string generated_deck(int units) {
  std::string deck;
  for (int u = 1; u <= units; ++u) {
    deck += "      SUBROUTINE S" + std::to_string(u) + "(A, N)\n";
    deck += "      DIMENSION A(N)\n";
    deck += "      DO 10 I = 1, N\n";
    deck += "      A(I) = A(I)*" + std::to_string(u) + ".5 + SQRT(FLOAT(I))\n";
    deck += "   10 CONTINUE\n";
    if (u % 7 == 0) deck += "      EQUIVALENCE (A(1), B)\n";
    deck += "      WRITE (6,20) (A(I), I=1,N)\n";
    deck += "   20 FORMAT (5E14.6)\n";
    deck += "      RETURN\n      END\n\n";
  }
  return deck;
}

// Decks of every kind: the examples, golden decks, and generated ones, among them an empty deck,
// one whose END card is its last line and one that loses a card after an END.
std::vector<std::pair<std::string, std::string>> varied_decks() {
  std::vector<std::pair<std::string, std::string>> decks;
  for (const char* name : {"sum_of_squares", "statistics", "matrix_library", "polynomial"})
    decks.emplace_back(name, read_file(source_dir() + "/examples/" + name + ".f").value());
  for (const char* golden : {"driver/listing_page_break_on_empty_line", "control/goto_diagnostics",
                             "driver/end_card_with_continuation"})
    decks.emplace_back(fs::path(golden).filename().string(),
                       read_file(source_dir() + "/tests/decks/" + golden + ".deck").value());
  decks.emplace_back("big", generated_deck(60));
  decks.emplace_back("empty", "");
  decks.emplace_back("end_is_last", "      X = 1\n      GOTO 5\n      END");
  decks.emplace_back("card_after_end", "      STOP\n      END\n      LOST = 1\n      END\n\n");
  decks.emplace_back("long_lines",
                     "      X = 1" + std::string(90, ' ') + "SEQ\r\n      END\r\n\r\n");
  decks.emplace_back("small", generated_deck(2));
  return decks;
}

std::string without_summary(const std::string& err) {
  std::string kept;
  for (std::string_view line : lines_of(err))
    if (!line.starts_with("fort2pli: ") || line.find(" units translated, ") == line.npos) {
      kept += line;
      kept += '\n';
    }
  return kept;
}

// "S.SS seconds\n" with any number of digits before the point.
bool is_seconds(const std::string& text) {
  std::size_t point = text.find('.');
  auto digits = [&](std::size_t from, std::size_t to) {
    return from < to && std::all_of(text.begin() + static_cast<long>(from),
                                     text.begin() + static_cast<long>(to), ::isdigit);
  };
  return point != std::string::npos && digits(0, point) && digits(point + 1, point + 3) &&
         text.substr(point + 3) == " seconds\n";
}

TEST(Batch, EveryDeckGetsTheFilesOfItsOwnSingleRun) {
  TempDir input;
  auto decks = varied_decks();
  std::string args, expected_err, deck_lines;
  long units = 0, cards = 0, diagnostics = 0;
  struct Single {
    Command command;
    std::unique_ptr<TempDir> dir;
  };
  std::vector<Single> singles;
  for (const auto& [name, text] : decks) {
    fs::path deck = input.path() / (name + ".f");
    write_file(deck, text);
    args += " '" + deck.string() + "'";
    auto dir = std::make_unique<TempDir>();
    Command single = run_command(dir->str(), "'" + deck.string() + "'", "");
    ASSERT_EQ(single.status, 0) << name << single.err;
    expected_err += without_summary(single.err);
    Result r = translate(text);
    units += r.stats.units;
    cards += r.stats.cards;
    diagnostics += r.stats.diagnostics;
    if (r.stats.diagnostics > 0)
      deck_lines += "fort2pli: " + deck.string() + ": " + std::to_string(r.stats.units) +
                    " units, " + std::to_string(r.stats.diagnostics) + " diagnostics\n";
    singles.push_back({single, std::move(dir)});
  }
  ASSERT_GE(decks.size(), 12u);
  expected_err += deck_lines;
  std::string summary = "fort2pli: " + std::to_string(decks.size()) + " decks, " +
                        std::to_string(units) + " units, " + std::to_string(cards) + " cards, " +
                        std::to_string(diagnostics) + " diagnostics, ";

  for (const char* jobs : {"-j 1", "-j 8"}) {
    SCOPED_TRACE(jobs);
    TempDir out;
    Command batch = run_command(out.str(), std::string(jobs) + " -C results" + args, "");
    EXPECT_EQ(batch.status, 0) << batch.err;
    // Each deck's messages together and in command-line order, the decks with diagnostics, the
    // summary; no progress line, as standard error is not a terminal.
    ASSERT_EQ(batch.err.substr(0, expected_err.size()), expected_err);
    std::string last = batch.err.substr(expected_err.size());
    EXPECT_EQ(last.substr(0, summary.size()), summary);
    EXPECT_TRUE(is_seconds(last.substr(std::min(summary.size(), last.size())))) << last;
    for (std::size_t i = 0; i < decks.size(); ++i) {
      const std::string& name = decks[i].first;
      fs::path folder = out.path() / "results" / name;
      EXPECT_EQ(read_file(folder / "LISTING"), singles[i].command.out) << name;
      for (const char* file : kFiles)
        EXPECT_EQ(read_file(folder / file), read_file(singles[i].dir->path() / file))
            << name << " " << file;
    }
  }
}

// A deck that cannot be read, whose folder cannot be made, is in use by another run, or whose
// files cannot be written is reported and skipped; the other decks are translated all the same,
// and the exit status is 1.
TEST(Batch, AFaultyDeckIsSkippedAndTheOthersAreTranslated) {
  TempDir dir;
  std::string deck = program({"STOP"});
  for (const char* name : {"good1.f", "blocked.f", "busy.f", "unwritable.f", "good2.f"})
    write_file(dir.path() / name, deck);
  fs::create_directory(dir.path() / "out");
  write_file(dir.path() / "out" / "blocked", "a file where the folder would go");
  fs::create_directories(dir.path() / "out" / "unwritable" / "PUNLIST");
  fs::create_directories(dir.path() / "out" / "busy");
  DirLock busy((dir.path() / "out" / "busy").string());
  Command c = run_command(
      dir.str(), "-j 2 -C out good1.f missing.f blocked.f busy.f unwritable.f good2.f", "");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(names_in(dir.path() / "out"), "blocked busy good1 good2 unwritable ");
  EXPECT_TRUE(fs::is_empty(dir.path() / "out" / "busy"));
  for (const char* good : {"good1", "good2"})
    EXPECT_EQ(read_file(dir.path() / "out" / good / "PUNLIST"), punlist_of(deck)) << good;
  const char* expected =
      "fort2pli: missing.f: No such file or directory\n"
      "fort2pli: out/blocked: Not a directory\n"
      "fort2pli: another run is using out/busy; each run needs a working directory of its own\n"
      "fort2pli: out/unwritable/PUNLIST: Is a directory\n"
      "fort2pli: missing.f: 0 units, 0 diagnostics, fault: missing.f: No such file or directory\n"
      "fort2pli: blocked.f: 0 units, 0 diagnostics, fault: out/blocked: Not a directory\n"
      "fort2pli: busy.f: 0 units, 0 diagnostics, fault: another run is using out/busy; each run "
      "needs a working directory of its own\n"
      "fort2pli: unwritable.f: 0 units, 0 diagnostics, fault: out/unwritable/PUNLIST: Is a "
      "directory\n"
      "fort2pli: 6 decks, 2 units, ";
  EXPECT_EQ(c.err.substr(0, std::string(expected).size()), expected);
}

// A deck that is a file its own run or another deck's run would write, or whose folder holds
// two outputs that are one file, is reported and skipped as a single run would refuse it; no
// deck is changed, and the others are translated.
TEST(Batch, ADeckWhoseFilesAreOneIsSkippedAndNoDeckIsWritten) {
  TempDir dir;
  std::string deck = program({"STOP"});
  for (const char* name : {"a.f", "b.f", "c.f", "good.f"}) write_file(dir.path() / name, deck);
  fs::create_directories(dir.path() / "out" / "a");
  fs::create_hard_link(dir.path() / "a.f", dir.path() / "out" / "a" / "DECLIST");
  fs::create_directories(dir.path() / "out" / "b");
  fs::create_symlink("PUNLIST", dir.path() / "out" / "b" / "PRGLIST");
  fs::create_directories(dir.path() / "out" / "c");
  write_file(dir.path() / "out" / "c" / "LISTING", deck);  // given as a deck as well
  Command c = run_command(dir.str(), "-j 1 -C out a.f b.f c.f out/c/LISTING good.f", "");
  EXPECT_EQ(c.status, 1);
  const char* expected =
      "fort2pli: the deck a.f is the file out/a/DECLIST that the run writes; translating it "
      "would destroy it\n"
      "fort2pli: out/b/PRGLIST and out/b/PUNLIST are one file: the run would write both into "
      "it, each overwriting the other\n"
      "fort2pli: the deck out/c/LISTING of the batch is the file out/c/LISTING that the run "
      "writes; writing it would destroy that deck\n"
      "fort2pli: a.f: 0 units, 0 diagnostics, fault: the deck a.f is the file out/a/DECLIST";
  EXPECT_EQ(c.err.substr(0, std::string(expected).size()), expected);
  EXPECT_EQ(read_file(dir.path() / "a.f"), deck);
  EXPECT_EQ(read_file(dir.path() / "out" / "c" / "LISTING"), deck);
  EXPECT_EQ(describe_dir(dir.path() / "out" / "b"), "PRGLIST -> PUNLIST; ");
  for (const char* good : {"good", "LISTING"})
    EXPECT_EQ(read_file(dir.path() / "out" / good / "PUNLIST"), punlist_of(deck)) << good;
}

// With --html, the deck's page and the batch's index are files of the run like the others.
TEST(Batch, TheReportPagesAreWrittenOverNoDeck) {
  TempDir dir;
  std::string deck = program({"STOP"});
  fs::create_directories(dir.path() / "out" / "a");
  write_file(dir.path() / "a.f", deck);
  fs::create_symlink("../../a.f", dir.path() / "out" / "a" / "report.html");
  write_file(dir.path() / "out" / "index.html", deck);  // given as a deck as well
  Command c = run_command(dir.str(), "--html -j 1 -C out a.f out/index.html", "");
  EXPECT_EQ(c.status, 1);
  const char* expected =
      "fort2pli: the deck a.f is the file out/a/report.html that the run writes; translating it "
      "would destroy it\n"
      "fort2pli: the deck out/index.html of the batch is the file out/index.html that the run "
      "writes; writing it would destroy that deck\n";
  EXPECT_EQ(c.err.substr(0, std::string(expected).size()), expected);
  EXPECT_EQ(read_file(dir.path() / "a.f"), deck);
  EXPECT_EQ(read_file(dir.path() / "out" / "index.html"), deck);
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "index" / "report.html")) << "the other deck's";
}

// A deck's fault line and the summary count the units whose text reached PUNLIST, not those
// that were assembled: on a full disk, none.
TEST(Batch, OnlyUnitsThatReachedPunlistAreCounted) {
  TempDir dir;
  write_file(dir.path() / "x.f", generated_deck(6));
  fs::create_directories(dir.path() / "out" / "x");
  fs::create_symlink("/dev/full", dir.path() / "out" / "x" / "PUNLIST");
  Command c = run_command(dir.str(), "-j 1 -C out x.f", "");
  EXPECT_EQ(c.status, 1);
  const char* expected =
      "fort2pli: out/x/PUNLIST: No space left on device\n"
      "fort2pli: x.f: 0 units, 0 diagnostics, fault: out/x/PUNLIST: No space left on device\n"
      "fort2pli: 1 decks, 0 units, ";
  EXPECT_EQ(c.err.substr(0, std::string(expected).size()), expected);
}

// Each deck tells, among its own messages, of a unit the deck ends inside and of a PUNLIST an
// earlier run left in its folder.
TEST(Batch, EachDeckTellsOfItsLostUnitAndOfAnEarlierPunlist) {
  TempDir dir;
  write_file(dir.path() / "cut.f", "      X = 1\n      END\n\n      Y = 2\n");
  write_file(dir.path() / "none.f", "      Y = 2\n");
  fs::create_directories(dir.path() / "out" / "none");
  write_file(dir.path() / "out" / "none" / "PUNLIST", "earlier");
  Command c = run_command(dir.str(), "-C out cut.f none.f", "");
  EXPECT_EQ(c.status, 0);
  const char* expected =
      "cut.f:4: input ends inside the unit begun at line 4 (no END card); the unit is not "
      "written to PUNLIST\n"
      "none.f:1: input ends inside the unit begun at line 1 (no END card); the unit is not "
      "written to PUNLIST\n"
      "none.f: no unit was completed; PUNLIST was not written (a PUNLIST of an earlier run is "
      "left as it was)\n"
      "fort2pli: 2 decks, 1 units, ";
  EXPECT_EQ(c.err.substr(0, std::string(expected).size()), expected);
  EXPECT_EQ(read_file(dir.path() / "out" / "none" / "PUNLIST"), "earlier");
}

// A deck's messages wait for their turn on disk, not in memory: a deck of a million blank
// cards, each reported, takes no more memory in a batch than a small deck.
TEST(Batch, ADecksMessagesWaitOnDiskNotInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory hides the batch's; measured without them";
#else
  if (status_kilobytes("VmHWM") < 0) GTEST_SKIP() << "no /proc/self/status here";
  TempDir dir;
  const long cards = 1'000'000;
  write_file(dir.path() / "blank.f", std::string(cards, '\n'));
  write_file(dir.path() / "small.f", "\n\n");
  fs::path err_path = dir.path() / "err";
  auto batch_growth = [&](const char* deck) {
    int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    BatchRequest request;
    request.dir = (dir.path() / "out").string();
    request.decks = {(dir.path() / deck).string()};
    long before = status_kilobytes("VmRSS");
    write_file("/proc/self/clear_refs", "5");  // the peak starts again from what is resident
    {
      Output err(fd, "standard error");
      EXPECT_EQ(run_batch(request, err), 0);
    }
    close(fd);
    return status_kilobytes("VmHWM") - before;
  };
  batch_growth("small.f");  // what the first batch touches stays for the later ones
  long small = batch_growth("small.f");
  EXPECT_LT(batch_growth("blank.f") - small, 4096) << "kilobytes for 45 MB of messages";
  std::ifstream in(err_path);
  std::string line, prefix = (dir.path() / "blank.f").string() + ":";
  long n = 0;
  bool in_order = true;
  while (std::getline(in, line) && line.rfind(prefix, 0) == 0)
    in_order = in_order &&
               line == prefix + std::to_string(++n) + ": UNRECOGNIZABLE FORTRAN STATEMENT";
  EXPECT_TRUE(in_order) << "at message " << n;
  EXPECT_EQ(n, cards - 1) << "the last card's statement is cut off by the end of the input";
  EXPECT_EQ(line.rfind("fort2pli: " + prefix + " 0 units, ", 0), 0u) << line;
#endif
}

TEST(Batch, ADirectoryThatCannotBeMadeStopsTheBatchBeforeAnyDeck) {
  TempDir dir;
  write_file(dir.path() / "a.f", program({"STOP"}));
  write_file(dir.path() / "file", "");
  Command c = run_command(dir.str(), "-C file/results a.f a.f", "");
  // Two decks named alike are refused first; with distinct names the directory fails.
  EXPECT_EQ(c.status, 2);
  fs::copy_file(dir.path() / "a.f", dir.path() / "b.f");
  c = run_command(dir.str(), "-C file/results a.f b.f", "");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "fort2pli: file/results: Not a directory\n");
  EXPECT_EQ(names_in(dir.path()), "a.f b.f file ");
}

// Decks that would share a folder (or have no name to give one, or one the index page takes)
// are refused before anything is written: exit status 2, and not even the -C directory is made.
TEST(Batch, DecksThatWouldShareAFolderAreRefused) {
  TempDir dir;
  fs::create_directories(dir.path() / "x");
  fs::create_directories(dir.path() / "y");
  for (const char* deck : {"x/a.f", "y/a.f", "y/a.deck", "b.f"})
    write_file(dir.path() / deck, program({"STOP"}));
  const std::pair<const char*, const char*> cases[] = {
      {"-C out x/a.f b.f y/a.f", "fort2pli: 'x/a.f' and 'y/a.f' would both write to 'out/a'\n"},
      {"-C out -j 1 x/a.f x/a.f", "fort2pli: 'x/a.f' and 'x/a.f' would both write to 'out/a'\n"},
      {"x/a.f y/a.deck", "fort2pli: 'x/a.f' and 'y/a.deck' would both write to 'a'\n"},
      {"-C out b.f x/", "fort2pli: 'x/' gives no folder name for its files\n"},
      {"-C out b.f ..", "fort2pli: '..' gives no folder name for its files\n"},
      // With --html, DIR/index.html is the index page's.
      {"-C out --html b.f x/index.html.f",
       "fort2pli: 'x/index.html.f' would write to 'out/index.html', where the batch's index "
       "page goes\n"},
  };
  for (const auto& [args, message] : cases) {
    Command c = run_command(dir.str(), args, "");
    EXPECT_EQ(c.status, 2) << args;
    EXPECT_EQ(c.err, message);
    EXPECT_EQ(names_in(dir.path()), "b.f x y ") << args;
  }
}

TEST(Batch, FolderNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"deck.f", "deck"}, {"dir/deck.f", "deck"}, {"a.b.deck", "a.b"}, {"plain", "plain"},
      {"/abs/x.", "x"},   {"dir/", ""},           {".", ""},           {"..", ""},
      {"..f", "..f"},     {"dir/...deck", "...deck"}, {".hidden", ".hidden"},
  };
  for (const auto& [deck, name] : cases) EXPECT_EQ(deck_folder_name(deck), name) << deck;
}

// On a terminal the batch keeps one progress line, rewritten in place and wiped at the end.
TEST(Batch, AProgressLineOnlyOnATerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  std::string slave_name = ptsname(master);
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);  // keeps the output readable
  ASSERT_GE(slave, 0);
  TempDir dir;
  write_file(dir.path() / "a.f", program({"STOP"}));
  write_file(dir.path() / "b.f", program({"GOTO 1"}));
  ASSERT_EQ(shell_status(dir.str(), "'" + binary() + "' a.f b.f 2>'" + slave_name +
                                        "' </dev/null >/dev/null"),
            0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string seen;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
    seen.append(buf, static_cast<std::size_t>(n));
  close(slave);
  close(master);
  std::size_t shown = seen.find("\rfort2pli: ");
  ASSERT_NE(shown, std::string::npos) << seen;
  std::string line = seen.substr(shown + 1, seen.find_first_of("\r\n", shown + 1) - shown - 1);
  EXPECT_TRUE(line.find("/2 decks, ") != std::string::npos &&
              line.size() > 8 && line.substr(line.size() - 8) == " cards/s")
      << line;
  // Wiped before the report: blanks over the progress line, then the report at its start.
  std::size_t report = seen.find("\rfort2pli: b.f: 1 units");
  ASSERT_NE(report, std::string::npos) << seen;
  std::size_t wipe = seen.find_last_not_of(' ', report - 1);
  EXPECT_TRUE(wipe < report - 1 && seen[wipe] == '\r') << seen;
  EXPECT_NE(seen.find("fort2pli: 2 decks, 2 units"), std::string::npos);
}

// The cards per second count every card read so far, not only those of the decks done: while
// the first deck is still read, the line shows a rate above 0.
TEST(Batch, TheProgressLineCountsCardsAsTheyAreRead) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  std::string slave_name = ptsname(master);
  int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);  // keeps the output readable
  ASSERT_GE(slave, 0);
  TempDir dir;
  write_file(dir.path() / "b.f", program({"STOP"}));
  Fifo first(dir.path() / "a.f");
  Child batch(dir.str(), {"-j", "1", "a.f", "b.f"}, "", "", slave_name);
  first.open();
  std::string cards;
  for (int i = 0; i < 1000; ++i) cards += "      X = 1\n";
  first.write(cards);  // a unit that goes on: the deck is not done
  ASSERT_TRUE(first.wait_until_read(batch.pid()));
  // Progress lines until one shows a rate above 0; a run that never shows one is ended by
  // the guard after 50 lines (five seconds of them).
  std::string seen, rate;
  int lines = 0;
  while (rate.empty() && lines < 50) {
    pollfd ready{master, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10'000), 1) << "no progress line: " << seen;
    char buf[512];
    ssize_t n = read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    seen.append(buf, static_cast<std::size_t>(n));
    for (std::size_t at; (at = seen.find("\rfort2pli: 0/2 decks, ")) != std::string::npos;) {
      std::size_t end = seen.find(" cards/s", at);
      if (end == std::string::npos) break;
      ++lines;
      std::string shown = seen.substr(at + 22, end - at - 22);
      if (shown != "0") rate = shown;
      seen.erase(0, end);
    }
  }
  EXPECT_FALSE(rate.empty()) << "only 0 cards/s in " << lines << " lines";
  first.close();
  EXPECT_EQ(batch.wait(), 0);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace fort2pli::testing
