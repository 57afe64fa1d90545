// The card reader of --relaxed: each rule on the cards before and after it, the exceptions of
// each, the line numbers of inserted cards, statements past the bound, golden pairs
// (tests/decks/relaxed/NAME.f and its rewritten deck NAME.rewritten), and the command line:
// --relaxed runs and batches, --print-deck, and the messages on standard error.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/stages/card_marks.h"
#include "app/run/dirlock.h"
#include "app/stages/relaxed.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;

// A card: columns 1-6, the statement field from column 7, and columns 73-80 when `sequence`
// is given (the field then padded to 66).
std::string card(std::string_view label, std::string_view field, std::string_view sequence = {}) {
  std::string c(label);
  c.resize(6, ' ');
  c += field;
  if (!sequence.empty()) {
    c.resize(72, ' ');
    c += sequence;
  }
  return c;
}
std::string stmt(std::string_view field) { return card("", field); }

// A field of 66 columns that ends with `tail`.
std::string ending_with(std::string_view tail) {
  return std::string(66 - tail.size(), ' ') + std::string(tail);
}

std::string lines(const std::vector<std::string>& cards) {
  std::string deck;
  for (const std::string& c : cards) deck += c + "\n";
  return deck;
}

struct Rewritten {
  std::string deck;         // one card a line
  std::vector<long> lines;  // the original line of each card
  std::string told;         // what the report is told of each card: changed, inserted, original
};

Rewritten rewrite(DeckReader& raw) {
  RelaxedReader relaxed(raw);
  Rewritten r;
  std::string_view line;
  bool overlong = false;
  while (relaxed.next_line(line, overlong)) {
    EXPECT_LE(line.size(), 80u);
    r.deck.append(line) += '\n';
    r.lines.push_back(relaxed.line_number());
    r.told += std::to_string(relaxed.changed()) + std::to_string(relaxed.inserted()) +
              std::string(overlong ? "+" : "-") + std::string(relaxed.original()) + "\n";
  }
  return r;
}

Rewritten rewrite(std::string_view deck) {
  DeckReader raw(deck);
  return rewrite(raw);
}

struct Case {
  const char* what;
  std::vector<std::string> before, after;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(rewrite(lines(c.before)).deck, lines(c.after)) << c.what;
}

TEST(Relaxed, CommentMarkersAndBlankCards) {
  expect_cases({
      {"c * ! D d in column 1 become C, the rest untouched",
       {"c lower", "* star", "!\tbang 'x'", "D    debug", "d"},
       {"C lower", "C star", "C\tbang 'x'", "C    debug", "C"}},
      {"a C comment stays as it is, lower case and tabs included",
       {"C\tsee x"},
       {"C\tsee x"}},
      {"blank cards and cards of blanks and tabs become C",
       {stmt("X = 1"), "", "   \t ", "\t", stmt("Y = 2")},
       {stmt("X = 1"), "C", "C", "C", stmt("Y = 2")}},
      {"a blank card after END is its separator; the next one is a comment card",
       {stmt("END"), "  \t", "", stmt("STOP")},
       {stmt("END"), "      ", "C", stmt("STOP")}},
  });
}

TEST(Relaxed, TabFormat) {
  expect_cases({
      {"a tab in column 1: the statement begins in column 7", {"\tx = 1"}, {stmt("X = 1")}},
      {"the label before the tab is padded to five columns",
       {"10\tx = 1", "1 2\tz=2", "12345\ty"},
       {"10    X = 1", "1 2   Z=2", "12345 Y"}},
      {"a digit 1-9 after the tab is the continuation mark in column 6",
       {"\tx = 1", "\t1+ y", "\t9+ z"},
       {stmt("X = 1"), "     1+ Y", "     9+ Z"}},
      {"a 0 after the tab begins the statement", {"\t0x = 1"}, {stmt("0X = 1")}},
      {"a tab after a letter, and every later tab, is one blank",
       {"x\ty=3", "\tx\t=\t1", "10\t\ty"},
       {"X Y=3", stmt("X = 1"), "10     Y"}},
      {"a card stays at most 80 columns",
       {"\t" + std::string(79, 'A')},
       {"      " + std::string(74, 'A')}},
  });
}

