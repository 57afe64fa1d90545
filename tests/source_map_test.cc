// The source map: every line written to PUNLIST comes with the input lines that produced it,
// and keeping the map changes nothing the translation writes.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run/translation.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// Everything a translation told its observer, unit by unit.
class Recorder : public TranslationObserver {
 public:
  struct Line {
    std::string text;
    // Empty until unit_end() fills it from the runs; a line that no run covers stays empty, which
    // the test over all decks reports as unmapped.
    std::vector<LineRange> from;
    bool lasting = false;
  };
  struct Unit {
    std::string name;
    bool written = false;
    // Card numbers start at 1, so 0 means that no card of this unit has been told yet.
    long first_card = 0, last_card = 0;
    std::vector<Line> lines;
    std::vector<LineRange> left_out;
    long statements = 0;
    std::vector<long> discarded;
  };
  std::vector<Unit> units;
  // Number of the last card told. As card() expects each number to be one above the one before, it
  // is also the count of cards, and is compared with stats.cards on that footing.
  long cards = 0;

  void card(long line, std::string_view) override {
    EXPECT_EQ(line, cards + 1) << "every input line, in order";
    cards = line;
    if (open_.first_card == 0) open_.first_card = line;
    open_.last_card = line;
  }
  // The parameter hides the member of the same name, so the running card number is not touched
  // here.
  void left_out(LineRange cards) override { open_.left_out.push_back(cards); }
  void diagnostic(long, std::string_view) override {}
  void discarded(long line) override { open_.discarded.push_back(line); }
  void pli_line(std::string_view text, bool lasting) override {
    // The text is copied because a view that is not lasting may be gone after this call. Its
    // ranges come only with the runs at the end of the unit.
    open_.lines.push_back({std::string(text), {}, lasting});
    // The view itself is kept beside the copy so that unit_end() can compare the two. The line is
    // remembered by index, since a pointer into the vector would dangle once it grows.
    if (lasting) lasting_.push_back({text, open_.lines.size() - 1});
  }
  void unit_end(const UnitDone& done) override {
    // Must come before open_ is moved away: the indices in lasting_ refer to open_.lines, and the
    // views are only expected to hold until the unit ends.
    for (const auto& [view, line] : lasting_)
      EXPECT_EQ(view, open_.lines[line].text) << "a lasting text moved before the unit's end";
    lasting_.clear();
    EXPECT_EQ(done.declist_lines + done.prglist_lines, open_.lines.size());
    // Each line gets the ranges of the run of its work file that covers it.
    std::size_t line = 0;
    // Walks one work file's runs over its share of the lines. With runs of 2 and 1 lines and lines
    // = 3, the first run's ranges go to two lines and the second's to the third. The index is
    // captured by reference, so the next call goes on where this one ended.
    auto map = [&](const Records<SourceRun>* runs, std::size_t lines) {
      std::size_t end = line + lines;
      // The bound on end keeps a run that claims too many lines from spilling into the other work
      // file's lines. Only the first run.ranges entries of run.from are in use.
      for (const SourceRun& run : *runs)
        for (std::uint32_t i = 0; i < run.lines && line < end; ++i, ++line)
          open_.lines[line].from.assign(run.from, run.from + run.ranges);
      // Runs that cover too few lines leave the rest unmapped, and the next work file still starts
      // at its own first line.
      line = end;
    };
    // DECLIST goes first because its lines are told before those of PRGLIST; swapping the calls
    // would shift every range.
    map(done.declist, done.declist_lines);
    map(done.prglist, done.prglist_lines);
    open_.name = done.name;
    open_.written = done.written;
    open_.statements = done.statements;
    units.push_back(std::move(open_));
    // A move leaves the plain numbers as they were, so a fresh Unit is needed: first_card must be
    // 0 again for the next unit's first card to be noticed.
    open_ = Unit{};
  }

 private:
  Unit open_;
  std::vector<std::pair<std::string_view, std::size_t>> lasting_;  // views, and their lines
};

struct Mapped {
  Result result;
  Recorder map;
};

