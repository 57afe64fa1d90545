// FORTRAN 77 read with --f77: broken expressions and forms PL/I (F) cannot hold are reported,
// and what is written in their place is PL/I the compiler takes.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

using Case = F77Case;

// Each row is translated on its own, so no name, label or message passes from one to the next.
// Both texts are compared whole: an empty messages field demands that nothing was reported. A row
// that fails is named by its what, and the later rows still run.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(body(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// Dropping the assignment must not drop its label: 10 stays as the null statement #10: ; or the GO
// TO after it would have no target. The message is given per statement, not per gap, so X = (A + )
// * (B - yields one OPERAND MISSING.
TEST(F77Malformed, AnAssignmentEndingBeforeAnOperandIsReportedAndLeftOut) {
  expect_cases({
      {"a sign with nothing after it", {"X = A +", "Y = 1"}, "    Y= 1;\n", "OPERAND MISSING\n"},
      {"a lone sign", {"X = -"}, "", "OPERAND MISSING\n"},
      {"nothing after the equals sign", {"X ="}, "", "OPERAND MISSING\n"},
      {"a logical and a relational operator",
       {"L = A .AND.", "L = A .GT."},
       "",
       "OPERAND MISSING\nOPERAND MISSING\n"},
      {"told once for the statement", {"X = (A + ) * (B - "}, "", "OPERAND MISSING\n"},
      {"a numbered one keeps its label", {"   10 X = A *", "GO TO 10"},
       "    #10: ;\n    GO TO #10;\n", "OPERAND MISSING\n"},
  });
}

// A .GT. becomes A > 0, and the argument A + becomes A + 0. The assignment under a logical IF
// still follows the rule for assignments: X = 1 + goes and a lone ; takes its place, since THEN
// needs a unit.
TEST(F77Malformed, AnyOtherStatementGetsAZeroWhereItsOperandIsMissing) {
  expect_cases({
      {"a logical IF's condition; its statement is whole and kept",
       {"IF (A .GT.) X = 1", "IF (A .GT. 1) X = 1 +"},
       "    IF (A > 0) THEN \n    X= 1;\n    IF (A > 1) THEN \n    ;\n",
       "OPERAND MISSING\nOPERAND MISSING\n"},
      {"an argument, an output item",
       {"CALL F(A +)", "WRITE (6, 20) A +", "   20 FORMAT (F5.1)"},
       "    CALL F(A + 0);\n    PUT FILE (SYSPRINT) SKIP EDIT(A + 0)(R(#20));\n"
       "    #20: FORMAT (F(5,1));\n",
       "OPERAND MISSING\nOPERAND MISSING\n"},
      {"an empty list of arguments is none missing",
       {"Y = G() + H(1)", "CALL S()"}, "    Y= G() + H(1);\n    CALL S();\n", ""},
  });
}

TEST(F77Malformed, ANumberGivenAValueIsUnrecognizable) {
  expect_cases({
      {"left out, the label kept",
       {"      5 = X", "   10 5 = X", "GO TO 10"},
       "    #10: ;\n    GO TO #10;\n",
       "UNRECOGNIZABLE FORTRAN STATEMENT\nUNRECOGNIZABLE FORTRAN STATEMENT\n"},
  });
}

TEST(F77Malformed, TheBlankCommonsMembersAreDeclared) {
  for (std::string_view card : {"COMMON // P, Q", "COMMON P // Q"}) {
    Result r = translate_f77(program({card, "X = 1"}));
    std::string punlist = r.punlist.value_or("");
    // The text sought begins with a line end and spans three whole lines, so it also fixes that
    // the DECLAREs come in the order P, Q, directly before the first statement.
    EXPECT_NE(punlist.find("\n    DECLARE P EXTERNAL ;\n    DECLARE Q EXTERNAL ;\n    X= 1;\n"),
              std::string::npos)
        << card << "\n" << punlist;
    EXPECT_EQ(diagnostics(r), "") << card;
  }
}