TEST(Relaxed, LowerCaseOutsideStringsAndHollerithConstants) {
  expect_cases({
      {"code is raised, strings keep their case, '' stands for one apostrophe",
       {stmt("x = 'Ab c' // y"), stmt("c = 'it''s' // d")},
       {stmt("X = 'Ab c' // Y"), stmt("C = 'it''s' // D")}},
      {"nH keeps the n characters after it; the H is raised",
       {card("  100", "format (5hAbCdE, 2x, 1h )")},
       {card("  100", "FORMAT (5HAbCdE, 2X, 1H )")}},
      {"no Hollerith count after a letter, a digit or a period, blanks skipped, nor 0H",
       {stmt("x = a1hb + 2.5hc + 1 2hd + b 3hefg + 0hx")},
       {stmt("X = A1HB + 2.5HC + 1 2HD + B 3HEFG + 0HX")}},
      {"after a string or Hollerith constant the case is raised again",
       {stmt("x = 'a'2hbcde")},
       {stmt("X = 'a'2HbcDE")}},
      {"the count goes on in column 7 of the continuation card",
       {stmt(ending_with("x = 12hab")), card("     1", "cdefghijkl mn")},
       {stmt(ending_with("X = 12Hab")), card("     1", "cdefghijkl MN")}},
      {"the blanks that pad a short card to column 72 count",
       {stmt("x = 62hab"), card("     1", "cd ef")},
       {stmt("X = 62Hab"), card("     1", "cd EF")}},
      {"a string goes on over a continuation card",
       {stmt(ending_with("call f('abc")), card("     1", "def') + g")},
       {stmt(ending_with("CALL F('abc")), card("     1", "def') + G")}},
      {"a string opened on a card without lower case",
       {stmt(ending_with("X = 'ABC")), card("     1", "def' + g")},
       {stmt(ending_with("X = 'ABC")), card("     1", "def' + G")}},
      {"a continuation card after a comment starts a statement of its own",
       {stmt(ending_with("x = 'abc")), "C", card("     1", "def")},
       {stmt(ending_with("X = 'abc")), "C", card("     1", "DEF")}},
      {"columns 1-6 are raised, columns 73-80 stay",
       {stmt("x = 1"), card("     a", "+ y", "seq 0010")},
       {stmt("X = 1"), card("     A", "+ Y", "seq 0010")}},
  });
}

TEST(Relaxed, ProgramStatementsBecomeComments) {
  expect_cases({
      {"PROGRAM and a name", {stmt("program main")}, {"C     PROGRAM MAIN"}},
      {"every card of the statement",
       {stmt("PROGRAM MAIN(INPUT,"), card("     1", "OUTPUT)")},
       {"C     PROGRAM MAIN(INPUT,", "C    1OUTPUT)"}},
      {"an assignment, or PROGRAM without a name, stays",
       {stmt("PROGRAM = 3"), stmt("PROGRAM(1) = 3"), stmt("PROGRAM")},
       {stmt("PROGRAM = 3"), stmt("PROGRAM(1) = 3"), stmt("PROGRAM")}},
  });
}

TEST(Relaxed, GotoBecomesGoTo) {
  expect_cases({
      {"before a number, a parenthesis or a name; the blanks after it become one",
       {stmt("goto 10"), stmt("GOTO   10"), stmt("GOTO(10,20), I"), card("   20", "GOTO K")},
       {stmt("GO TO 10"), stmt("GO TO 10"), stmt("GO TO (10,20), I"), card("   20", "GO TO K")}},
      {"after a logical IF's condition",
       {stmt("if (x .gt. f(1)) goto 10")},
       {stmt("IF (X .GT. F(1)) GO TO 10")}},
      {"assignments to variables named GOTO stay, and so does GOTO with nothing after it",
       {stmt("GOTO = 1"), stmt("GOTO(1) = 2"), stmt("IF (X) GOTO = 1"), stmt("GOTO"),
        stmt("GOTO ,1"), stmt("GO TO 10")},
       {stmt("GOTO = 1"), stmt("GOTO(1) = 2"), stmt("IF (X) GOTO = 1"), stmt("GOTO"),
        stmt("GOTO ,1"), stmt("GO TO 10")}},
  });
}

// Each statement a rule rewrites, punched in card form, as decks in card form hold them (the
// way that such cards take is the one of cards no rule changes until the rule word is told).
TEST(Relaxed, RuleWordsInCardForm) {
  const std::pair<std::string, std::string> rewrites[] = {
      {"ACCEPT 10, K", "READ (5,10) K"},   {"PUNCH 10, K", "WRITE (7,10) K"},
      {"TYPE 10, K", "WRITE (6,10) K"},    {"PRINT 10, K", "WRITE (6,10) K"},
      {"READ 10, K", "READ (5,10) K"},     {"WRITE (6,*) K", "WRITE (6) K"},
      {"READ (5,*) K", "READ (5) K"},      {"GOTO 10", "GO TO 10"},
      {"IF (X) GOTO 10", "IF (X) GO TO 10"}, {"IF (X) PRINT 1, Y", "IF (X) WRITE (6,1) Y"},
  };
  for (const auto& [before, after] : rewrites) {
    expect_cases({{before.c_str(), {stmt(before), card("   10", before, "SEQ00010"), stmt("END"), ""},
                   {stmt(after), card("   10", after, "SEQ00010"), stmt("END"), ""}}});
  }
  expect_cases({{"PROGRAM", {stmt("PROGRAM MAIN"), stmt("X = 1")}, {"C     PROGRAM MAIN", stmt("X = 1")}}});
}

