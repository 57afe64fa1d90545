// The command line of a single run and the messages on standard error: where each diagnostic
// points, the reports of silently lost cards and units, and the files a run may not touch.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/cli/cli.h"
#include "app/run/dirlock.h"
#include "app/run/messages.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// ---- Parsing ----

struct ParseCase {
  std::vector<std::string_view> args;
  CommandLine::Action action;
  std::string dir;
  std::vector<std::string> decks;
  unsigned jobs;
  bool relaxed;
  std::vector<std::string> include_dirs = {};
};

TEST(CommandLineParsing, OptionsDecksAndTheChoiceOfBatch) {
  using A = CommandLine::Action;
  const ParseCase cases[] = {
      {{}, A::kTranslate, "", {}, 0, false},
      {{"deck.f"}, A::kTranslate, "", {"deck.f"}, 0, false},
      {{"-"}, A::kTranslate, "", {"-"}, 0, false},
      {{"-C", "out", "deck.f"}, A::kTranslate, "out", {"deck.f"}, 0, false},
      {{"-Cout"}, A::kTranslate, "out", {}, 0, false},
      {{"--", "-C"}, A::kTranslate, "", {"-C"}, 0, false},
      {{"a.f", "b.f"}, A::kBatch, "", {"a.f", "b.f"}, 0, false},
      {{"-j", "3", "a.f"}, A::kBatch, "", {"a.f"}, 3, false},
      {{"-C", "out", "-j8", "a.f", "b.f"}, A::kBatch, "out", {"a.f", "b.f"}, 8, false},
      {{"deck.f", "--help"}, A::kHelp, "", {"deck.f"}, 0, false},
      {{"--version"}, A::kVersion, "", {}, 0, false},
      {{"--relaxed"}, A::kTranslate, "", {}, 0, true},
      {{"-C", "out", "--relaxed", "-j", "2", "a.f"}, A::kBatch, "out", {"a.f"}, 2, true},
      {{"--print-deck", "--relaxed", "a.f"}, A::kPrintDeck, "", {"a.f"}, 0, true},
      {{"--relaxed", "--print-deck", "-"}, A::kPrintDeck, "", {"-"}, 0, true},
      {{"-I", "inc", "--f77", "-Iother", "a.f"}, A::kTranslate, "", {"a.f"}, 0, true,
       {"inc", "other"}},
      {{"--f77", "--print-deck", "-I", "inc"}, A::kPrintDeck, "", {}, 0, true, {"inc"}},
  };
  for (const ParseCase& c : cases) {
    std::string error;
    std::optional<CommandLine> got = parse_command_line(c.args, error);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_TRUE(got.has_value()) << error;
    EXPECT_EQ(got->action, c.action);
    EXPECT_EQ(got->dir, c.dir);
    EXPECT_EQ(got->decks, c.decks);
    EXPECT_EQ(got->jobs, c.jobs);
    EXPECT_EQ(got->relaxed, c.relaxed);
    EXPECT_EQ(got->include_dirs, c.include_dirs);
  }
}