Mapped translate_mapped(std::string_view deck, bool f77 = false, bool mapped = true) {
  Mapped m;
  TempDir dir;
  DeckReader reader(deck);
  Output listing(&m.result.listing, "standard output");
  Output messages(&m.result.messages, "standard error");
  Options options;
  options.dir = dir.str();
  options.observer = mapped ? &m.map : nullptr;
  options.f77 = f77;
  Translation t = run_translation(reader, listing, messages, options);
  EXPECT_EQ(t.fault, "");
  m.result.stats = t.stats;
  m.result.punlist = read_file(dir.path() / "PUNLIST");
  m.result.declist = read_file(dir.path() / "DECLIST");
  m.result.prglist = read_file(dir.path() / "PRGLIST");
  return m;
}

// Single lines stand alone and longer ranges get a dash: {1,1},{9,9} gives "1,9" and {4,5} gives
// "4-5". No ranges give an empty string.
std::string ranges_text(const std::vector<LineRange>& from) {
  std::string s;
  for (const LineRange& r : from) {
    if (!s.empty()) s += ',';
    s += std::to_string(r.first);
    if (r.last != r.first) s += "-" + std::to_string(r.last);
  }
  return s;
}

// Each PL/I line of the written units as "RANGES|TEXT", one a line.
std::string map_text(const Recorder& map) {
  std::string s;
  for (const Recorder::Unit& u : map.units)
    for (const Recorder::Line& line : u.lines) s += ranges_text(line.from) + "|" + line.text + "\n";
  return s;
}

// PUNLIST as a print file makes it of the lines the observer was told.
std::string punlist_from(const Recorder& map) {
  std::string out;
  Output file(&out, "PUNLIST");
  PrintFile punlist(file);
  for (const Recorder::Unit& u : map.units)
    for (const Recorder::Line& line : u.lines) punlist.new_line(line.text);
  // Close the print file before flushing the output under it, so that out holds everything when it
  // is returned.
  punlist.close();
  file.flush();
  return out;
}

std::string deck_file(const std::string& path) {
  return read_file(source_dir() + "/" + path).value();
}