// A logical IF whose first card goes on straight from the deck is looked at for a ")" followed
// by a rule word, 16 bytes at a time: the condition's closing parenthesis at every column of
// one card, and at every column of the continuation card after a full first card.
TEST(Relaxed, RuleWordsAfterAConditionAtEveryColumn) {
  auto cut = [](const std::string& text) {  // 66 columns a card, trailing blanks dropped
    auto piece = [&text](std::size_t from) {
      std::string p = text.substr(from, 66);
      return p.erase(p.find_last_not_of(' ') + 1);
    };
    std::vector<std::string> cards = {stmt(piece(0))};
    for (std::size_t from = 66; from < text.size(); from += 66) cards.push_back(card("     1", piece(from)));
    return cards;
  };
  for (std::size_t n = 1; n <= 60; ++n) {
    std::string condition = "IF (" + std::string(n, 'B');
    for (std::string_view word : {"GOTO 1", "PRINT 1, X"}) {
      std::string after = word[0] == 'G' ? ") GO TO 1" : ") WRITE (6,1) X";
      std::string before = condition + ") " + std::string(word);
      if (before.size() > 66) continue;
      std::vector<std::string> deck = {stmt(before), stmt("END"), ""};
      std::vector<std::string> expected = cut(condition + after);
      expected.insert(expected.end(), {stmt("END"), ""});
      ASSERT_EQ(rewrite(lines(deck)).deck, lines(expected)) << before;
      // The same ")" in a string: nothing to rewrite.
      std::string quoted = condition + " .EQ. ')" + std::string(word) + "') Y = 1";
      if (quoted.size() <= 66) {
        std::vector<std::string> alone = {stmt(quoted), stmt("END"), ""};
        ASSERT_EQ(rewrite(lines(alone)).deck, lines(alone)) << quoted;
      }
    }
    std::string first = "IF (" + std::string(62, 'B');
    std::string second = std::string(n - 1, 'C') + ") GOTO 1";
    if (second.size() > 66) continue;
    std::vector<std::string> continued = {stmt(first), card("     1", second), stmt("END"), ""};
    std::vector<std::string> expected = cut(first + std::string(n - 1, 'C') + ") GO TO 1");
    expected.insert(expected.end(), {stmt("END"), ""});
    ASSERT_EQ(rewrite(lines(continued)).deck, lines(expected)) << second;
  }
}

TEST(Relaxed, ShortInputOutputFormsBecomeLongForms) {
  expect_cases({
      {"each verb with a statement number",
       {stmt("print 10, x, y"), stmt("TYPE 10, X"), stmt("PUNCH 10, X"), stmt("READ 10, X"),
        stmt("ACCEPT 10, X")},
       {stmt("WRITE (6,10) X, Y"), stmt("WRITE (6,10) X"), stmt("WRITE (7,10) X"),
        stmt("READ (5,10) X"), stmt("READ (5,10) X")}},
      {"without a list; a name as format; blanks of f dropped, of the list kept",
       {stmt("PRINT 10"), stmt("PRINT FMT, X"), stmt("PRINT 1 0 ,   X,  Y")},
       {stmt("WRITE (6,10)"), stmt("WRITE (6,FMT) X"), stmt("WRITE (6,10) X,  Y")}},
      {"with * the control list is the unit alone",
       {stmt("PRINT *, X"), stmt("READ *, X"), stmt("PRINT *")},
       {stmt("WRITE (6) X"), stmt("READ (5) X"), stmt("WRITE (6)")}},
      {"the long forms with * lose it; other long forms stay",
       {stmt("write (6, *) x"), stmt("READ(IN,*)X"), stmt("READ (5,10) X"),
        stmt("WRITE (6,*,ERR=9) X"), stmt("READ (5,*")},
       {stmt("WRITE (6) X"), stmt("READ (IN) X"), stmt("READ (5,10) X"),
        stmt("WRITE (6,*,ERR=9) X"), stmt("READ (5,*")}},
      {"after a logical IF's condition",
       {card("   30", "IF (X .EQ. 'A)') PRINT 10, X")},
       {card("   30", "IF (X .EQ. 'A)') WRITE (6,10) X")}},
      {"an = in parentheses, a string or a Hollerith constant does not make an assignment",
       {stmt("PRINT 10, (A(I), I=1,N)"), stmt("PRINT *, 'X = ', X"), stmt("PRINT 10, 2H= , X")},
       {stmt("WRITE (6,10) (A(I), I=1,N)"), stmt("WRITE (6) 'X = ', X"),
        stmt("WRITE (6,10) 2H= , X")}},
      {"assignments to variables named like the verbs stay, and so does a bad format",
       {stmt("PRINT(1) = 2"), stmt("PRINT = 1"), stmt("READ = 1"), stmt("TYPE(3) = 4"),
        stmt("PRINT (10), X"), stmt("PRINT 1A, X"), stmt("PRINT"), stmt("PRINT , X")},
       {stmt("PRINT(1) = 2"), stmt("PRINT = 1"), stmt("READ = 1"), stmt("TYPE(3) = 4"),
        stmt("PRINT (10), X"), stmt("PRINT 1A, X"), stmt("PRINT"), stmt("PRINT , X")}},
  });
}