// The function name goes but the parentheses stay, so that X + 1 remains one operand whatever
// operator stands beside it.
TEST(F77Malformed, MaxAndMinOfOneArgumentAreTheArgument) {
  expect_cases({
      {"every spelling of MAX and MIN",
       {"Y = MAX0(X) + AMAX1(X) + DMIN1(X) + MIN(X)"},
       "    Y= (X) + (X) + (X) + (X);\n",
       ""},
      {"the argument an expression, two arguments untouched",
       {"Y = MAX(X + 1) + MAX(X, Y)"},
       "    Y= (X + 1) + MAX(X,Y);\n",
       ""},
  });
}

// Inside a FUNCTION the same kind of assignment is wanted: it goes to F#, which the RETURN at the
// end hands back.
TEST(F77Malformed, ASubroutinesNameGivenAValueIsReportedAndLeftOut) {
  expect_cases({
      {"the assignment is left out, its label kept",
       {"SUBROUTINE S", "S = 1.", "   10 S = 2.", "GO TO 10"},
       "    #10: ;\n    GO TO #10;\n",
       "SUBROUTINE NAME S CANNOT BE GIVEN A VALUE\nSUBROUTINE NAME S CANNOT BE GIVEN A VALUE\n"},
      {"a FUNCTION's name still takes its value", {"FUNCTION F(X)", "F = X"},
       "    F#= X;\n    RETURN (F#);\n", ""},
  });
}

// F has a type but no bounds, so F(3) = Y is taken as a statement function and 3 as its dummy. The
// first dummy that is no name is the one reported, quoted as written. Y = F(2) stays an ordinary
// function reference.
TEST(F77Malformed, AStatementFunctionWhoseDummyIsNoNameIsReportedAndLeftOut) {
  expect_cases({
      {"a constant, an array that was never given bounds",
       {"REAL F", "F(3) = Y", "   10 A(1, K) = 0", "Y = F(2)"},
       "    #10: ;\n    Y= F(2);\n",
       "STATEMENT FUNCTION F: DUMMY 3 IS NOT A NAME\n"
       "STATEMENT FUNCTION A: DUMMY 1 IS NOT A NAME\n"},
      {"a name after the constant is not looked at", {"G(2, X) = X"}, "",
       "STATEMENT FUNCTION G: DUMMY 2 IS NOT A NAME\n"},
      {"an expression among the dummies", {"H(X, Y+1) = X"}, "",
       "STATEMENT FUNCTION H: DUMMY Y+1 IS NOT A NAME\n"},
  });
}

// Open parentheses are told once per FORMAT: I5, 2(F5.1 leaves two open and gets one message.
// Where a count also dangles at the end of the cards, its message comes first.
TEST(F77Malformed, AFormatsDanglingCountAndOpenParenthesesAreMended) {
  expect_cases({
      {"a count before the closing parenthesis, or before a comma",
       {"   10 FORMAT (I5, 3)", "   11 FORMAT (3, I5)", "   12 FORMAT (2(I5, 3))"},
       "    #10: FORMAT (F(5));\n    #11: FORMAT (F(5));\n    #12: FORMAT ((2)(F(5)));\n",
       "REPEAT COUNT WITHOUT A FORMAT ITEM LEFT OUT\nREPEAT COUNT WITHOUT A FORMAT ITEM LEFT OUT\n"
       "REPEAT COUNT WITHOUT A FORMAT ITEM LEFT OUT\n"},
      {"the cards end inside a group and after a count",
       {"   10 FORMAT (I5, 2(F5.1", "   11 FORMAT (T10, I5, 3"},
       "    #10: FORMAT (F(5),(2)(F(5,1)));\n    #11: FORMAT (COLUMN(10),F(5));\n",
       "FORMAT PARENTHESES NOT CLOSED\nREPEAT COUNT WITHOUT A FORMAT ITEM LEFT OUT\n"
       "FORMAT PARENTHESES NOT CLOSED\n"},
  });
}