TEST(CommandLineParsing, MistakesAreExplained) {
  const std::pair<std::vector<std::string_view>, const char*> cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x", "deck.f"}, "unknown option '-x'"},
      {{"-C"}, "-C needs a directory"},
      {{"-C", ""}, "-C needs a directory"},
      {{"-j"}, "-j needs a number"},
      {{"-j", "0", "a.f"}, "-j needs a number"},
      {{"-j", "2x", "a.f"}, "-j needs a number"},
      {{"-j", "99999", "a.f"}, "-j needs a number"},
      {{"-j", "2"}, "-j needs at least one DECK"},
      {{"a.f", "-"}, "standard input ('-') cannot be one of several decks"},
      {{"--html="}, "--html= needs a file name"},
      {{"--html=r.html", "a.f", "b.f"}, "--html=FILE names the report of a single deck"},
      {{"-j", "2", "-"},
       "a batch (-j) reads its decks from files; standard input ('-') cannot be used"},
      {{"--print-deck", "a.f"}, "give --relaxed too"},
      {{"--relaxed", "--print-deck", "a.f", "b.f"}, "--print-deck prints one deck"},
      {{"--relaxed", "--print-deck", "-C", "out"}, "-C, -j and --html have no use with it"},
      {{"--relaxed", "--print-deck", "-j", "2", "a.f"}, "-C, -j and --html have no use with it"},
      {{"--relaxed", "--print-deck", "--html"}, "-C, -j and --html have no use with it"},
      {{"--f77", "-I"}, "option -I needs a directory"},
      {{"--f77", "-I", ""}, "option -I needs a directory"},
      {{"--relaxed", "-I", "inc", "a.f"}, "only --f77 reads; give --f77 too"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(parse_command_line(args, error).has_value()) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// ---- Where diagnostics point ----

// The messages on standard error, one per diagnostic line of the listing, each naming the input
// line of its statement's last card: multi-card statements, comment cards around statements,
// and line numbers that go on counting across units.
TEST(Diagnostics, NameTheLineOfTheLastCardOfTheirStatement) {
  std::string deck =
      "C     FIRST UNIT\n"                     // 1
      "      X = 1\n"                          // 2
      "      GOTO 10\n"                        // 3
      "      EQUIVALENCE (A, B),\n"            // 4
      "     1            (C, D)\n"             // 5
      "C     A COMMENT BETWEEN STATEMENTS\n"   // 6
      "      DATA X /1.0/\n"                   // 7
      "C     ANOTHER\n"                        // 8
      "      END\n"                            // 9
      "\n"                                     // 10
      "      SUBROUTINE S\n"                   // 11
      "      COMMON /B/ X, /C/ Y\n"            // 12
      "      BACKSPACE 3\n"                    // 13
      "      READ 5, X\n"                      // 14
      "      GO 20\n"                          // 15
      "      END\n"                            // 16
      "\n";
  EXPECT_EQ(translate(deck).messages,
            "<stdin>:3: UNRECOGNIZABLE FORTRAN STATEMENT\n"
            "<stdin>:5: EQUIVALENCE NOT TRANSLATED IN THIS VERSION\n"
            "<stdin>:7: FORTRAN DATA STATEMENT NOT TRANSLATED\n"
            "<stdin>:12: NAMED COMMON NOT TRANSLATABLE\n"
            "<stdin>:12: NAMED COMMON NOT TRANSLATABLE\n"
            "<stdin>:13: NO EQUIVALENT FOR BACKSPACE IN PL/1\n"
            "<stdin>:14: MISSING LEFT PAREN IN READ\n"
            "<stdin>:15: MISSING <TO> IN GO TO STATEMENT\n");
}

// For every golden deck and example: the k-th diagnostic on standard error names the input line
// whose card the listing shows right above its k-th diagnostic line.
TEST(Diagnostics, AgreeWithTheListingInEveryKnownDeck) {
  std::vector<fs::path> decks = source_files("tests/decks", ".deck");
  for (const fs::path& example : source_files("examples", ".f")) decks.push_back(example);
  int checked = 0;
  for (const fs::path& path : decks) {
    SCOPED_TRACE(path.filename().string());
    // A deck that cannot be read makes value() throw, which fails the test instead of checking an
    // empty deck. The string must outlive `cards`, whose views point into it.
    std::string deck = read_file(path).value();
    std::vector<std::string_view> cards = lines_of(deck);
    Result r = translate(deck);
    // Built in listing order, as `pointed` is in message order; the k-th entries of the two are
    // compared below.
    std::vector<std::string> above;  // the card listed above each diagnostic line
    std::string last_card;
    for (std::string_view line : lines_of(r.listing)) {
      // The first line of a page carries a form feed in front, which is no part of the card and
      // would spoil both the test for asterisks and the comparison.
      if (!line.empty() && line[0] == '\f') line.remove_prefix(1);
      // A diagnostic line does not replace `last_card`, so several diagnostics in a row are all
      // credited to the same card, as for a COMMON with two named blocks.
      if (line.starts_with("**********"))
        above.push_back(last_card);
      else
        last_card = line;
    }
    std::vector<long> pointed;
    for (std::string_view line : lines_of(r.messages)) {
      std::string m(line);
      long n = 0;
      // Room for the 79 characters the format admits and the terminating null; the two numbers
      // must change together.
      char tail[80];
      // Keeps the messages that also stand in the listing. The capital-letter pattern drops those
      // such as "input ends inside the unit", but "END card is the last line" passes it, so the
      // text after ": " is also looked up behind ten asterisks. For "<stdin>:3: UNRECOGNIZABLE
      // FORTRAN STATEMENT" the search is for "**********UNRECOGNIZABLE FORTRAN STATEMENT".
      if (std::sscanf(m.c_str(), "<stdin>:%ld: %79[A-Z]", &n, tail) == 2 &&
          r.listing.find("**********" + m.substr(m.find(": ") + 2)) != std::string::npos)
        pointed.push_back(n);
    }
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // k.
    ASSERT_EQ(pointed.size(), above.size()) << r.messages;
    for (std::size_t k = 0; k < above.size(); ++k) {
      // Guards the index on the next line: input lines count from 1, so the largest valid number
      // equals the number of cards.
      ASSERT_LE(pointed[k], static_cast<long>(cards.size()));
      // The listing shows a card as its first 72 columns filled up with blanks, so the input line
      // is brought to that form. "      GOTO 10" has 13 characters and gains 59 blanks; anything
      // past column 72 is cut off.
      std::string card(cards[pointed[k] - 1].substr(0, 72));
      card.resize(72, ' ');
      EXPECT_EQ(card, above[k]) << "diagnostic " << k << " points at line " << pointed[k];
      ++checked;
    }
  }
  // Without this the test would pass on decks that give no diagnostics at all, where both vectors
  // are empty and nothing is compared.
  EXPECT_GT(checked, 10);
}

// Cards and units that the translation drops by its rules are named on standard error.
TEST(Diagnostics, SilentLossesAreReported) {
  const std::pair<std::string, std::string> cases[] = {
      {"      STOP\n      END\n",
       "<stdin>:2: END card is the last line; the unit is not written to PUNLIST; put a "
       "separator card after it\n"},
      {"      END\n     1X\n",
       "<stdin>:1: input ends in the continuation cards of this END; the unit is not written "
       "to PUNLIST\n"},
      {"      X = 1\n      END\n      Y = 2\n      END\n\n",
       "<stdin>:3: card after END discarded; put a separator card after every END\n"},
      {"      END\nC     NOT A SEPARATOR\n      END\n\n",
       "<stdin>:2: card after END discarded; put a separator card after every END\n"},
      {"      END\n\n      END\n      \n", ""},
      {"", ""},
      {"      X = 1\n      Y = 2\n      Z = 3\n",
       "<stdin>:1: input ends inside the unit begun at line 1 (no END card); the unit is not "
       "written to PUNLIST\n"},
      {"      X = 1\n      END\n\nC     SECOND UNIT\n      Y = 2\n",
       "<stdin>:4: input ends inside the unit begun at line 4 (no END card); the unit is not "
       "written to PUNLIST\n"},
      {"      X = 1\n      END\n\n\n", ""},  // a blank card after the last unit loses nothing
  };
  for (const auto& [deck, messages] : cases) EXPECT_EQ(translate(deck).messages, messages) << deck;
}

// A file's name on standard error is as a shell would take it back: as it is when it needs
// nothing, else quoted, and with escapes for every byte that could move a terminal's cursor or
// change its colours. Ordinary names print as they always did.
TEST(Diagnostics, NamesAreQuotedWhereAShellWouldNeedIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"deck.f", "deck.f"},
      {"lib/a-b_c+d,e:f=g@h%i.f", "lib/a-b_c+d,e:f=g@h%i.f"},
      {"r\xC3\xA9sum\xC3\xA9.f", "r\xC3\xA9sum\xC3\xA9.f"},  // UTF-8 letters
      {"my deck.f", "'my deck.f'"},
      {"it's.f", "'it'\\''s.f'"},
      {"$HOME.f", "'$HOME.f'"},
      {"", "''"},
      {"a\033[31m.f", "$'a\\e[31m.f'"},
      {"tab\there\n", "$'tab\\there\\n'"},
      {"it's\x01\\", "$'it\\'s\\001\\\\'"},
      {"\xFF\xC2\x9B.f", "$'\\377\\302\\233.f'"},  // not UTF-8; a C1 control
      {std::string_view("\0" "7", 2), "$'\\0007'"},  // three digits, whatever follows
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(shown(name), want) << name;
  EXPECT_EQ(quoted_name("x/a.f"), "'x/a.f'");
  EXPECT_EQ(quoted_name("a\033.f"), "$'a\\e.f'");

  // In the messages of a single run and of a batch, and in a fault's.
  TempDir dir;
  const std::string escape = "a\033[31m.f";
  write_file(dir.path() / escape, program({"GOTO 10"}));
  for (const char* options : {"", "--relaxed --print-deck "}) {
    Command missing = run_command(dir.str(), std::string(options) + "'b\033.f'", "");
    EXPECT_EQ(missing.err, "fort2pli: $'b\\e.f': No such file or directory\n") << options;
  }
  Command single = run_command(dir.str(), "'" + escape + "'", "");
  EXPECT_EQ(single.err.substr(0, single.err.find('\n')),
            "$'a\\e[31m.f':1: UNRECOGNIZABLE FORTRAN STATEMENT");
  write_file(dir.path() / "b.f", program({"STOP"}));
  Command batch = run_command(dir.str(), "-C out b.f '" + escape + "'", "");
  EXPECT_NE(batch.err.find("fort2pli: $'a\\e[31m.f': 1 units, 1 diagnostics\n"),
            std::string::npos)
      << batch.err;
  EXPECT_EQ(batch.err.find('\033'), std::string::npos);
}

// ---- The command ----

TEST(CommandLine, ADeckArgumentIsReadInsteadOfStandardInput) {
  std::string deck = program({"X = 1", "GOTO 10", "STOP"});
  // One folder per way of naming the deck, so that the files of the three runs can be compared
  // afterwards.
  TempDir plain, named, dash;
  write_file(named.path() / "deck.f", deck);
  Command p = run_command(plain.str(), "", deck);
  // Standard input is left empty here, so a run that ignored its argument would translate nothing
  // and differ from the others.
  Command n = run_command(named.str(), "deck.f", "");
  Command d = run_command(dash.str(), "-", deck);
  for (const Command* c : {&p, &n, &d}) {
    EXPECT_EQ(c->status, 0);
    EXPECT_EQ(c->out, p.out);
  }
  for (const char* file : {"PUNLIST", "DECLIST", "PRGLIST"}) {
    EXPECT_EQ(read_file(named.path() / file), read_file(plain.path() / file)) << file;
    EXPECT_EQ(read_file(dash.path() / file), read_file(plain.path() / file)) << file;
  }
  const char* summary = "fort2pli: 1 units translated, 1 diagnostics\n";
  EXPECT_EQ(p.err, std::string("<stdin>:2: UNRECOGNIZABLE FORTRAN STATEMENT\n") + summary);
  EXPECT_EQ(d.err, p.err);
  EXPECT_EQ(n.err, std::string("deck.f:2: UNRECOGNIZABLE FORTRAN STATEMENT\n") + summary);

  // This run writes into `plain` again, so it has to come after the comparisons that use that
  // folder's files.
  Command clean = run_command(plain.str(), "", program({"STOP"}));
  EXPECT_EQ(clean.err, "") << "no summary without diagnostics";
}

TEST(CommandLine, DashCWritesTheFilesInItsDirectory) {
  std::string deck = program({"DIMENSION A(3)", "A(1) = 2.0"});
  TempDir plain, cwd;
  // Made beforehand because a single run does not create its -C directory; a missing one is an
  // error, as the next test shows.
  fs::create_directory(cwd.path() / "out");
  Command p = run_command(plain.str(), "", deck);
  Command c = run_command(cwd.str(), "-C out", deck);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out, p.out);
  for (const char* file : {"PUNLIST", "DECLIST", "PRGLIST"}) {
    EXPECT_EQ(read_file(cwd.path() / "out" / file), read_file(plain.path() / file)) << file;
    // Catches a run that writes the files in both places, which the comparison above would not
    // notice.
    EXPECT_FALSE(fs::exists(cwd.path() / file)) << file;
  }
}