TEST(Relaxed, RewrittenStatementsAreCutAnew) {
  std::string list = "A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, UU";  // 62
  expect_cases({
      {"a longer text gets a continuation card; the first card keeps columns 1-6 and 73-80",
       {card("   10", "PRINT 100, " + list.substr(0, 55), "SEQ00010")},
       {card("   10", "WRITE (6,100) " + list.substr(0, 52), "SEQ00010"),
        card("     1", list.substr(52, 3))}},
      {"continuation cards keep their columns 1-6 and 73-80",
       {card("", "TYPE 100, " + list.substr(0, 56), "AB000010"), card("     2", "V, W", "AB000020")},
       {card("", "WRITE (6,100) " + list.substr(0, 52), "AB000010"),
        card("     2", list.substr(52, 4) + "V, W", "AB000020")}},
      {"a shorter text leaves a card with an empty field",
       {stmt("WRITE (6, *) A,"), card("     1", "B")},
       {stmt("WRITE (6) A," + std::string(51, ' ') + "B"), card("     1", "")}},
      {"a first card with a label alone",
       {"   10", card("     1", "PRINT 10, X")},
       {"   10 ", card("     1", "WRITE (6,10) X")}},
      {"the text is cut at 66 columns, wherever that falls",
       {stmt(ending_with("IF (X) GOTO")), card("     1", "10")},
       {stmt(std::string(55, ' ') + "IF (X) GO T"), card("     1", "O 10")}},
  });
}

TEST(Relaxed, SeparatorAfterEveryEndCard) {
  struct LineCase {
    const char* what;
    std::vector<std::string> before, after;
    std::vector<long> lines;
  };
  const LineCase cases[] = {
      {"after END, with the line of the END card; the lines after it go on",
       {stmt("END"), stmt("SUBROUTINE S"), stmt("END")},
       {stmt("END"), "", stmt("SUBROUTINE S"), stmt("END"), ""},
       {1, 1, 2, 3, 3}},
      {"not when a blank card follows", {stmt("END"), "", stmt("X = 1")},
       {stmt("END"), "", stmt("X = 1")}, {1, 2, 3}},
      {"labelled, lower case, through a tab, blanks around it",
       {"  99  end  ", "\tEnd", "C"},
       {"  99  END  ", "", stmt("END"), "", "C"},
       {1, 1, 2, 2, 3}},
      {"not after END with a continuation card, nor after other text",
       {stmt("END"), card("     1", "X"), stmt("END X"), stmt("ENDFILE 3"), stmt("E N D")},
       {stmt("END"), card("     1", "X"), stmt("END X"), stmt("ENDFILE 3"), stmt("E N D")},
       {1, 2, 3, 4, 5}},
      {"a continuation card that a rewrite adds has the line of the card before it",
       {stmt("PRINT 100, " + std::string(55, 'A')), stmt("END")},
       {stmt("WRITE (6,100) " + std::string(52, 'A')), card("     1", "AAA"), stmt("END"), ""},
       {1, 1, 2, 2}},
  };
  for (const LineCase& c : cases) {
    Rewritten r = rewrite(lines(c.before));
    EXPECT_EQ(r.deck, lines(c.after)) << c.what;
    EXPECT_EQ(r.lines, c.lines) << c.what;
  }
}

