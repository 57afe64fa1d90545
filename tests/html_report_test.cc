// The --html option: the translation report beside the usual outputs, which stay byte for byte
// what a run without it writes; in a batch a page for every deck and an index.
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "app/cli/cli.h"
#include "app/report/page_file.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

std::size_t count(const std::string& text, const std::string& pattern) {
  std::regex re(pattern);
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

const char* const kExamples[] = {"sum_of_squares", "statistics", "matrix_library", "polynomial"};

std::string example(const char* name) { return source_dir() + "/examples/" + name + ".f"; }

TEST(HtmlOption, ParsesWithOrWithoutAFile) {
  std::string error;
  auto plain = parse_command_line({"--html", "deck.f"}, error);
  ASSERT_TRUE(plain.has_value()) << error;
  EXPECT_TRUE(plain->html);
  EXPECT_EQ(plain->html_file, "");
  auto named = parse_command_line({"--html=out/page.html"}, error);
  ASSERT_TRUE(named.has_value()) << error;
  EXPECT_TRUE(named->html);
  EXPECT_EQ(named->html_file, "out/page.html");
  auto batch = parse_command_line({"--html", "a.f", "b.f"}, error);
  ASSERT_TRUE(batch.has_value()) << error;
  EXPECT_EQ(batch->action, CommandLine::Action::kBatch);
  EXPECT_TRUE(batch->html);
}

// Every example, with and without the report: the same listing, messages and files.
TEST(HtmlOption, LeavesTheUsualOutputsAsTheyAre) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    TempDir plain, with;
    Command a = run_command(plain.str(), "'" + example(name) + "'", "");
    Command b = run_command(with.str(), "--html '" + example(name) + "'", "");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, a.err);
    for (const char* file : {"PUNLIST", "DECLIST", "PRGLIST"})
      EXPECT_EQ(read_file(with.path() / file), read_file(plain.path() / file)) << file;
    EXPECT_FALSE(fs::exists(plain.path() / "report.html"));
    std::optional<std::string> page = read_file(with.path() / "report.html");
    ASSERT_TRUE(page.has_value());
    std::string deck = read_file(example(name)).value();
    EXPECT_EQ(count(*page, "<p\n(class=\"[^\"]*\" )?id="),
              static_cast<std::size_t>(std::count(deck.begin(), deck.end(), '\n')));
    EXPECT_NE(page->find("</html>"), std::string::npos);
  }
}

TEST(HtmlOption, ThePageGoesBesidePunlistOrWhereItIsNamed) {
  TempDir dir;
  fs::create_directory(dir.path() / "out");
  Command c = run_command(dir.str(), "-C out --html -", "      X = 1\n      END\n\n");
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "report.html"));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "PUNLIST"));
  c = run_command(dir.str(), "-C out --html=page.html -", "      X = 1\n      END\n\n");
  EXPECT_EQ(c.status, 0) << c.err;
  std::optional<std::string> page = read_file(dir.path() / "page.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->find("<title>&lt;stdin&gt;: translation report</title>"), std::string::npos);
}

// A page that cannot be written is a fault (exit status 1, one message naming it) and nothing
// more: the translation goes on to its end, and the listing, PUNLIST and the work files are
// those of a run without the page, whether the page fails when it is opened or at its first
// write, while the translation is in its first units (the page grows to 1.4 MB), written by a
// thread of its own or by the translation (on one core).
TEST(HtmlOption, APageThatCannotBeWrittenIsAFaultAndNothingMore) {
  const std::string deck = subroutines(3000);
  TempDir plain;
  write_file(plain.path() / "deck.f", deck);
  ASSERT_EQ(run_command(plain.str(), "deck.f", "", (plain.path() / "listing").string()).status, 0);
  const std::pair<const char*, const char*> cases[] = {
      {"--html=/dev/full", "fort2pli: /dev/full: No space left on device\n"},
      {"--html=missing/page.html", "fort2pli: missing/page.html: No such file or directory\n"},
  };
  std::optional<int> core = core_for_taskset();
  for (bool one_core : {false, true}) {
    if (one_core && !core) continue;
    for (const auto& [option, message] : cases) {
      SCOPED_TRACE(std::string(option) + (one_core ? ", one core" : ""));
      TempDir dir;
      write_file(dir.path() / "deck.f", deck);
      write_file(dir.path() / "PUNLIST", "OLD");
      std::string pinned = one_core ? "taskset -c " + std::to_string(*core) + " " : "";
      Command c = run_script(dir.str(), pinned + "\"$FORT2PLI\" " + option + " deck.f > listing");
      EXPECT_EQ(c.status, 1);
      EXPECT_EQ(c.err, message);
      for (const char* file : {"listing", "PUNLIST", "DECLIST", "PRGLIST"})
        EXPECT_TRUE(read_file(dir.path() / file) == read_file(plain.path() / file)) << file;
    }
  }
  TempDir dir;
  fs::create_directory(dir.path() / "report.html");  // where the page should go
  Command c = run_command(dir.str(), "--html -", "      END\n\n");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "fort2pli: report.html: Is a directory\n");
}