TEST(F77Malformed, ANameLongerThanPliTakesIsShortenedApartFromItsKin) {
  Result r = translate_f77(program({"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345 = 1",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456 = 2",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ123457 = 3",
                                    "IJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN = 4",
                                    "Y = ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"}));
  const std::string written = body(r);
  std::vector<std::string> names;  // the names assigned to
  for (std::string_view line : lines_of(written)) {
    std::string_view text = line.substr(line.find_first_not_of(' '));
    // An assignment is written with no blank before its equals sign, so the text up to it is the
    // bare name. A line of blanks would make find_first_not_of give npos, and substr would throw.
    names.emplace_back(text.substr(0, text.find('=')));
  }
  ASSERT_EQ(names.size(), 5u) << written;
  EXPECT_EQ(names[0], "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345") << "31 characters: as it is";
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(names[i].size(), 31u) << names[i];
  // 25 characters, an underscore and five more make 31. Names 1 and 2 differ only in their 32nd
  // character, 6 against 7, so the last five must depend on the whole name: a plain cut to 31
  // would turn both into names[0].
  EXPECT_EQ(names[1].substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXY_");
  EXPECT_NE(names[1], names[2]) << "names that differ past the 25th character stay apart";
  EXPECT_EQ(names[3].substr(0, 25), "IJKLMNOPQRSTUVWXYZABCDEFG") << "its implicit type kept";
  EXPECT_NE(written.find("Y= " + names[1] + ";"), std::string::npos) << "the same name each time";
  // A message is due per use, in card order: the fourth repeats names[1] because the last card
  // refers to it again.
  EXPECT_EQ(diagnostics(r), "NAME SHORTENED TO " + names[1] + "\nNAME SHORTENED TO " + names[2] +
                                "\nNAME SHORTENED TO " + names[3] + "\nNAME SHORTENED TO " +
                                names[1] + "\n");
}

// Cards whose statement's PL/I line passes 200 characters in ZZZZZZZZ.
std::vector<std::string_view> long_sum(std::string_view first) {
  // Four blanks, X= and the first operand take 15 characters, and each term up to ZZZZZZZZ 11
  // more: YYYYYYYY ends at 191 and ZZZZZZZZ would end at 202, or at 193 and 204 with F( added. The
  // closing parenthesis lies beyond the cut, so the deck without F( can share these cards.
  return {first, "     1 + FFFFFFFF",
          "     1 + GGGGGGGG + HHHHHHHH + PPPPPPPP + QQQQQQQQ + RRRRRRRR + SSSSSSSS",
          "     1 + TTTTTTTT + UUUUUUUU + VVVVVVVV + WWWWWWWW + YYYYYYYY + ZZZZZZZZ",
          "     1 + AB + CD + EF)", "   77 Y = 1"};
}

TEST(F77Malformed, ALineCutAt200CharactersInItsCodeEndsAtItsLastWholeOperand) {
  expect_cases({
      {"the operand the cut fell in goes, with its operator",
       long_sum("      X = AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE"),
       "    X= AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE + FFFFFFFF\n"
       "     + GGGGGGGG + HHHHHHHH + PPPPPPPP + QQQQQQQQ + RRRRRRRR + SSSSSSSS\n"
       "     + TTTTTTTT + UUUUUUUU + VVVVVVVV + WWWWWWWW + YYYYYYYY;\n"
       "    #77: Y= 1;\n",
       "STATEMENT TOO LONG\n"},
      {"the parentheses still open are closed",
       long_sum("      X = F(AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE"),
       "    X= F(AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE +\n"
       "     FFFFFFFF + GGGGGGGG + HHHHHHHH + PPPPPPPP + QQQQQQQQ + RRRRRRRR +\n"
       "     SSSSSSSS + TTTTTTTT + UUUUUUUU + VVVVVVVV + WWWWWWWW + YYYYYYYY);\n"
       "    #77: Y= 1;\n",
       "STATEMENT TOO LONG\n"},
  });
}

TEST(F77Malformed, ALongArrayNameIsDeclaredAsItsReferencesHaveIt) {
  Result r = translate_f77(program({"DIMENSION ABCDEFGHIJKLMNOPQRSTUVWXYZ123456(3)",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456(1) = 1"}));
  const std::string punlist = r.punlist.value_or("");
  const std::size_t at = punlist.find("    DECLARE ");
  ASSERT_NE(at, std::string::npos) << punlist;
  // The text found at this position is 12 characters long, so the name begins 12 further on; 31 is
  // the length of a shortened name.
  const std::string name = punlist.substr(at + 12, 31);
  EXPECT_EQ(name.substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXY_");
  EXPECT_NE(punlist.find("    DECLARE " + name + "(3);\n"), std::string::npos) << punlist;
  EXPECT_EQ(body(r), "    " + name + "(1)= 1;\n");
  EXPECT_EQ(diagnostics(r), "NAME SHORTENED TO " + name + "\nNAME SHORTENED TO " + name + "\n");
  // Told before the PL/I is listed: the listing's PL/I is PUNLIST's.
  const std::size_t pli = r.listing.find("PL/1 VERSION OF FORTRAN PROGRAM");
  ASSERT_NE(pli, std::string::npos);
  EXPECT_EQ(r.listing.find("**********", pli), std::string::npos) << r.listing;
}

TEST(F77Malformed, AProcedureLineTooLongForACardIsFoldedWithin72Columns) {
  // ARG09, ARG20 and ARG08 are split between cards, with the continuation mark in column 6, so the
  // pieces must be joined before the PL/I line is folded.
  const std::vector<std::string_view> cards = {
      "      SUBROUTINE WIDE(ARG01,ARG02,ARG03,ARG04,ARG05,ARG06,ARG07,ARG08,AR",
      "     1G09,ARG10,ARG11,ARG12,ARG13,ARG14,ARG15,ARG16,ARG17,ARG18,ARG19,AR",
      "     1G20,ARG21)",
      "      REAL FUNCTION FWIDE(ARG01,ARG02,ARG03,ARG04,ARG05,ARG06,ARG07,AR",
      "     1G08,ARG09,ARG10)",
      "      FWIDE = 1"};
  Result r = translate_f77(program(cards));
  // A fold comes before a comma, which then opens the next line. The first line ends at 69
  // characters; with ,ARG10 it would have 75.
  EXPECT_NE(r.punlist.value_or("").find(
                " WIDE:PROCEDURE(ARG01,ARG02,ARG03,ARG04,ARG05,ARG06,ARG07,ARG08,ARG09\n"
                "    ,ARG10,ARG11,ARG12,ARG13,ARG14,ARG15,ARG16,ARG17,ARG18,ARG19,ARG20\n"
                "    ,ARG21);\n"),
            std::string::npos)
      << r.punlist.value_or("");
  EXPECT_NE(r.punlist.value_or("").find(
                " FWIDE: PROCEDURE (ARG01,ARG02,ARG03,ARG04,ARG05,ARG06,ARG07,ARG08\n"
                "    ,ARG09,ARG10) RETURNS (FLOAT BINARY);\n"),
            std::string::npos)
      << r.punlist.value_or("");
}

// The bounds 1000,1000,1000,1000,10 take 22 characters. The search stops at the closing
// parenthesis because the attributes after it depend on the statement that declared BIG.
TEST(F77Malformed, BoundsLongerThan20CharactersAreDeclaredWhole) {
  for (std::string_view card : {"DIMENSION BIG(1000,1000,1000,1000,10)",
                                "REAL BIG(1000,1000,1000,1000,10)",
                                "COMPLEX BIG(1000,1000,1000,1000,10)"}) {
    Result r = translate_f77(program({card, "BIG(1,1,1,1,1) = 0"}));
    EXPECT_NE(r.punlist.value_or("").find("    DECLARE BIG(1000,1000,1000,1000,10)"),
              std::string::npos)
        << card << "\n" << r.punlist.value_or("");
    EXPECT_EQ(body(r), "    BIG(1,1,1,1,1)= 0;\n") << card;
  }
}

TEST(F77Malformed, ACallNameSplitByBlanksIsOneName) {
  expect_cases({
      {"the pieces join, as blanks mean nothing",
       {"CALL INIT X", "CALL SUB 2 (A)"},
       "    CALL INITX;\n    CALL SUB2(A);\n",
       ""},
  });
}

}  // namespace
}  // namespace fort2pli::testing