// The headings and the closing END carry two single lines, the unit's first and its END card, as
// in "1,9". Declarations are written ahead of the statements, so the ranges need not rise down the
// page. A card that gives no output appears nowhere, such as the EQUIVALENCE on card 10 of the
// subroutine, while one card may give several lines, as card 7 does there by closing both loops.
TEST(SourceMap, HandCheckedDecks) {
  struct Case {
    const char* what;
    std::string deck;
    const char* map;
  } cases[] = {
      {"a main program: DIMENSION, a DO loop, I/O, a comment",
       deck_file("examples/sum_of_squares.f"),
       "1,9| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
       "1,9| FORT: PROCEDURE OPTIONS (MAIN);\n"
       "2|    DECLARE A(10);\n"
       "1|    /* SUM OF SQUARES */\n"
       "3|    DO I=1 TO 10 BY 1;\n"
       "4|       A(I)= (I**2);\n"
       "5|       #10: \n"
       "5|       END;\n"
       "6|    PUT FILE (SYSPRINT)EDIT((A(I) DO I=1 TO 10 BY 1))(R(#100));\n"
       "7|    #100: FORMAT (10F(6,1));\n"
       "8|    STOP;\n"
       "1,9| END;\n"},
      {"label arrays declared from the GO TO that made them",
       deck_file("tests/decks/control/computed_goto_basic.deck"),
       "1,8| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
       "1,8| FORT: PROCEDURE OPTIONS (MAIN);\n"
       "1|    DECLARE LAB3 FLOAT BINARY ;\n"
       "2|    DECLARE LAB1(3) LABEL  INITIAL (#10,#20,#30);\n"
       "3|    DECLARE LAB2(2) LABEL  INITIAL (#10,#20);\n"
       "4|    DECLARE LAB3(1) LABEL  INITIAL (#30);\n"
       "2|    GO TO LAB1(K);\n"
       "3|    GO TO LAB2(K2);\n"
       "4|    GO TO LAB3(INDEX);\n"
       "5|    #10: \n"
       "6|    #20: \n"
       "7|    #30: \n"
       "1,8| END;\n"},
      {"a comment that breaks a statement off its continuation",
       deck_file("tests/decks/driver/comment_between_continuation_cards.deck"),
       "1,5| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
       "1,5| FORT: PROCEDURE OPTIONS (MAIN);\n"
       "1|    X= A + ;\n"
       "2|    /* COMMENT INSIDE A STATEMENT */\n"
       "4|    Y= 1;\n"
       "1,5| END;\n"},
      {"a subroutine: continued statements, two loops closed by one statement, a folded line",
       "      SUBROUTINE S(A, N)\n"
       "      DIMENSION A(N)\n"
       "      DO 10 I = 1, N\n"
       "      DO 10 J = 1,\n"
       "     1   N\n"
       "      A(I) = A(I) + 1.0\n"
       "   10 CONTINUE\n"
       "      CALL LONGNAME(AAAAAAAAAA, BBBBBBBBBB, CCCCCCCCCC, DDDDDDDDDD, EEEEE,\n"
       "     1 FFFFFFFFFF)\n"
       "      EQUIVALENCE (A(1), B)\n"
       "C     LAST WORDS\n"
       "      END\n"
       "\n",
       "1,12| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
       "1,12| S:PROCEDURE(A,N);\n"
       "2|    DECLARE A(N);\n"
       "3|    DO I=1 TO N BY 1;\n"
       "4-5|       DO J=1 TO N BY 1;\n"
       "6|          A(I)= A(I) + 1.0;\n"
       "7|          #10: \n"
       "7|          END;\n"
       "7|       END;\n"
       "8-9|    CALL LONGNAME(AAAAAAAAAA,BBBBBBBBBB,CCCCCCCCCC,DDDDDDDDDD\n"
       "8-9|    ,EEEEFFFFFFFFFF));\n"
       "11|    /* LAST WORDS */\n"
       "1,12| END;\n"},
  };
  for (const Case& c : cases) {
    Mapped m = translate_mapped(c.deck);
    EXPECT_EQ(map_text(m.map), c.map) << c.what;
  }
}

// With --f77 a DECLARE longer than a card is folded; each of its lines comes from the statement
// that made the entry, past an entry that got no DECLARE.
TEST(SourceMap, EveryLineOfAFoldedDeclarationComesFromItsEntry) {
  Mapped m = translate_mapped(
      "      REAL F\n"
      "      DIMENSION A(12)\n"
      "      F(Y) = Y + 1.0\n"
      "      DATA A /1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0,\n"
      "     1 12.0/, B /13.0/\n"
      "      END\n"
      "\n",
      true);
  EXPECT_EQ(map_text(m.map),
            "1,6| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
            "1,6| FORT: PROCEDURE OPTIONS (MAIN);\n"
            "2|    DECLARE A(12) STATIC INITIAL (1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0\n"
            "2|    ,10.0,11.0,12.0) ;\n"
            "4-5|    DECLARE B STATIC INITIAL (13.0) ;\n"
            "3|    F: PROCEDURE (Y) RETURNS (FLOAT BINARY);\n"
            "3|       RETURN (Y + 1.0);\n"
            "3|       END;\n"
            "1,6| END;\n");
  EXPECT_EQ(punlist_from(m.map), *m.result.punlist);
}