// A deck or a -C directory that is not there: a message naming it and the reason, exit status
// 1, and no file created.
TEST(CommandLine, AMissingDeckOrDirectoryCreatesNothing) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  // An ordinary file, so that "-C plain" meets something that exists but is no directory.
  write_file(dir.path() / "plain", "");
  const std::pair<const char*, const char*> cases[] = {
      {"missing.f", "fort2pli: missing.f: No such file or directory\n"},
      {"folder", "fort2pli: folder: Is a directory\n"},
      {"-C nowhere", "fort2pli: nowhere: No such file or directory\n"},
      {"-C plain", "fort2pli: plain: Not a directory\n"},
  };
  for (const auto& [args, message] : cases) {
    // A good deck is always offered on standard input. The -C cases can then fail because of the
    // directory alone, and a missing deck argument must not fall back to standard input.
    Command c = run_command(dir.str(), args, program({"STOP"}));
    EXPECT_EQ(c.status, 1) << args;
    EXPECT_EQ(c.err, message);
    EXPECT_EQ(c.out, "");
    // The two names are the ones made above, so any file the run created would show up here.
    EXPECT_EQ(names_in(dir.path()), "folder plain ") << args;
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
  }
}

// While another run holds the directory, a run there is refused before it opens any file.
TEST(CommandLine, ARunInADirectoryInUseIsRefused) {
  TempDir dir;
  fs::create_directory(dir.path() / "out");
  write_file(dir.path() / "deck.f", program({"STOP"}));
  // Both locks are held by the test itself until the end of the scope, beyond the last run. Two
  // are needed because the runs without -C work in `dir` and the last one works in `out`.
  DirLock here(dir.str()), out((dir.path() / "out").string());
  for (const char* args : {"", "deck.f", "-C out deck.f"}) {
    Command c = run_command(dir.str(), args, program({"STOP"}));
    EXPECT_EQ(c.status, 1) << args;
    EXPECT_NE(c.err.find("another run is using"), std::string::npos) << c.err;
    EXPECT_EQ(c.out, "");
    EXPECT_FALSE(fs::exists(dir.path() / "DECLIST"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
  }
}

// A run that completes no unit leaves PUNLIST as it was; when one is there, from an earlier
// run, standard error says so, and the exit status stays 0.
TEST(CommandLine, AnEarlierPunlistLeftAsItWasIsNamed) {
  TempDir dir;
  // A real run makes the earlier PUNLIST; its contents are the reference for the runs that follow.
  ASSERT_EQ(run_command(dir.str(), "", program({"X = 1"})).status, 0);
  std::optional<std::string> earlier = read_file(dir.path() / "PUNLIST");
  ASSERT_TRUE(earlier.has_value());
  const char* no_unit =
      "<stdin>: no unit was completed; PUNLIST was not written (a PUNLIST of an earlier run is "
      "left as it was)\n";
  // Three ways to complete no unit: input without an END, empty input, and an END with no
  // separator card. The last also has a diagnostic, which fixes the order of the output:
  // diagnostic, lost unit, the note about PUNLIST, then the summary with 0 units.
  const std::pair<const char*, std::string> cases[] = {
      {"      Y = 2\n",
       "<stdin>:1: input ends inside the unit begun at line 1 (no END card); the unit is not "
       "written to PUNLIST\n" + std::string(no_unit)},
      {"", no_unit},
      {"      GOTO 5\n      END",
       "<stdin>:1: UNRECOGNIZABLE FORTRAN STATEMENT\n"
       "<stdin>:2: END card is the last line; the unit is not written to PUNLIST; put a "
       "separator card after it\n" + std::string(no_unit) +
       "fort2pli: 0 units translated, 1 diagnostics\n"},
  };
  // The cases share one folder on purpose. Each must leave PUNLIST unchanged, so the next one
  // again finds an earlier file.
  for (const auto& [deck, err] : cases) {
    Command c = run_command(dir.str(), "", deck);
    EXPECT_EQ(c.status, 0) << deck;
    EXPECT_EQ(c.err, err);
    EXPECT_EQ(read_file(dir.path() / "PUNLIST"), earlier);
  }
  // The note depends on a PUNLIST being there: the same empty input in a new folder must say
  // nothing.
  TempDir fresh;
  EXPECT_EQ(run_command(fresh.str(), "", "").err, "") << "no PUNLIST, nothing to tell";
}

// A deck, standard input or standard output that is one of the files the run writes, or two of
// the run's files that are one: the run stops before it opens any file, with exit status 1 and
// a message naming both, and nothing is changed.
TEST(CommandLine, FilesThatAreOneStopTheRunBeforeAnythingIsWritten) {
  const std::string deck = read_file(source_dir() + "/examples/matrix_library.f").value();
  // The returned function captures by value, since it is called long after the parameters of this
  // helper are gone.
  auto file = [](const char* name, std::string contents = "") {
    return [name, contents](const fs::path& d) { write_file(d / name, contents); };
  };
  // `to` may be relative, in which case it is resolved from the folder holding the link, so
  // "PRGLIST" means the one beside it. It need not exist: DECLIST linked to an absent PRGLIST
  // still counts as one file with it.
  auto link = [](const char* name, const char* to) {
    return [name, to](const fs::path& d) { fs::create_symlink(to, d / name); };
  };
  struct Case {
    const char* script;  // run in a folder holding deck.f, the file L and what `prepare` made
    std::function<void(const fs::path&)> prepare;
    const char* message;
  };
  // The cases reach the same clash by different routes: equal names, redirection, symbolic links,
  // a -C directory and --html. Files that the shell redirects into are created empty by the
  // preparation, because the shell truncates them before the run starts and a file with contents
  // would look changed.
  const Case cases[] = {
      {"\"$FORT2PLI\" DECLIST > L", file("DECLIST", deck),
       "the deck DECLIST is the file DECLIST that the run writes; translating it would destroy "
       "it"},
      {"\"$FORT2PLI\" PUNLIST > L", file("PUNLIST", deck),
       "the deck PUNLIST is the file PUNLIST that the run writes; translating it would destroy "
       "it"},
      {"\"$FORT2PLI\" < PRGLIST > L", file("PRGLIST", deck),
       "standard input is the file PRGLIST that the run writes; translating it would destroy "
       "it"},
      {"\"$FORT2PLI\" -C out out/PRGLIST > L",
       [&](const fs::path& d) {
         fs::create_directory(d / "out");
         write_file(d / "out" / "PRGLIST", deck);
       },
       "the deck out/PRGLIST is the file out/PRGLIST that the run writes; translating it would "
       "destroy it"},
      {"\"$FORT2PLI\" deck.f > DECLIST", file("DECLIST"),
       "standard output is the file DECLIST that the run writes; the listing and DECLIST would "
       "overwrite each other"},
      {"\"$FORT2PLI\" deck.f > listing", [](const fs::path& d) {
         // The names differ here and only the link makes them one file, so comparing names would
         // not find this clash.
         write_file(d / "PUNLIST", "");
         fs::create_symlink("PUNLIST", d / "listing");
       },
       "standard output is the file PUNLIST that the run writes; the listing and PUNLIST would "
       "overwrite each other"},
      {"\"$FORT2PLI\" deck.f > L", link("PUNLIST", "/dev/stdout"),
       "standard output is the file PUNLIST that the run writes; the listing and PUNLIST would "
       "overwrite each other"},
      {"\"$FORT2PLI\" deck.f > L", link("DECLIST", "PRGLIST"),
       "DECLIST and PRGLIST are one file: the run would write both into it, each overwriting "
       "the other"},
      {"\"$FORT2PLI\" --html=deck.f deck.f > L", [](const fs::path&) {},
       "the deck deck.f is the file deck.f that the run writes; translating it would destroy "
       "it"},
      {"\"$FORT2PLI\" --html=PUNLIST deck.f > L", [](const fs::path&) {},
       "PUNLIST and PUNLIST are one file: the run would write both into it, each overwriting "
       "the other"},
      {"\"$FORT2PLI\" deck.f > L", link("DECLIST", "/dev/null"),
       "DECLIST is a character device, not a regular file; a work file is read back, so it "
       "must be a regular file or be absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    write_file(dir.path() / "deck.f", deck);
    // The shell creates L for the redirection even when the run refuses to start. Having it there
    // and empty beforehand keeps that out of the before-and-after comparison.
    write_file(dir.path() / "L", "");
    c.prepare(dir.path());
    // Taken after the preparation and before the script, so that a difference below can come from
    // the script alone.
    std::string before = describe_dir(dir.path());
    Command run = run_script(dir.str(), c.script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "fort2pli: " + std::string(c.message) + "\n");
    EXPECT_EQ(describe_dir(dir.path()), before);
  }
}

// Standard error may be standard output, but no other file of the run: the message then goes
// where standard error goes.
TEST(CommandLine, StandardErrorOnAFileOfTheRunStopsTheRun) {
  TempDir dir;
  write_file(dir.path() / "deck.f", program({"STOP"}));
  // The shell creates PRGLIST and L before the run starts, so both exist afterwards; the checks
  // below look at what they hold, and at PUNLIST, which the shell does not touch.
  Command c = run_script(dir.str(), "\"$FORT2PLI\" deck.f > L 2> PRGLIST");
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(read_file(dir.path() / "PRGLIST"),
            "fort2pli: standard error is the file PRGLIST that the run writes; the messages and "
            "PRGLIST would overwrite each other\n");
  EXPECT_EQ(read_file(dir.path() / "L"), "");
  EXPECT_FALSE(fs::exists(dir.path() / "PUNLIST"));
  // Removes the PRGLIST that holds the message of the first run, then sends both streams to L, the
  // one sharing that is allowed. Since errors land in L too, the check below prints L when the run
  // fails.
  Command shared = run_script(dir.str(), "rm PRGLIST; \"$FORT2PLI\" deck.f > L 2>&1");
  EXPECT_EQ(shared.status, 0) << read_file(dir.path() / "L").value_or("");
}

// PUNLIST may go to the device that discards everything: the listing is what it always is.
TEST(CommandLine, PunlistMayBeDevNull) {
  TempDir plain, dir;
  std::string deck = read_file(source_dir() + "/examples/sum_of_squares.f").value();
  // PUNLIST is written and not read back, so a device will do. The same link for DECLIST is
  // refused in the test of files that are one, because a work file is read again.
  fs::create_symlink("/dev/null", dir.path() / "PUNLIST");
  Command normal = run_command(plain.str(), "", deck);
  Command c = run_command(dir.str(), "", deck);
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, normal.out);
  // The work file shows that the translation itself took its normal course, although its PUNLIST
  // was discarded.
  EXPECT_EQ(read_file(dir.path() / "PRGLIST"), read_file(plain.path() / "PRGLIST"));
}

// A translation runs on a stack of its own, large enough for the deepest statement. When none
// can be had, the run says so and ends with exit status 1, having written nothing, where it
// used to run on the caller's small stack and crash on deep parentheses.
TEST(CommandLine, NoStackForTheTranslationIsAFaultNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#else
  // The statement has 4 + 240 + 1 + 240 = 485 characters, too many for one card.
  std::string statement = "X = " + std::string(240, '(') + "A" + std::string(240, ')');
  // A card holds 66 characters of statement, in columns 7 to 72. The first card takes 66, and the
  // loop adds seven continuation cards, marked by the 1 in column 6, the last with the remaining
  // 485 - 462 = 23.
  std::string deck = "      " + statement.substr(0, 66) + "\n";
  for (std::size_t at = 66; at < statement.size(); at += 66)
    deck += "     1" + statement.substr(at, 66) + "\n";
  deck += "      END\n\n";
  TempDir dir;
  write_file(dir.path() / "deep.f", deck);
  write_file(dir.path() / "b.f", deck);
  const char* message =
      "fort2pli: no stack of 64 MiB could be had for the translation (Resource temporarily "
      "unavailable); deeply nested statements need it, so nothing was translated\n";
  // The limit of 50000 KiB of address space is less than the 64 MiB stack asked for, so that
  // request must fail. The 256 KiB limit keeps the caller's own stack small.
  Command single = run_script(dir.str(), "ulimit -v 50000; ulimit -s 256; \"$FORT2PLI\" deep.f");
  EXPECT_EQ(single.status, 1);
  EXPECT_EQ(single.err, message);
  Command batch =
      run_script(dir.str(), "ulimit -v 50000; ulimit -s 256; \"$FORT2PLI\" -C out deep.f b.f");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err, message);
  // Both decks are unchanged and no output file exists. The batch has created its directory `out`
  // by the time it gives up, so the folder appears, but empty.
  EXPECT_EQ(describe_dir(dir.path()), "b.f (" + deck + "); deep.f (" + deck + "); out/ {}; ");
  // The counter-check without limits: it shows that the failures above come from the missing stack
  // and not from the deck.
  Command unlimited = run_command(dir.str(), "deep.f", "");
  EXPECT_EQ(unlimited.status, 0) << "the deck itself is fine: " << unlimited.err;
#endif
}

// A command line that is not understood: one line on standard error, exit status 2, and no file
// created or changed, also not in a directory named by -C.
TEST(CommandLine, AMistakeChangesNoFile) {
  TempDir dir;
  fs::create_directory(dir.path() / "out");
  write_file(dir.path() / "PUNLIST", "old");
  write_file(dir.path() / "a.f", program({"STOP"}));
  for (const char* args : {"--frobnicate", "-C", "-C out -j 0 a.f a.f", "-j x a.f", "a.f -",
                           "-C out -q a.f", "-C out --print-deck a.f",
                           "--relaxed --print-deck -C out a.f", "-I out a.f"}) {
    Command c = run_command(dir.str(), args, program({"STOP"}));
    EXPECT_EQ(c.status, 2) << args;
    EXPECT_EQ(lines_of(c.err).size(), 1u) << c.err;
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(read_file(dir.path() / "PUNLIST"), "old");
    EXPECT_FALSE(fs::exists(dir.path() / "DECLIST"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
  }
}

TEST(CommandLine, HelpNamesEveryOption) {
  TempDir dir;
  Command help = run_command(dir.str(), "--help", "");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"usage: fort2pli [-C DIR] [--html[=FILE]] [DECK]", "-j N", "LISTING",
                           "--html", "--version", "--relaxed", "--print-deck", "--f77",
                           "-I DIR"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CommandLine, HelpVersionAndUnknownArguments) {
  TempDir dir;
  Command help = run_command(dir.str(), "--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage"), std::string::npos);
  Command version = run_command(dir.str(), "--version", "");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // output begins with the program name and a blank.
  EXPECT_EQ(version.out.rfind("fort2pli ", 0), 0u);
  // The deck on standard input is complete, so ignoring the unknown option would create files and
  // fail the last check.
  Command bad = run_command(dir.str(), "--frobnicate", "      END\n\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_FALSE(bad.err.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file may be created";
}

TEST(CommandLine, TheListingGoesToStandardOutput) {
  TempDir dir;
  Command c = run_command(dir.str(), "", "      STOP\n      END\n\n");
  EXPECT_EQ(c.status, 0);
  // Ties the command to translate(): both must give the same listing, so what other tests
  // establish through translate() holds for the program as well.
  EXPECT_EQ(c.out, translate("      STOP\n      END\n\n").listing);
  EXPECT_EQ(read_file(dir.path() / "PUNLIST").value(),
            punlist_of("      STOP\n      END\n\n"));
}

}  // namespace
}  // namespace fort2pli::testing