// A deck's page that fails in a batch is that deck's fault: its other files are whole, and the
// other decks and the index are written.
TEST(HtmlOption, APageThatFailsInABatchIsItsDecksFault) {
  TempDir plain, dir;
  for (const TempDir* d : {&plain, &dir}) {
    write_file(d->path() / "a.f", subroutines(3000));
    write_file(d->path() / "b.f", subroutines(2));
  }
  ASSERT_EQ(run_command(plain.str(), "-C out a.f b.f", "").status, 0);
  fs::create_directories(dir.path() / "out" / "a");
  fs::create_symlink("/dev/full", dir.path() / "out" / "a" / "report.html");
  Command c = run_command(dir.str(), "-C out --html a.f b.f", "");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err.substr(0, c.err.find("fort2pli: 2 decks")),
            "fort2pli: out/a/report.html: No space left on device\n"
            "fort2pli: a.f: 3000 units, 0 diagnostics, fault: out/a/report.html: No space left "
            "on device\n");
  for (const char* file : {"LISTING", "PUNLIST", "DECLIST", "PRGLIST"})
    EXPECT_TRUE(read_file(dir.path() / "out" / "a" / file) ==
                read_file(plain.path() / "out" / "a" / file))
        << file;
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "b" / "report.html"));
  EXPECT_NE(read_file(dir.path() / "out" / "index.html").value_or("").find("No space left"),
            std::string::npos);
}

// A page of the user's is replaced only by a whole page: a run that fails (PUNLIST on a full
// disk) or cannot translate at all (no stack for it) leaves the earlier page as it was, and no
// file of its own.
TEST(HtmlOption, AnEarlierPageStaysUnlessANewOneIsWhole) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"full disk", "ln -s /dev/full PUNLIST; \"$FORT2PLI\" --html deck.f > listing"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      // (the sanitizers need more address space than the limit leaves)
      {"no stack", "ulimit -v 50000; ulimit -s 256; \"$FORT2PLI\" --html deck.f > listing"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.path() / "deck.f", subroutines(3000));
    write_file(dir.path() / "report.html", "earlier");
    std::string before = names_in(dir.path());
    EXPECT_EQ(run_script(dir.str(), c.script).status, 1);
    EXPECT_EQ(read_file(dir.path() / "report.html"), "earlier");
    std::string after = names_in(dir.path());
    for (const char* made : {"DECLIST ", "PRGLIST ", "PUNLIST ", "listing "})
      if (std::size_t at = after.find(made); at != std::string::npos) after.erase(at, strlen(made));
    EXPECT_EQ(after, before);
  }
}