TEST(SourceMap, MarksWhatTheOutputLacks) {
  Mapped m = translate_mapped(
      "      EQUIVALENCE (A, B)\n"
      "      FOO BAR\n"
      "      DIMENSION C(3)\n"
      "      END\n"
      "      LOST = 1\n"
      "      X = 1\n"
      "      END");
  // Stops the test here if the count is wrong, since both units are indexed below.
  ASSERT_EQ(m.map.units.size(), 2u);
  const Recorder::Unit& first = m.map.units[0];
  EXPECT_TRUE(first.written);
  // Left out: the two statements reported that gave nothing; DIMENSION gave a declaration.
  ASSERT_EQ(first.left_out.size(), 2u);
  EXPECT_EQ(first.left_out[0].first, 1);
  EXPECT_EQ(first.left_out[1].first, 2);
  // Cards 1 to 4: the two left out are counted too, and so is END.
  EXPECT_EQ(first.statements, 4);
  EXPECT_EQ(first.discarded, std::vector<long>{5});
  EXPECT_EQ(first.last_card, 5) << "the card read with END belongs to its unit";
  // The deck stops right at the END on card 7, with no card after it, and this unit is not
  // written.
  const Recorder::Unit& lost = m.map.units[1];
  EXPECT_FALSE(lost.written);
  EXPECT_EQ(lost.first_card, 6);
  EXPECT_EQ(lost.last_card, 7);
  EXPECT_TRUE(lost.lines.empty());
}

// With --f77 a WRITE met before its FORMAT is written again at the unit's end, paired with the
// FORMAT's text: its lines, more or fewer than its first ones, all come from its cards.
TEST(SourceMap, AWriteWrittenAgainAtItsFormatKeepsItsCards) {
  Mapped m = translate_mapped(
      "      X = 1.0\n"
      "      IF (X .GT. 0.0) WRITE (6,100) N, N, N\n"
      "      WRITE (6,200) (X, I = 1, 12)\n"
      "C     A COMMENT\n"
      "  100 FORMAT (\n"
      "     1 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5,\n"
      "     2 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5,\n"
      "     3 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5)\n"
      "  200 FORMAT ('1', 12F5.1)\n"
      "      END\n"
      "\n",
      true);
  EXPECT_EQ(map_text(m.map),
            "1,10| /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n"
            "1,10| FORT: PROCEDURE OPTIONS (MAIN);\n"
            "1|    X= 1.0;\n"
            "2|    IF (X > 0.0) THEN \n"
            "2|    DO;\n"
            "2|       PUT FILE (SYSPRINT) SKIP EDIT(\n"
            "2|       'A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:',N\n"
            "2|       ,' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:'\n"
            "2|       ,N)(A(56),F(5),A(57),F(5));\n"
            "2|       PUT FILE (SYSPRINT)EDIT(\n"
            "2|       ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:'\n"
            "2|       ,N)(A(57),F(5));\n"
            "2|       END;\n"
            "3|    PUT FILE (SYSPRINT) PAGE EDIT((X DO I=1 TO 12 BY 1))((12)F(5,1));\n"
            "4|    /* A COMMENT */\n"
            "5-8|    #100: FORMAT (F(5),F(5),F(5));\n"
            "9|    #200: FORMAT ((12)F(5,1));\n"
            "1,10| END;\n");
  EXPECT_EQ(punlist_from(m.map), *m.result.punlist);
}

// The FORTRAN 77 decks read with --f77, whose WRITEs may be written again at their FORMATs:
// the map changes nothing, and every line comes from cards of its unit. A map numbers every
// FORMAT from the unit's start, the translation without one only from its first FORMAT with
// text: a number given to two FORMATs names the same one either way.
TEST(SourceMap, EveryF77DeckIsMappedAsItIsWritten) {
  std::vector<std::string> decks = {
      "      WRITE (6,100) N\n  100 FORMAT (I5)\n  200 FORMAT (' M', I5)\n"
      "  100 FORMAT (' N', I5)\n      WRITE (6,100) N\n      END\n\n"};
  for (const fs::path& path : source_files("tests/decks/f77", ".deck"))
    decks.push_back(read_file(path).value());
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck.substr(0, 200));
    Mapped m = translate_mapped(deck, true);
    Mapped plain = translate_mapped(deck, true, false);
    EXPECT_EQ(m.result.punlist, plain.result.punlist);
    EXPECT_EQ(m.result.listing, plain.result.listing);
    EXPECT_EQ(m.result.messages, plain.result.messages);
    if (plain.result.punlist) {
      EXPECT_EQ(punlist_from(m.map), *plain.result.punlist);
    }
    for (const Recorder::Unit& u : m.map.units)
      for (const Recorder::Line& line : u.lines) {
        ASSERT_FALSE(line.from.empty()) << "unmapped: " << line.text;
        EXPECT_TRUE(u.first_card <= line.from[0].first && line.from[0].last <= u.last_card)
            << line.text;
      }
  }
}

