// The statement writer of --f77 and the PL/I lines it writes: a long line breaks outside its
// strings, a string too long for a line goes as pieces joined by ||, a statement its
// 200-character cut left inside a string is closed and reported, and a line wider than PUNLIST
// breaks outside its strings. Through the writer's functions, then through translations.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "checks.h"
#include "driver/pli_lines.h"
#include "splitmix.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

std::string folded(std::string_view text, std::string_view indent = "    ") {
  std::string out;
  fold_statement_line(text, indent, [&](std::string_view line) { out.append(line) += '\n'; });
  return out;
}

std::vector<std::string> split(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  split_long_line(text, most, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// `n` letters A to Z over and over: a string's characters whose place can be told.
std::string letters(std::size_t n, std::size_t from = 0) {
  std::string s;
  for (std::size_t i = from; i < from + n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

struct FoldCase {
  const char* what;
  std::string text;      // the line as DISK makes it, indentation first
  std::string expected;  // the lines written, one "\n" after each
};

TEST(PliLines, BreakALineOutsideItsStrings) {
  const std::string a50(50, 'A'), b55(55, 'B'), m61(61, 'M'), x55(55, 'X');
  const std::string text_of_60 = "P Q, R S, T U, " + letters(45);
  const FoldCase cases[] = {
      {"a blank or comma inside a string is no place to break",
       "    CALL F(" + a50 + ",'X = 1, Y = 2');", "    CALL F(" + a50 + "\n    ,'X = 1, Y = 2');\n"},
      {"a string the line would cut, without a blank before it, goes whole to the next line",
       "    CALL G(" + b55 + "||'ABCDEFGHIJ');", "    CALL G(" + b55 + "||\n    'ABCDEFGHIJ');\n"},
      {"so does a bit string, its B with it", "    L=(" + m61 + "|'1'B);",
       "    L=(" + m61 + "|\n    '1'B);\n"},
      {"a string ending in column 71 stays; a blank in column 72 begins the next line",
       "    S = " + std::string(53, 'S') + " || 'ABCD' || T;",
       "    S = " + std::string(53, 'S') + " || 'ABCD'\n     || T;\n"},
      // Read as FORTRAN, 3H would count a Hollerith constant that takes the apostrophe.
      {"a digit and an H in a name count nothing", "    CALL F(A_3H,'" + text_of_60 + "');",
       "    CALL F(A_3H\n    ,'" + text_of_60 + "');\n"},
      {"the apostrophes of a comment open no string",
       "    /* IT'S " + x55 + " YZW'V */", "    /* IT'S " + x55 + "\n     YZW'V */\n"},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(folded(c.text), c.expected) << c.what;
}

TEST(PliLines, WriteAStringTooLongForALineAsPieces) {
  const std::string c100 = letters(100);
  std::string with_quote = letters(100);
  with_quote.replace(60, 2, "''");  // characters 9 + 60 and 9 + 61: columns 70 and 71
  const std::string bits70 = std::string(35, '1') + std::string(35, '0');
  const FoldCase cases[] = {
      {"each piece a whole constant, the next after ||", "    S = '" + c100 + "';",
       "    S = '" + c100.substr(0, 61) + "'\n     || '" + c100.substr(61) + "';\n"},
      {"'' is never parted: it begins the next piece", "    S = '" + with_quote + "';",
       "    S = '" + with_quote.substr(0, 60) + "'\n     || '" + with_quote.substr(60) + "';\n"},
      {"a bit string's pieces are bit strings", "    L = '" + bits70 + "'B;",
       "    L = '" + bits70.substr(0, 60) + "'B\n     || '" + bits70.substr(60) + "'B;\n"},
      {"a piece fills the line its string begins on",
       "    CALL P(X, '" + letters(140) + "', Y);",
       "    CALL P(X, '" + letters(55) + "'\n     || '" + letters(61, 55) + "'\n     || '" +
           letters(24, 116) + "', Y);\n"},
      {"a deeper block's pieces", std::string(30, ' ') + "S = '" + letters(60) + "';",
       std::string(30, ' ') + "S = '" + letters(35) + "'\n" + std::string(30, ' ') + " || '" +
           letters(25, 35) + "';\n"},
  };
  for (const FoldCase& c : cases) {
    std::string_view indent = std::string_view(c.text).substr(0, c.text.find_first_not_of(' '));
    EXPECT_EQ(folded(c.text, indent), c.expected) << c.what;
  }
}

// A string at every column near the end of the line, of every length up to longer than a
// line, after code with and without blanks, in blocks of every depth: the promises of the
// writer (tests/checks.h).
TEST(PliLines, KeepEveryStringWholeWhereverItStands) {
  const std::string indents[] = {"    ", "       ", std::string(30, ' ')};
  for (std::string_view indent : indents)
    for (bool blanks : {true, false})
      for (std::size_t column = 50; column <= 80; ++column)
        for (std::size_t length : {1, 2, 5, 9, 30, 66, 67, 120})
          for (std::string_view before : {" = ", "||", ", "})
            for (std::string_view kind : {"'", "'B"}) {
              std::string text(indent);
              while (text.size() + before.size() < column)
                text += blanks && text.size() % 9 == 0 ? ' ' : 'N';
              std::string characters = kind == "'B" ? std::string(length, '1') : letters(length);
              if (kind == "'" && length > 4) characters.replace(length / 2, 2, "''");
              text.append(before).append("'").append(characters).append(kind).append(", X, Y;");
              EXPECT_EQ(broken_fold(text, indent), "") << text << "\n" << folded(text, indent);
            }
}

// Random lines of names, operators, strings (blanks, commas and '' inside), bit strings and
// comments: the same promises.
TEST(PliLines, KeepRandomLinesWhole) {
  SplitMix64 random(72);
  const std::string_view pieces[] = {"A", "BB", "X1", " ", ", ", "(", ")", " || ", "=", "+",
                                     "'", "''", "'B", "/*", "*/", "1", "'X, Y'", "'A B'"};
  for (int n = 0; n < 3000; ++n) {
    std::string indent(3 * random.below(11), ' ');
    std::string text = indent;
    const std::size_t length = indent.size() + 1 + random.below(200 - indent.size());
    while (text.size() < length) text += pieces[random.below(std::size(pieces))];
    text.resize(std::min<std::size_t>(text.size(), 200));
    ASSERT_EQ(broken_fold(text, indent), "") << text << "\n" << folded(text, indent);
  }
}

// A break at the blank between a string and a name B leaves the blank on the next line: no bit
// string is made of them, wherever the break falls.
TEST(PliLines, ABreakBeforeANameBAfterAStringMakesNoBitString) {
  for (std::size_t column = 50; column <= 72; ++column) {
    std::string text = "    X= F(";
    text.resize(column - 8, 'A');
    text += ",'IT''S'  B(5), C)";
    ASSERT_EQ(broken_fold(text, "    "), "") << text << "\n" << folded(text, "    ");
  }
}

struct CutCase {
  const char* what;
  std::string text;
  std::string expected;  // empty: not inside a string, left as it is
};

TEST(PliLines, CloseAStatementItsCutLeftInsideAString) {
  auto fill = [](std::string text, char with) { return text + std::string(200 - text.size(), with); };
  const std::string call = "    CALL F(G(1, '", assignment = "    S = 'IT''S ";
  std::string pair_at_cut = fill(assignment, 'Q');
  pair_at_cut.replace(197, 2, "''");  // the closing "';" needs 198 and 199
  std::string operator_near = fill("    L = ((", 'M');
  operator_near.replace(190, 10, "  &  X & '");
  const CutCase cases[] = {
      {"the string, the parentheses and the statement closed in its last characters",
       fill(call, 'A'), fill(call, 'A').substr(0, 196) + "'));"},
      {"'' is never parted", pair_at_cut, pair_at_cut.substr(0, 197) + "';"},
      {"no room for even '' where the string opens: the code before gives way after an operator",
       operator_near, operator_near.substr(0, 195) + "''));"},
      {"a cut in code is left as it is", fill("    X = 'AB' + ", 'Y'), ""},
      {"so is a cut in a comment", fill("    /* IT'S ", 'Z'), ""},
  };
  for (const CutCase& c : cases) {
    Text<200> line(c.text);
    EXPECT_EQ(close_cut_string(line), !c.expected.empty()) << c.what;
    EXPECT_EQ(std::string(line.view()), c.expected.empty() ? c.text : c.expected) << c.what;
    EXPECT_LE(line.size(), 200u) << c.what;
  }
}

// A line wider than PUNLIST's 120 columns, a DECLARE with an INITIAL string say, which is not
// folded but written in pieces.
TEST(PliLines, SplitALineWiderThanTheFileOutsideItsStrings) {
  const std::string head = "    DECLARE T(3) CHARACTER (40) STATIC INITIAL (";
  const std::string item = "'" + letters(38) + "'";
  const std::string head_w = "    DECLARE W CHARACTER (150) STATIC INITIAL (";
  std::string long_string = "'" + letters(150) + "'";
  const std::size_t pair = 119 - head_w.size();  // '' as characters 120 and 121 of the line
  long_string.replace(pair, 2, "''");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"before a string that a line can hold", head + item + "," + item + ", 'IT''S A B, C');",
       {head + item, "," + item + ", 'IT''S A B, C');"}},
      {"a string longer than a line runs on, '' never parted", head_w + long_string + ");",
       {head_w + long_string.substr(0, pair), long_string.substr(pair) + ");"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text, 120), c.lines) << c.what;
    std::string whole;
    for (const std::string& line : split(c.text, 120)) whole += line;
    EXPECT_EQ(whole, c.text) << c.what << ": nothing added, nothing lost";
  }
}


// ---- Through translations ----

Result translate_with(std::string_view deck, bool f77) {
  TempDir dir;
  RunSettings settings;
  settings.f77 = f77;
  return translate(deck, dir.path(), settings);
}

// The cards of one statement: its first card and as many continuation cards as it takes.
std::vector<std::string> statement_cards(std::string_view text) {
  std::vector<std::string> cards;
  for (std::size_t at = 0; at < text.size(); at += 66)
    cards.push_back((at == 0 ? "      " : "     1") + std::string(text.substr(at, 66)));
  return cards;
}

std::string deck_of(const std::vector<std::string>& cards) {
  return program(std::vector<std::string_view>(cards.begin(), cards.end()));
}

std::vector<std::string_view> body_lines(const Result& r, std::string& body) {
  body = body_of_punlist(r.punlist.value_or(""));
  return lines_of(body);
}

// n names joined by .AND., as the PL/I of --f77 spreads them.
std::string ands(int n, std::string_view last) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L.AND.";
  return s.append(last);
}

TEST(F77StatementWriter, WritesAStringTooLongForALineAsPieces) {
  const std::string name = letters(60);
  const std::string deck = program({"PAUSE " + name});
  EXPECT_EQ(body_of_punlist(translate_with(deck, true).punlist.value_or("")),
            "    DISPLAY ('PAUSE" + name.substr(0, 51) + "'\n     || '" + name.substr(51) + "');\n");
  // The default run cuts the line after column 71, in the string.
  std::string body;
  EXPECT_NE(broken_strings(body_lines(translate_with(deck, false), body)), "") << body;
}

// Bit strings after the blanks of their operators, at every column near 72: the breaks the
// default run makes keep them whole already, and the lines are the default run's.
TEST(F77StatementWriter, FoldsALineWhoseBreaksKeepItsStringsAsTheDefaultRun) {
  for (int n = 1; n <= 12; ++n) {
    const std::string deck =
        program({std::string(n, 'L') + " = .TRUE. .AND. .FALSE. .OR. .TRUE. .AND. .FALSE. .OR.",
                 "     1 .TRUE. .AND. .FALSE. .OR. .TRUE. .AND. .FALSE. .OR. .TRUE."});
    const Result f77 = translate_with(deck, true);
    std::string body;
    EXPECT_EQ(broken_strings(body_lines(f77, body)), "") << body;
    EXPECT_EQ(f77.punlist, translate_with(deck, false).punlist);
  }
}

// A logical IF whose condition and assignment are each cut inside their last bit string, and
// the same assignment alone: each statement reported once, each line closed within 200.
TEST(F77StatementWriter, ClosesAndReportsAStatementCutInsideAString) {
  const std::string assignment = "MMMM=((" + ands(31, ".FALSE.))");
  std::vector<std::string> cards = statement_cards("IF(LLLLL.AND." + ands(30, ".TRUE.)") + assignment);
  for (const std::string& card : statement_cards(assignment)) cards.push_back(card);
  const std::string deck = deck_of(cards);

  const Result f77 = translate_with(deck, true);
  EXPECT_EQ(diagnostics(f77), "STATEMENT TOO LONG, STRING CUT\nSTATEMENT TOO LONG, STRING CUT\n");
  std::string body;
  std::vector<std::string_view> lines = body_lines(f77, body);
  EXPECT_EQ(broken_strings(lines), "") << body;
  // Each line DISK wrote, its continuations joined, is a whole statement of at most 200.
  std::vector<std::string> written;
  for (std::string_view line : lines)
    if (line.starts_with("     ")) written.back() += line.substr(4);
    else written.emplace_back(line);
  ASSERT_EQ(written.size(), 3u) << body;
  for (const std::string& line : written) {
    EXPECT_LE(line.size(), 200u) << line;
    EXPECT_TRUE(line.ends_with(";") && line.find("''") != std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '('), std::count(line.begin(), line.end(), ')'))
        << line;
  }
  EXPECT_EQ(written[1], written[2]) << "the assignment is the same alone";

  const Result plain = translate_with(deck, false);
  EXPECT_EQ(diagnostics(plain), "");
  EXPECT_NE(broken_strings(body_lines(plain, body)), "") << body;
}

TEST(F77StatementWriter, FoldsCommentsWithApostrophesAsTheDefaultRun) {
  const std::string deck = program({"C IT'S A COMMENT THAT RUNS ON, PAST COLUMN 72 OF THE LINE, ON AND ON'",
                                    "C '" + std::string(66, 'Q') + "'", "X = 1"});
  EXPECT_EQ(translate_with(deck, true).punlist, translate_with(deck, false).punlist);
}

}  // namespace
}  // namespace fort2pli::testing