TEST(Relaxed, TellsTheOriginalOfEachCard) {
  std::string deck = "\tprint 10, x\n      END\n";
  DeckReader raw(deck, "deck.f");
  RelaxedReader relaxed(raw);
  EXPECT_EQ(relaxed.name(), "deck.f");
  std::string_view line;
  bool overlong = true;
  ASSERT_TRUE(relaxed.next_line(line, overlong));
  EXPECT_EQ(relaxed.original(), "\tprint 10, x");
  EXPECT_TRUE(relaxed.changed());
  EXPECT_FALSE(relaxed.inserted() || overlong);
  ASSERT_TRUE(relaxed.next_line(line, overlong));
  EXPECT_EQ(relaxed.original(), "      END");
  EXPECT_FALSE(relaxed.changed());
  ASSERT_TRUE(relaxed.next_line(line, overlong));
  EXPECT_EQ(relaxed.original(), "");
  EXPECT_TRUE(relaxed.changed() && relaxed.inserted());
  EXPECT_EQ(relaxed.line_number(), 2);
  EXPECT_FALSE(relaxed.next_line(line, overlong));
  EXPECT_EQ(relaxed.line_number(), 2) << "the line of the card delivered last stays";
}

TEST(Relaxed, OverlongIsWhatTheDeckSaid) {
  std::string deck = stmt("X = 1" + std::string(80, ' ') + "9") + "\n";
  DeckReader raw(deck);
  RelaxedReader relaxed(raw);
  std::string_view line;
  bool overlong = false;
  ASSERT_TRUE(relaxed.next_line(line, overlong));
  EXPECT_TRUE(overlong);
  EXPECT_EQ(line.size(), 80u);
}

// A PRINT statement whose string opens at the end of card `open` (a card without lower case)
// and closes two cards later, on the last card; lower case before, inside and after it.
std::vector<std::string> long_print(int open) {
  std::vector<std::string> deck = {stmt("print 10, x")};
  for (int i = 1; i <= open + 2; ++i) {
    std::string field = i == open ? ending_with(", 'AB") : i == open + 2 ? "cd', y" : ", a";
    deck.push_back(card(std::string(5, ' ') + static_cast<char>('1' + i % 9), field));
  }
  return deck;
}

TEST(Relaxed, StatementsPastTheBoundGetTheCardRulesOnly) {
  constexpr int kBound = RelaxedReader::kMaxStatementCards;
  Rewritten r = rewrite(lines(long_print(kBound - 3)));
  EXPECT_EQ(r.deck.substr(0, 21), stmt("WRITE (6,10) X") + "\n") << "rewritten at the bound";
  EXPECT_NE(r.deck.find("cd', Y"), std::string::npos);

  // The string opens on the first card past the bound.
  std::vector<std::string> past = long_print(kBound);
  r = rewrite(lines(past));
  std::vector<std::string> expected;
  for (std::string c : past) {
    for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    expected.push_back(c);
  }
  expected[kBound + 1] = past[kBound + 1];  // , a inside the string
  expected[kBound + 2] = card(past[kBound + 2].substr(0, 6), "cd', Y");
  EXPECT_EQ(r.deck, lines(expected)) << "past the bound, the string is still followed";
  EXPECT_EQ(r.lines.size(), past.size());
}

TEST(Relaxed, AnyNumberOfContinuationCardsPassesThrough) {
  std::string deck = stmt("x = 'a") + "\n";
  for (int i = 0; i < 100000; ++i) deck += card("     1", "b") + "\n";
  deck += card("     1", "' + y") + "\n" + stmt("end") + "\n";
  Rewritten r = rewrite(deck);
  ASSERT_EQ(r.lines.size(), 100004u);
  EXPECT_EQ(r.lines.back(), 100003);
  std::string tail = card("     1", "b") + "\n" + card("     1", "' + Y") + "\n" + stmt("END") + "\n\n";
  EXPECT_EQ(r.deck.substr(r.deck.size() - tail.size()), tail) << "the string is followed to its end";
}

TEST(Relaxed, EveryCardOfAnyInputFitsAndKeepsItsLineOrder) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const std::string alphabet = " \t'hH0123456789(),=*.aAbCdDeEnNgGoOtTpPrRiIfF!c\r";
  for (int round = 0; round < 200; ++round) {
    std::string deck;
    for (int i = static_cast<int>(next() % 60); i > 0; --i) {
      for (int n = static_cast<int>(next() % 90); n > 0; --n) deck += alphabet[next() % alphabet.size()];
      deck += '\n';
    }
    Rewritten r = rewrite(deck);  // every card at most 80 columns, checked in rewrite()
    for (std::size_t i = 1; i < r.lines.size(); ++i) ASSERT_LE(r.lines[i - 1], r.lines[i]);
  }
}