// Two runs that write one page at once each leave a whole page: the page of the run that ends
// last, not the one's bytes inside the other's (or a hole of NUL bytes where one was cut).
TEST(HtmlOption, TwoRunsWritingOnePageLeaveAWholePage) {
  const std::string long_deck = subroutines(3000), short_deck = subroutines(2);
  TempDir dir;
  for (const char* folder : {"long", "short", "alone"}) fs::create_directory(dir.path() / folder);
  write_file(dir.path() / "alone" / "deck", long_deck);
  ASSERT_EQ(run_command((dir.path() / "alone").string(), "--html deck", "").status, 0);
  std::optional<std::string> whole = read_file(dir.path() / "alone" / "report.html");
  ASSERT_TRUE(whole.has_value());
  // The long run has written a good part of its page when the short one begins and ends.
  Fifo deck(dir.path() / "long" / "deck");
  Child run((dir.path() / "long").string(), {"--html=../page.html", "deck"}, "", "", "");
  deck.open();
  deck.write(long_deck.substr(0, long_deck.size() / 2));
  ASSERT_TRUE(deck.wait_until_read(run.pid()));
  write_file(dir.path() / "short" / "deck", short_deck);
  EXPECT_EQ(run_command((dir.path() / "short").string(), "--html=../page.html deck", "").status, 0);
  deck.write(long_deck.substr(long_deck.size() / 2));
  deck.close();
  EXPECT_EQ(run.wait(), 0);
  std::optional<std::string> page = read_file(dir.path() / "page.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->find('\0'), std::string::npos);
  EXPECT_TRUE(page == whole);
}

// With more than one core the page is written by a thread of its own, on one core by the
// translation itself: the same page either way, for a deck of many units and some large ones.
TEST(HtmlOption, ThePageIsTheSameOnOneCoreAsOnMany) {
  if (shell_status(".", "taskset -pc $$ >/dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset";
  std::string deck;
  for (int unit = 0; unit < 300; ++unit) {
    deck += "      SUBROUTINE S" + std::to_string(unit) + "(A)\n      COMMON /C/ X\n";
    for (int card = 0; card < (unit % 50 == 0 ? 3000 : 20); ++card)
      deck += "      A = A + " + std::to_string(card) + " * X\n";
    deck += "      END\n";
  }
  TempDir dir;
  write_file(dir.path() / "deck.f", deck);
  const std::string first_core = "$(taskset -pc $$ | sed -E 's/.*: ([0-9]+).*/\\1/')";
  ASSERT_EQ(run_script(dir.str(), "mkdir one many && cd many && \"$FORT2PLI\" --html ../deck.f > L")
                .status,
            0);
  ASSERT_EQ(run_script(dir.str(), "cd one && taskset -c " + first_core +
                                      " \"$FORT2PLI\" --html ../deck.f > L")
                .status,
            0);
  std::optional<std::string> many = read_file(dir.path() / "many" / "report.html");
  ASSERT_TRUE(many.has_value());
  EXPECT_GT(many->size(), 1000000u);
  EXPECT_TRUE(read_file(dir.path() / "one" / "report.html") == many);
}

TEST(HtmlOption, ABatchWritesAPageForEveryDeckAndAnIndex) {
  TempDir plain, with;
  std::string decks;
  for (const char* name : kExamples) decks += " '" + example(name) + "'";
  decks += " missing.f";
  Command a = run_command(plain.str(), "-C lib -j 2" + decks, "");
  Command b = run_command(with.str(), "-C lib -j 2 --html" + decks, "");
  EXPECT_EQ(a.status, 1);  // the missing deck
  EXPECT_EQ(b.status, 1);
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    for (const char* file : {"PUNLIST", "LISTING", "DECLIST", "PRGLIST"})
      EXPECT_EQ(read_file(with.path() / "lib" / name / file),
                read_file(plain.path() / "lib" / name / file))
          << file;
    EXPECT_TRUE(fs::exists(with.path() / "lib" / name / "report.html"));
  }
  EXPECT_FALSE(fs::exists(plain.path() / "lib" / "index.html"));
  std::optional<std::string> index = read_file(with.path() / "lib" / "index.html");
  ASSERT_TRUE(index.has_value());
  for (const char* name : kExamples)
    EXPECT_NE(index->find("<a href=\"" + std::string(name) + "/report.html\">"), std::string::npos)
        << name;
  EXPECT_NE(index->find("<td>missing</td>"), std::string::npos);
  EXPECT_NE(index->find("missing.f: No such file or directory"), std::string::npos);
}

TEST(HtmlOption, AnIndexThatCannotBeWrittenIsAFault) {
  TempDir dir;
  fs::create_directories(dir.path() / "lib" / "index.html");
  Command c = run_command(dir.str(), "-C lib -j 1 --html '" + example("polynomial") + "'", "");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("fort2pli: lib/index.html: Is a directory\n"), std::string::npos) << c.err;
  EXPECT_TRUE(fs::exists(dir.path() / "lib" / "polynomial" / "report.html"));
}

// How far the peak resident memory of this process rises while `deck` (in memory already) is
// translated with its page, the listing going to /dev/null, in kilobytes.
long growth_with_page(const std::string& deck) {
  TempDir dir;
  RunSettings settings;
  settings.dir = dir.str();
  settings.page = (dir.path() / "report.html").string();
  return peak_growth_while([&] {
    Output listing("/dev/null"), messages("/dev/null");
    run_translator(DeckInput::in_memory(deck), settings, listing, messages);
  });
}

// A unit's cards, diagnostics and PL/I lines reach the page without being held: a unit ten
// times as long, or ten times as many blank cards (each a diagnostic), takes no more memory.
TEST(HtmlOption, MemoryStaysFlatInTheLengthOfAUnit) {
  if (std::string why = why_peak_memory_is_not_measured(); !why.empty()) GTEST_SKIP() << why;
  auto unit = [](long statements) {
    std::string deck;
    for (long i = 0; i < statements; ++i) deck += "      X = A + B*C\n      IF (X .GT. 1.0) Y = X\n";
    return deck + "      END\n\n";
  };
  std::string short_unit = unit(10'000), long_unit = unit(100'000);
  std::string blanks(20'000, '\n'), more_blanks(200'000, '\n');
  // What the first runs touch stays with the allocator for the later ones: measured after.
  for (const std::string* deck : {&short_unit, &long_unit, &blanks, &more_blanks})
    growth_with_page(*deck);
  // The bound leaves room for the batches that wait for a page thread slowed by a loaded
  // machine (8 of about 64 KiB) and their allocator's slack; a unit held whole takes 25 MB.
  EXPECT_LT(growth_with_page(long_unit) - growth_with_page(short_unit), 6144)
      << "a unit of 200000 statements";
  EXPECT_LT(growth_with_page(more_blanks) - growth_with_page(blanks), 6144)
      << "200000 blank cards";
}

// With --f77 a WRITE before its FORMAT is written again at the unit's end, paired with the
// FORMAT's text; a long unit's map is handed over in parts, but not past a WRITE that waits.
// The page changes no output, and the WRITE's lines and report stand at its card.
TEST(HtmlOption, AWriteBeforeItsFormatStandsAtItsCard) {
  std::string deck = "      WRITE (6,100) X\n      WRITE (6,200) X, Y\n";
  for (int i = 0; i < 6000; ++i) deck += "      Y = Y + X\n";
  deck += "  100 FORMAT (' THE FIRST LINE OF PRINT, WRITTEN ON TWO OF PL/I:', F5.1)\n"
          "  200 FORMAT (' X', F5.1)\n      END\n";
  TempDir plain, with;
  Command a = run_command(plain.str(), "--f77", deck);
  Command b = run_command(with.str(), "--f77 --html", deck);
  EXPECT_EQ(b.status, a.status);
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.err, a.err);
  EXPECT_NE(a.err.find("<stdin>:2: FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT"),
            std::string::npos);
  std::optional<std::string> punlist = read_file(with.path() / "PUNLIST");
  EXPECT_EQ(punlist, read_file(plain.path() / "PUNLIST"));
  ASSERT_TRUE(punlist.has_value());
  EXPECT_NE(punlist->find("\n    PUT FILE (SYSPRINT) SKIP EDIT(\n    'THE FIRST LINE OF PRINT, "
                          "WRITTEN ON TWO OF PL/I:',X)(A(48),F(5\n    ,1));\n"),
            std::string::npos);
  std::string page = read_file(with.path() / "report.html").value_or("");
  EXPECT_NE(page.find("data-c=1>    PUT FILE (SYSPRINT) SKIP EDIT(<p\ndata-c=1>    'THE FIRST "
                      "LINE OF PRINT, WRITTEN ON TWO OF PL/I:',X)(A(48),F(5<p\ndata-c=1>    ,1));"),
            std::string::npos);
  EXPECT_NE(page.find("data-c=2>    PUT FILE (SYSPRINT) SKIP EDIT(X,Y)(R(#200));"),
            std::string::npos);
  EXPECT_NE(page.find("data-c=6003>    #100: FORMAT (F(5,1));"), std::string::npos);
  EXPECT_NE(page.find("id=2>      WRITE (6,200) X, Y<span class=d>FORMAT TEXT NOT TRANSLATED"),
            std::string::npos);
}