// A unit whose items outgrow the memory is read back from its work file: those texts do not
// last, the declarations held in memory do, and the map is the same either way.
TEST(SourceMap, TextsLastOnlyWhereTheItemsAreHeld) {
  std::string deck = "      DIMENSION A(10)\n";
  for (int i = 0; i < 30000; ++i) deck += "      ALPHA = BETA + GAMMA * 12345.0 - DELTA / 7.0\n";
  // The empty line gives a card after END; without one the unit would end like the lost one in the
  // test above.
  deck += "      END\n\n";
  Mapped m = translate_mapped(deck);
  ASSERT_FALSE(m.map.units.empty());
  const Recorder::Unit& u = m.map.units[0];
  ASSERT_TRUE(u.written);
  ASSERT_EQ(u.lines.size(), 30004u) << "two headings, a declaration, the statements, END";
  std::size_t lasting = 0;
  // Adds a bool, so each lasting line counts as 1.
  for (const Recorder::Line& line : u.lines) lasting += line.lasting;
  EXPECT_EQ(lasting, 3u) << "DECLIST's lines only";
  // Three DECLIST lines come first, so index 3 + i is statement i. That statement is on card i +
  // 2, after the DIMENSION card, which makes 12347 for i = 12345.
  EXPECT_EQ(u.lines[3 + 12345].text, "    ALPHA= BETA + GAMMA*12345.0 - DELTA/7.0;");
  EXPECT_EQ(ranges_text(u.lines[3 + 12345].from), "12347");
  EXPECT_EQ(punlist_from(m.map), *m.result.punlist);
}

// Every deck of the source tree: PUNLIST is exactly the lines the observer was told, each from
// cards of its own unit; and keeping the map leaves every file and message as it was.
TEST(SourceMap, EveryPunlistLineOfEveryDeckIsMapped) {
  std::vector<fs::path> decks = source_files("tests/decks", ".deck");
  for (const fs::path& p : source_files("examples", ".f")) decks.push_back(p);
  // Guards against a search that finds no decks, with which the loop would pass without checking
  // anything.
  ASSERT_GT(decks.size(), 50u);
  for (const fs::path& path : decks) {
    SCOPED_TRACE(path.string());
    std::string deck = read_file(path).value();
    Mapped m = translate_mapped(deck);
    // A second run of the same deck through the plain helper, as the yardstick for the mapped one.
    Result plain = translate(deck);
    EXPECT_EQ(m.result.punlist, plain.punlist);
    EXPECT_EQ(m.result.listing, plain.listing);
    EXPECT_EQ(m.result.messages, plain.messages);
    EXPECT_EQ(m.result.declist, plain.declist);
    EXPECT_EQ(m.result.prglist, plain.prglist);
    EXPECT_EQ(m.map.cards, plain.stats.cards);
    // A deck may leave no PUNLIST; the comparison above has then already checked that both runs
    // agree on that.
    if (plain.punlist) {
      EXPECT_EQ(punlist_from(m.map), *plain.punlist);
    }
    for (const Recorder::Unit& u : m.map.units) {
      for (const Recorder::Line& line : u.lines) {
        // Checked apart from the bounds below, because the loop over an empty list of ranges would
        // pass unnoticed.
        EXPECT_FALSE(line.from.empty()) << "unmapped: " << line.text;
        for (const LineRange& r : line.from)
          EXPECT_TRUE(u.first_card <= r.first && r.first <= r.last && r.last <= u.last_card)
              << ranges_text(line.from) << " outside the unit's cards " << u.first_card << "-"
              << u.last_card << ": " << line.text;
      }
    }
  }
}

}  // namespace
}  // namespace fort2pli::testing