// The first look at a card, 16 bytes at a time, against the same look byte by byte: every byte
// that matters at every column and for every card length. The card lies in memory of its own
// size, so that a look past its end is caught (by the sanitizers).
TEST(Relaxed, FirstLookAtACardAgreesWithTheByteLoop) {
  const unsigned char bytes[] = {'\t', 'a', 'h', 'z', '`', '{', 0x1F, 0x20, 0x5F, 0x60,
                                 0x7F, 0x80, 0xE1, 0xFF, 0x00, '\r', 'A', '\''};
  for (unsigned char b : bytes) {
    for (std::size_t size = 1; size <= kCardColumns; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::unique_ptr<char[]> c(new char[size]);
        std::memset(c.get(), 'X', size);
        c[at] = static_cast<char>(b);
        bool plain = in_card_characters(std::string_view(c.get(), size));
        ASSERT_EQ(plain, in_card_characters_bytewise(c.get(), size))
            << "byte " << int(b) << " at " << at << " of " << size;
        if (plain) {
          ASSERT_FALSE(card_marks_bytewise(c.get(), size).any()) << int(b) << " at " << at;
        }
      }
    }
  }
}

// A deck in card form comes out of the reader line for line as the deck reader gives it: the
// same cards, line numbers and overlong marks, also where the deck reader takes a carriage
// return off a line's end, cuts a long line, or ends without a line end. Each deck is read
// whole from memory and, through a file, cut by the end of the first 64 KiB at every byte.
TEST(Relaxed, DecksInCardFormComeOutAsTheDeckReaderGivesThem) {
  const std::string sequenced = card("", "X = 1", "SEQ00010"), full = card("   10", std::string(66, 'A'), "SEQ00020");
  const std::vector<std::string> decks = {
      lines({"C comment\r", stmt("X = 1") + "\r", stmt("END") + "\r", "\r", stmt("Y = 2")}),
      lines({sequenced, full, card("     1", "+ B", "SEQ00030"), "C" + std::string(79, '-'),
             "C" + std::string(80, '-'), stmt("Z = 3") + std::string(70, ' '), stmt("END"), ""}),
      lines({full + "X", full + "\r", full + "\r\r", stmt("END"), "", "C", stmt("W = 4")}),
      lines({stmt("IF (X) Y = 1"), card("     1", "+ 2"), stmt("READ (5,1) A"), stmt("END"), ""}) +
          stmt("V = 5"),
  };
  auto through = [](LineSource& source) {
    std::string out;
    std::string_view line;
    bool overlong = false;
    while (source.next_line(line, overlong))
      out += std::to_string(source.line_number()) + (overlong ? "+" : "-") + std::string(line) + "\n";
    return out;
  };
  constexpr std::size_t kFirstRead = 1 << 16;
  TempDir dir;
  for (const std::string& run : decks) {
    DeckReader plain(run), raw(run);
    RelaxedReader relaxed(raw);
    std::string expected = through(plain);
    ASSERT_EQ(through(relaxed), expected) << run;
    std::string filler;
    while (filler.size() + 10 <= kFirstRead - run.size()) filler += "C\n";
    for (std::size_t cut = 0; cut <= run.size(); ++cut) {
      std::string deck = filler + std::string(kFirstRead - cut - filler.size() - 1, 'C') + "\n" + run;
      write_file(dir.path() / "deck", deck);
      DeckFile file((dir.path() / "deck").string()), again((dir.path() / "deck").string());
      DeckReader from_file(file.fd(), "deck"), plain_file(again.fd(), "deck");
      RelaxedReader read(from_file);
      ASSERT_EQ(through(read), through(plain_file)) << "cut " << cut << " in " << run;
    }
  }
}