// With --relaxed every card the rewriting inserts has a row id of its own, after the line of
// the card before it: a continuation card of a statement cut anew, and the separator after the
// last END, which stands alone.
TEST(HtmlOption, CardsTheRelaxedReaderInsertsHaveIdsOfTheirOwn) {
  TempDir dir;
  std::string deck =
      "      print 10, aaaaaa, bbbbbb, cccccc, dddddd, eeeeee, ffffff, gggggg\n"
      "   10 format (7f8.2)\n      end\n";
  ASSERT_EQ(run_command(dir.str(), "--relaxed --html", deck).status, 0);
  std::string page = read_file(dir.path() / "report.html").value_or("");
  std::regex id("[\n ]id=([0-9+]+)>");
  std::vector<std::string> ids;
  for (std::sregex_iterator m(page.begin(), page.end(), id), end; m != end; ++m)
    ids.push_back((*m)[1].str());
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "1+1", "2", "3", "3+1"}));
  EXPECT_NE(page.find("<p\nid=1+1>     1G<span class=o"), std::string::npos);
  EXPECT_NE(page.find("<p\nclass=\"alone \" id=3+1><span class=o"), std::string::npos);
  EXPECT_EQ(count(page, "<i>added</i>"), 2u);
}

// A batch stopped in a deck: the index links that deck's page, marked as interrupted, and the
// page says where the translation stopped; a deck not begun has no page and no link.
TEST(HtmlOption, TheIndexLinksThePageOfAnInterruptedDeck) {
  const std::string completed = "      X = 1\n      END\n\n";
  TempDir dir;
  write_file(dir.path() / "a.f", completed);
  write_file(dir.path() / "c.f", completed);
  Fifo deck(dir.path() / "b.f");
  Child run(dir.str(), {"-j", "1", "-C", "out", "--html", "a.f", "b.f", "c.f"}, "", "",
            (dir.path() / "err").string());
  deck.open();
  deck.write(completed + "      Z = 3\n");
  ASSERT_TRUE(deck.wait_until_read(run.pid()));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.wait(), 128 + SIGINT);
  std::string index = read_file(dir.path() / "out" / "index.html").value_or("");
  for (const char* piece :
       {"<a href=\"a/report.html\">a</a>", "<a href=\"b/report.html\">b</a>",
        "<td class=\"f\">interrupted at card 4</td>", "<td>c</td>",
        "not translated (interrupted)", "1 fault, 1 interrupted"})
    EXPECT_NE(index.find(piece), std::string::npos) << piece;
  std::string page = read_file(dir.path() / "out" / "b" / "report.html").value_or("");
  EXPECT_NE(page.find("interrupted: the translation stopped at card <a href=\"#4\">4</a>"),
            std::string::npos);
  EXPECT_NE(page.find("unit not finished"), std::string::npos);
  EXPECT_EQ(page.find("unit lost"), std::string::npos);
}

