// The driver: cards, the scanner, the statement writer and the unit frame.
#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

// A comment card whose text, after its leading blank is removed, is `text` (70 at most).
std::string comment_card(std::string_view text) { return "C " + std::string(text); }

struct FoldCase {
  const char* what;
  std::string deck;
  std::string body;
};

TEST(StatementWriter, FoldsLinesOf72OrMoreAtTheLastBlankOrCommaBeforeColumn72) {
  std::string a64(64, 'A'), t61(61, 'T'), t62(62, 'T'), name70(70, 'N');
  // 70 characters of text whose 57th is a blank: the line of 80 breaks at column 64.
  std::string t70 = std::string(56, 'U') + " " + std::string(13, 'V');
  const FoldCase cases[] = {
      {"71 characters stay one line", program({comment_card(t61)}),
       "    /* " + t61 + " */\n"},
      {"72 characters break at the blank before the comment's end", program({comment_card(t62)}),
       "    /* " + t62 + "\n     */\n"},
      {"a comma in column 72 itself begins the next line",
       program({comment_card(a64 + ",BBBBB")}), "    /* " + a64 + "\n    ,BBBBB */\n"},
      {"the last blank at or before column 72 is used", program({comment_card(t70)}),
       "    /* " + std::string(56, 'U') + "\n     " + std::string(13, 'V') + " */\n"},
      {"without a blank or comma the line is cut after column 71",
       program({name70.substr(0, 66), "     1" + name70.substr(66) + " = 1"}),
       "    " + name70.substr(0, 67) + "\n    " + name70.substr(67) + "= 1;\n"},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(body_of(c.deck), c.body) << c.what;
}

TEST(StatementWriter, CutsTheStatementAt200CharactersWithItsIndentation) {
  // 70 + 70 characters of name, "= ", and more: the text reaching DISK is cut at 200 in all,
  // indentation included, losing the ";".
  std::string deck = program({"X = " + std::string(60, 'A'), "     1+" + std::string(65, 'B'),
                              "     2+" + std::string(65, 'C'), "     3+" + std::string(65, 'D')});
  std::string body = body_of(deck);
  std::string joined;
  for (std::size_t at = 0, nl; (nl = body.find('\n', at)) != std::string::npos; at = nl + 1)
    joined += body.substr(at, nl - at).substr(4);
  EXPECT_EQ(joined.size(), 196u);
  EXPECT_EQ(joined.back(), 'C');
}

TEST(Cards, CommentsKeepTheirTextBetweenColumnsTwoAnd72) {
  EXPECT_EQ(body_of(program({"C", "C     THIS IS A TEST", "C X  Y  */ CLOSE"})),
            "        \n"
            "    /* THIS IS A TEST */\n"
            "    /* X  Y  * / CLOSE */\n");
}

TEST(Cards, InputLinesAreCardsOf80Columns) {
  // A CR LF line end, a line longer than 80 columns, a last line without a line end.
  std::string deck = "      X = 1\r\n      Y = 2" + std::string(70, ' ') + "IGNORED\n" +
                     "      END\r\n\r";
  Result r = translate(deck);
  EXPECT_EQ(r.punlist.value(),
            "\n /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n FORT: PROCEDURE OPTIONS (MAIN);\n"
            "    X= 1;\n    Y= 2;\n END;\n");
  EXPECT_EQ(r.messages, "<stdin>:2: line longer than 80 columns; columns 81 on ignored\n");
  EXPECT_NE(r.listing.find("      Y = 2" + std::string(61, ' ') + "\n"), std::string::npos)
      << "a card is listed as its columns 1-72";
}

TEST(Cards, ALineOfAnyLengthIsReadInConstantMemory) {
  std::string deck = "      X = 1" + std::string(50'000'000, 'Z') + "\n      END\n\n";
  Result r = translate(deck);
  EXPECT_EQ(r.stats.units, 1);
  EXPECT_NE(r.punlist->find("    X= 1"), std::string::npos);
}

TEST(Scanner, JoinsContinuationCardsAndCutsLongRunsAndStatements) {
  std::string letters66(66, 'L');
  // A run over two cards is one token cut to 72; the rest of the run is dropped. The line of
  // 80 characters has no blank before column 72: it is cut after column 71.
  EXPECT_EQ(body_of(program({letters66, "     X" + std::string(20, 'M') + " = 1"})),
            "    " + letters66 + "M\n    MMMMM= 1;\n");
  // Eight full cards make 528 characters; the statement keeps 500: of the run that stands in
  // characters 499 to 502 only the first two remain.
  std::string deck = "      X =" + std::string(63, ' ') + "\n";
  for (int card = 1; card <= 6; ++card) deck += "     " + std::to_string(card) + std::string(66, ' ') + "\n";
  deck += "     7" + std::string(36, ' ') + "ABCD" + std::string(26, ' ') + "\n      END\n\n";
  EXPECT_EQ(body_of(deck), "    X= AB;\n");
}

TEST(Scanner, ACommentCardBetweenTwoCardsEndsTheStatement) {
  EXPECT_EQ(body_of(program({"X = A", "C     NOTE", "     1+B"})),
            "    X= A;\n    /* NOTE */\n");  // "+B" starts a statement of its own, unrecognised
}

TEST(Scanner, ParenthesesNestAsDeepAsAStatementIsLong) {
  // 494 open parentheses over eight cards: every level is a few recursive calls.
  std::string text = "X=" + std::string(494, '(');
  std::string deck = "      " + text.substr(0, 66) + "\n";
  for (int card = 1; card < 8; ++card)
    deck += "     " + std::to_string(card) + text.substr(66 * card, 66) + "\n";
  deck += "      END\n\n";
  std::string body = body_of(deck);
  EXPECT_EQ(body.substr(0, 15), "    X=\n     (((");
}

TEST(Units, TheFrameOfEveryUnit) {
  // Empty input: the heading, five empty lines and END OF INPUT; DECLIST holds the comment.
  Result empty = translate("");
  EXPECT_EQ(empty.listing, "\fFORTRAN SOURCE PROGRAM\n\n\n\n\n\nEND OF INPUT\n");
  EXPECT_EQ(empty.declist.value(), "' /* FORTRAN PROGRAM TRANSLATED TO PL/1 */'\n");
  EXPECT_FALSE(empty.prglist.has_value());
  EXPECT_FALSE(empty.punlist.has_value());

  const std::string frame =
      " /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n FORT: PROCEDURE OPTIONS (MAIN);\n END;\n";
  EXPECT_EQ(punlist_of("      END\n\n"), "\n" + frame);
  // Without separator cards the first card of the next unit is lost.
  EXPECT_EQ(punlist_of("      END\n      X = 1\n      END\n\n"), "\n" + frame + frame);
  // A deck whose last line is an END card: that unit never reaches PUNLIST.
  Result last = translate("      X = 1\n      END\n");
  EXPECT_FALSE(last.punlist.has_value());
  EXPECT_EQ(last.listing.substr(last.listing.size() - 13), "END OF INPUT\n");
}

TEST(Units, ASubprogramHeaderIsRecognisedWithoutConsumingTokens) {
  for (std::string header : {"SUBROUTINE S", "FUNCTION F(X)", "REAL FUNCTION F(X)",
                             "INTEGER FUNCTION F(X)", "DOUBLE PRECISION FUNCTION F(X)",
                             "LOGICAL FUNCTION F(X)", "COMPLEX FUNCTION F(X)"}) {
    std::string p = punlist_of(program({header, "RETURN"}));
    EXPECT_EQ(p.find("FORT: PROCEDURE"), std::string::npos) << header;
    EXPECT_NE(p.find("PROCEDURE"), std::string::npos) << header;
  }
  EXPECT_NE(punlist_of(program({"REAL X"})).find(" FORT: PROCEDURE OPTIONS (MAIN);"),
            std::string::npos);
}

}  // namespace
}  // namespace fort2pli::testing