// A card goes on straight from the deck only when the bytes after it show that no
// continuation card follows; a deck read from a file is in memory 64 KiB at a time. Each of
// these short runs of cards, cut by the end of the first 64 KiB at each of its bytes, is
// rewritten as it is when the whole deck is in memory.
TEST(Relaxed, CardsReadAheadOrNotWhereverTheDeckIsCut) {
  const std::vector<std::string> runs = {
      lines({stmt("X = A"), card("     1", "+ 'ab' // b"), stmt("Y = 1")}),
      lines({stmt("Y = 'AB"), "\t1cd' + y", stmt("Z = 2")}),
      lines({stmt("IF (X) GOTO 10"), stmt("END"), stmt("A = 1"), stmt("END"), ""}),
      lines({stmt("A = 1"), card("     2", "B"), "C done", stmt("WRITE (6,*) X")}),
      lines({stmt("Q = 2HAB"), "     1CD", "   10\tcontinue", "\t\t", stmt("END")}),
      lines({stmt("R = 1"), "\r", stmt("S = 2"), "     \r", "    1\r", "*", stmt("T = 3")}),
      lines({stmt("X = 'AB"), card("     1", "CD"), card("     2", "ef' // g"), stmt("END"), "",
             stmt("Y = 1")}),
      lines({stmt("END"), "", "", stmt("END"), " ", stmt("Z = 1"), card("     1", "+ 2"),
             card("     1", "+ 3"), "C", stmt("END")}),
  };
  // And a control character in each of columns 1-7 of the line after a statement, which the
  // look at columns 1-6 takes as one word.
  std::vector<std::string> with_controls = runs;
  for (char control : {'\t', '\r', '\x01'}) {
    for (std::size_t at = 0; at <= 6; ++at) {
      std::string next = card("     1", "Y = 2");
      next[at] = control;
      with_controls.push_back(lines({stmt("X = 1"), next, stmt("Z = 3")}));
    }
  }
  fs::path dir = fs::temp_directory_path() / ("fort2pli_cut_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const std::string& run : with_controls) {
    for (std::size_t cut = 0; cut <= run.size(); ++cut) {
      std::string deck = cut_by_first_read(run, cut);
      write_file(dir / "deck", deck);
      DeckFile file((dir / "deck").string());
      DeckReader from_file(file.fd(), "deck");
      Rewritten read = rewrite(from_file), whole = rewrite(deck);
      ASSERT_EQ(read.deck, whole.deck) << "cut " << cut << " in " << run;
      ASSERT_EQ(read.lines, whole.lines) << "cut " << cut << " in " << run;
      ASSERT_EQ(read.told, whole.told) << "cut " << cut << " in " << run;
    }
  }
  fs::remove_all(dir);
}

// ---- Golden pairs and the command line ----

std::vector<fs::path> golden_pairs() { return source_files("tests/decks/relaxed", ".f"); }

class RelaxedGolden : public ::testing::TestWithParam<fs::path> {};

TEST_P(RelaxedGolden, RewritesTheDeckAsExpected) {
  fs::path expected = GetParam();
  expected.replace_extension(".rewritten");
  EXPECT_EQ(rewrite(read_file(GetParam()).value()).deck, read_file(expected).value());
}

std::string pair_name(const ::testing::TestParamInfo<fs::path>& info) {
  return info.param.stem().string();
}

INSTANTIATE_TEST_SUITE_P(Pairs, RelaxedGolden, ::testing::ValuesIn(golden_pairs()), pair_name);

// What a run left in its folder: the listing (standard output) and the three files.
struct Files {
  std::string listing;
  std::optional<std::string> punlist, declist, prglist;
  bool operator==(const Files&) const = default;
};

Files files_of(const TempDir& dir, const Command& run) {
  return {run.out, read_file(dir.path() / "PUNLIST"), read_file(dir.path() / "DECLIST"),
          read_file(dir.path() / "PRGLIST")};
}

// The rewritten deck that --print-deck prints, translated by a default run, gives exactly the
// files and listing of the --relaxed run on the original deck.
void expect_print_deck_translates_as_relaxed(const std::string& deck, const std::string& what) {
  SCOPED_TRACE(what);
  TempDir printing, relaxed, plain;
  Command printed = run_command(printing.str(), "--relaxed --print-deck", deck);
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_TRUE(fs::is_empty(printing.path())) << "--print-deck writes no file";
  Command relaxed_run = run_command(relaxed.str(), "--relaxed", deck);
  Command plain_run = run_command(plain.str(), "", printed.out);
  EXPECT_EQ(relaxed_run.status, 0);
  EXPECT_EQ(files_of(relaxed, relaxed_run), files_of(plain, plain_run));
  EXPECT_TRUE(read_file(relaxed.path() / "PUNLIST").has_value());
}

TEST(RelaxedCommand, PrintedDecksTranslateAsTheRelaxedRun) {
  for (const fs::path& deck : golden_pairs()) {
    fs::path rewritten = deck;
    rewritten.replace_extension(".rewritten");
    TempDir dir;
    Command printed =
        run_command(dir.str(), "--relaxed --print-deck '" + deck.string() + "'", "");
    EXPECT_EQ(printed.out, read_file(rewritten).value()) << deck.filename();
    expect_print_deck_translates_as_relaxed(read_file(deck).value(), deck.filename().string());
  }
  expect_print_deck_translates_as_relaxed(
      stmt("X = 1\r") + "\r\n" + stmt(std::string(73, 'Y') + "\r") + "\r\n" + stmt("END"),
      "cards that end with a carriage return");
}