// The page's file is given room ahead as it grows: once closed it holds exactly the bytes
// written, and none of the room is left past its end. A device takes the page as it is, and
// the faults of either name the file.
TEST(HtmlPageFile, HoldsWhatWasWrittenAndNoRoomPastIt) {
  TempDir dir;
  std::string path = (dir.path() / "report.html").string();
  report::PageFile file(path);
  file.open();
  std::string piece(100000, 'x'), written;
  for (int i = 0; i < 90; ++i) {  // 9 MB: room is given more than once
    piece[0] = static_cast<char>('a' + i % 26);
    file.take(piece);
    written += piece;
  }
  file.close();
  EXPECT_EQ(read_file(path), written);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, written.size() + (64 << 10));

  report::PageFile device("/dev/null");
  device.open();
  device.take(piece);
  device.close();

  // A fault throws nothing: it is kept, and the rest of the page is dropped.
  report::PageFile full("/dev/full");
  full.open();
  full.take(piece);
  EXPECT_TRUE(full.failed());
  full.take(piece);
  full.close();
  EXPECT_EQ(full.fault(), "/dev/full: No space left on device");
  report::PageFile nowhere("/nonexistent-folder/report.html");
  nowhere.open();
  EXPECT_TRUE(nowhere.failed());
  EXPECT_EQ(nowhere.fault(), "/nonexistent-folder/report.html: No such file or directory");
}

// An earlier page is replaced only by a whole one: the new page is written beside it and takes
// its place when closed, through its links and with its permissions; a page abandoned or one
// that failed leaves the earlier page and no file of its own.
TEST(HtmlPageFile, ReplacesAnEarlierPageOnlyOnceWhole) {
  TempDir dir;
  fs::path earlier = dir.path() / "pages" / "report.html";
  fs::create_directory(dir.path() / "pages");
  fs::create_symlink("pages/report.html", dir.path() / "link.html");
  write_file(earlier, "earlier");
  ASSERT_EQ(::chmod(earlier.c_str(), 0640), 0);
  const std::string link = (dir.path() / "link.html").string();
  {
    report::PageFile abandoned(link);
    abandoned.open();
    abandoned.take("new");
    EXPECT_EQ(read_file(earlier), "earlier") << "while it is written";
    abandoned.abandon();
  }
  EXPECT_EQ(names_in(dir.path() / "pages"), "report.html ");
  {
    report::PageFile failed(link);
    failed.open();
    failed.take("new");
    fs::rename(earlier, dir.path() / "kept");
    fs::create_directory(earlier);  // in the way of the rename
    failed.close();
    EXPECT_EQ(failed.fault(), link + ": Is a directory");
    fs::remove(earlier);
    fs::rename(dir.path() / "kept", earlier);
  }
  EXPECT_EQ(names_in(dir.path() / "pages"), "report.html ");
  report::PageFile whole(link);
  whole.open();
  whole.take("new page");
  whole.close();
  EXPECT_EQ(whole.fault(), "");
  EXPECT_EQ(read_file(earlier), "new page");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(names_in(dir.path() / "pages"), "report.html ");
  struct stat st;
  ASSERT_EQ(::stat(earlier.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace fort2pli::testing