// The examples need no rewrite: with --relaxed they translate to their checked-in files, and so
// does their printed deck.
TEST(RelaxedCommand, LeavesDecksInCardFormAsTheyAre) {
  for (const fs::path& deck : source_files("examples", ".f")) {
    SCOPED_TRACE(deck.filename().string());
    std::string text = read_file(deck).value();
    TempDir dir;
    EXPECT_EQ(run_command(dir.str(), "--relaxed --print-deck", text).out, text);
    Command run = run_command(dir.str(), "--relaxed", text);
    fs::path punlist = deck, listing = deck;
    EXPECT_EQ(run.out, read_file(listing.replace_extension(".listing")));
    EXPECT_EQ(read_file(dir.path() / "PUNLIST"), read_file(punlist.replace_extension(".punlist")));
  }
}

TEST(RelaxedCommand, MessagesNameTheLinesOfTheOriginalDeck) {
  std::string deck = "\tprint 10, " + std::string(60, 'a') + "\n" +  // a card is added
                     "10\tformat (f5.1)\n" +
                     stmt("END") + "\n" +                 // a separator is inserted
                     stmt("SUBROUTINE S") + "\n" +
                     "\tbad stuff\n" +                    // line 5
                     "\tx = 1" + std::string(80, ' ') + "2\n" +  // line 6, longer than 80
                     stmt("END");                          // the last line
  TempDir dir;
  write_file(dir.path() / "old.f", deck);
  // The card after a statement is read before its diagnostic is written.
  const char* overlong = "old.f:6: line longer than 80 columns; columns 81 on ignored\n";
  Command relaxed = run_command(dir.str(), "--relaxed old.f", "");
  EXPECT_EQ(relaxed.err, std::string(overlong) +
                             "old.f:5: UNRECOGNIZABLE FORTRAN STATEMENT\n"
                             "fort2pli: 2 units translated, 1 diagnostics\n");
  EXPECT_EQ(run_command(dir.str(), "--relaxed --print-deck old.f", "").err, overlong);
  // Read as it stands, the same deck loses the card after END and its last unit.
  Command plain = run_command(dir.str(), "old.f", "");
  EXPECT_NE(plain.err.find("old.f:4: card after END discarded"), std::string::npos) << plain.err;
  EXPECT_NE(plain.err.find("old.f:7: END card is the last line"), std::string::npos) << plain.err;
}

TEST(RelaxedCommand, BatchesReadEveryDeckThroughTheStage) {
  TempDir dir, single;
  std::vector<fs::path> decks = golden_pairs();
  std::string args = "--relaxed -j 2 -C out";
  for (const fs::path& deck : decks) args += " '" + deck.string() + "'";
  Command batch = run_command(dir.str(), args, "");
  ASSERT_EQ(batch.status, 0) << batch.err;
  for (const fs::path& deck : decks) {
    SCOPED_TRACE(deck.filename().string());
    Command run = run_command(single.str(), "--relaxed '" + deck.string() + "'", "");
    fs::path folder = dir.path() / "out" / deck.stem();
    EXPECT_EQ(read_file(folder / "LISTING"), run.out);
    EXPECT_EQ(read_file(folder / "PUNLIST"), read_file(single.path() / "PUNLIST"));
  }
}

TEST(RelaxedCommand, PrintDeckTakesNoLockAndReportsFaults) {
  TempDir dir;
  DirLock held(dir.str());  // a run here would be refused
  Command printed = run_command(dir.str(), "--relaxed --print-deck", "\tend\n");
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, stmt("END") + "\n\n");
  EXPECT_TRUE(fs::is_empty(dir.path()));

  Command missing = run_command(dir.str(), "--relaxed --print-deck missing.f", "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "fort2pli: missing.f: No such file or directory\n");
  Command full = run_command(dir.str(), "--relaxed --print-deck", "\tend\n", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "fort2pli: standard output: No space left on device\n");
}

// The translation report of a --relaxed run shows each card it changed with its original.
TEST(RelaxedCommand, TheReportShowsTheOriginalOfEveryChangedCard) {
  TempDir dir;
  std::string deck = stmt("print 10, x") + "\n" + card("   10", "FORMAT (F5.1)") + "\n" +
                     stmt("END") + "\n";
  ASSERT_EQ(run_command(dir.str(), "--relaxed --html", deck).status, 0);
  std::string page = read_file(dir.path() / "report.html").value();
  EXPECT_NE(page.find("WRITE (6,10) X<span class=o title=\"the card before it was rewritten\">"
                      "<i>before</i>      print 10, x</span>"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<i>before</i>"), 1u) << "the WRITE card";
  EXPECT_EQ(occurrences(page, "<i>added</i>"), 1u) << "the separator";
  ASSERT_EQ(run_command(dir.str(), "--html", deck).status, 0);
  EXPECT_EQ(occurrences(read_file(dir.path() / "report.html").value(), "<i>before</i>"), 0u);
}

}  // namespace
}  // namespace fort2pli::testing
