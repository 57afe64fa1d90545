// FORTRAN 77 character data read with --f77: string constants, concatenation, substrings, the
// CHARACTER declarations and functions, the intrinsic functions of strings, and what is
// reported where PL/I cannot follow; and the default run's reading of the same cards.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

// The DECLARE lines of the first unit, then its executable lines.
std::string declarations(const Result& r) {
  // The DECLARE lines are gathered from the whole punlist, with no stop at a unit's end, so a deck
  // of several units would give the declarations of all of them. The newline is put back because
  // the views hold bare lines.
  std::string out;
  const std::string punlist = r.punlist.value_or("");  // the lines are views of it
  for (std::string_view line : lines_of(punlist))
    if (line.starts_with("    DECLARE ")) out.append(line).append("\n");
  return out;
}

// Filled by position, so the order of the fields matters to every table below. A case may give an
// empty expected message string, which demands that nothing at all is reported.
struct Case {
  const char* what;
  std::vector<std::string_view> cards;
  std::string expected;  // the body, or the declarations
  std::string messages;
};

// Each case is translated as a deck of its own, so declarations cannot leak from one to the next.
// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's
// description tells them apart.
void expect_bodies(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    // A run without a punlist is compared as an empty text, so it fails here as a difference
    // instead of throwing.
    EXPECT_EQ(body_of_punlist(r.punlist.value_or("")), c.expected) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// Hollerith counts run over raw columns: 5HIT'S takes I, T, the apostrophe, S and the blank before
// the comma, giving 'IT''S '. The unclosed string begins at the apostrophe in column 11 and runs
// through column 72, which is OPEN and 57 blanks.
TEST(F77Strings, ConstantsAreWrittenAsPliStrings) {
  expect_bodies({
      {"an apostrophe string as it stands, blanks, lower case and '' inside",
       {"CHARACTER*12 S", "S = 'It''s  a b'"}, "    S= 'It''s  a b';\n", ""},
      {"a quoted string becomes an apostrophe string, its apostrophes doubled",
       {"CHARACTER*8 S", "S = \"Don't\""}, "    S= 'Don''t';\n", ""},
      {"\"\" inside a quoted string is one quote",
       {"CHARACTER*8 S", "S = \"A\"\"B\""}, "    S= 'A\"B';\n", ""},
      {"a quote nothing closes is no string: DEC's octal constants",
       {"I = \"177"}, "    I= \"177;\n", ""},
      {"a Hollerith constant outside FORMAT, blanks and apostrophes kept",
       {"CALL OUT(5HIT'S , 1HX)"}, "    CALL OUT('IT''S ','X');\n", ""},
      {"a Hollerith constant takes the blanks that fill its card",
       {"CALL OUT(3HAB"}, "    CALL OUT('AB ');\n", ""},
      {"strings as arguments, in comparisons, in I/O lists and in PARAMETER values",
       {"CHARACTER*4 C, Y", "PARAMETER (Y = 'YES')", "IF (C .EQ. Y) CALL P('A-B', C)",
        "WRITE (6, *) 'C=', C"},
       "    IF (C = 'YES') THEN \n    CALL P('A-B',C);\n    PUT FILE (SYSPRINT) SKIP LIST('C=',C);\n",
       ""},
      {"// is ||, chained",
       {"CHARACTER*8 A, B", "A = B // 'X' // B"}, "    A= B || 'X' || B;\n", ""},
      {"a string not closed is reported, and closed",
       {"CHARACTER*8 A", "A = 'OPEN"},
       "    A= 'OPEN                                                         ';\n",
       "CHARACTER CONSTANT NOT CLOSED\n"},
  });
}

// A string may stand anywhere on its card and go on to the next: its text is what the cards
// hold, blanks up to column 72 included.
TEST(F77Strings, KeepEveryColumnOfTheCardsTheyStandOn) {
  // Here column is the card column of the opening apostrophe, counted from 1. Column 71 is the
  // last that leaves a character of the string on the first card.
  for (std::size_t column = 11; column <= 71; ++column) {
    std::string card = "      S =";
    // Padding to column - 1 characters puts the apostrophe exactly in the wanted column. The
    // smallest value, 11, still leaves one blank after the equals sign.
    card.resize(column - 1, ' ');
    card += "'AB";
    // This pads a short card with blanks that belong to the string, and cuts a long one: at column
    // 71 the B would fall in column 73 and is lost.
    card.resize(72, ' ');
    // The 1 stands in column 6 and marks a continuation, so the string goes on with CD from column
    // 7.
    std::string deck = card + "\n     1CD'\n      END\n\n";
    // Index column, counted from 0, is the card column just after the apostrophe. At 11 the text
    // is 61 characters and CD; at 71 it is ACD.
    std::string text = card.substr(column, 72 - column) + "CD";
    Result r = translate_f77(deck);
    std::string body = body_of_punlist(r.punlist.value_or(""));
    // The writer folds long lines after the indentation, and may write a long string in
    // pieces joined by ||: joined again, the string is whole.
    std::string joined;
    // The indentation of the first line is taken as that of the folded lines too.
    std::size_t indent = body.find_first_not_of(' ');
    for (std::string_view line : lines_of(body)) {
      // The first line keeps its indentation; later ones lose just that many characters, so blanks
      // of the string beyond it survive. The min guards against a line shorter than the
      // indentation.
      if (!joined.empty()) line.remove_prefix(std::min(indent, line.size()));
      joined.append(line);
    }
    // Six characters go at each seam: the apostrophe closing one piece, the operator with its
    // blanks, and the apostrophe opening the next. Every pass shortens the text, so the loop ends.
    for (std::size_t at; (at = joined.find("' || '")) != std::string::npos;) joined.erase(at, 6);
    // The apostrophes are part of what is searched for, so a blank lost or added at either end of
    // the string fails too.
    EXPECT_NE(joined.find("'" + text + "'"), std::string::npos) << "column " << column << "\n" << body;
  }
}

// SUBSTR wants a start and a length, so bounds L:U become L and U - L + 1. Constants are folded,
// as 2:3 gives length 2; a lower bound that is an expression is put in parentheses before it is
// subtracted, as in J - (I + 1) + 1. Without an upper bound the length is left out, and SUBSTR
// runs to the end of the string.
TEST(F77Strings, SubstringsBecomeSubstr) {
  expect_bodies({
      {"every form of bounds",
       {"CHARACTER*8 A, B(5)", "A = A(1:3) // A(I:J) // A(I+1:J) // A(:J) // A(I:) // B(K)(2:3)"},
       "    A= SUBSTR(A,1,3) || SUBSTR(A,I,J - I + 1) || SUBSTR(A,I + 1,J - (I\n"
       "     + 1) + 1) || SUBSTR(A,1,J) || SUBSTR(A,I) || SUBSTR(B(K),2,2);\n",
       ""},
      {"as the target of an assignment, the length folded",
       {"CHARACTER*8 A", "A(2:3) = 'XY'"}, "    SUBSTR(A,2,2)= 'XY';\n", ""},
      {"a name typed CHARACTER by IMPLICIT",
       {"IMPLICIT CHARACTER*4 (C)", "CX(1:2) = 'AB'"}, "    SUBSTR(CX,1,2)= 'AB';\n", ""},
      {"a colon inside a string or an inner parenthesis is no substring: a function call",
       {"CHARACTER*8 F, A", "A = F(':') // F(G(1:2))"}, "    A= F(':') || F(G(1:2));\n", ""},
  });
}

// The comparisons that replace LGE and its like carry their own parentheses, so they stay whole as
// operands of the surrounding OR. In the last case LEN is an array of the unit, and LEN(2) must
// not turn into LENGTH(2).
TEST(F77Strings, IntrinsicFunctions) {
  expect_bodies({
      {"LEN is LENGTH, INDEX stays",
       {"CHARACTER*8 A", "N = LEN(A) + INDEX(A, 'B')"}, "    N= LENGTH(A) + INDEX(A,'B');\n",
       ""},
      {"LGE, LGT, LLE and LLT compare",
       {"CHARACTER*8 A, B", "IF (LGE(A,B) .OR. LGT(A,B) .OR. LLE(A,B) .OR. LLT(A,'Z')) STOP"},
       "    IF ((A >= B)  |  (A > B)  |  (A <= B)  |  (A < 'Z')) THEN \n    STOP;\n", ""},
      {"ICHAR and CHAR have no counterpart: reported and passed through",
       {"CHARACTER CH", "N = ICHAR(CH)", "CH = CHAR(N)"}, "    N= ICHAR(CH);\n    CH= CHAR(N);\n",
       "NO PL/1 COUNTERPART FOR ICHAR\nNO PL/1 COUNTERPART FOR CHAR\n"},
      {"a name the unit declares is no intrinsic function",
       {"CHARACTER*4 LEN(3)", "N = LEN(2)"}, "    N= LEN(2);\n", ""},
  });
}

// Undeclared X, N and K have FORTRAN's implicit numeric types, which is why they are reported.
// F(X) is not: F is undeclared and no array, so it is taken for a function call, while K(1) is
// known as an element through its DIMENSION.
TEST(F77Strings, AStringGivenToANumberIsReportedAndWritten) {
  expect_bodies({
      {"assigned to an INTEGER", {"INTEGER K", "K = 'AB'"}, "    K= 'AB';\n",
       "CHARACTER CONSTANT WITH NON-CHARACTER OPERAND\n"},
      {"compared with a name of FORTRAN's own type, either side",
       {"IF (X .EQ. 'Y') STOP", "IF ('Y' .NE. N) STOP"},
       "    IF (X = 'Y') THEN \n    STOP;\n    IF ('Y' \xAA= N) THEN \n    STOP;\n",
       "CHARACTER CONSTANT WITH NON-CHARACTER OPERAND\n"
       "CHARACTER CONSTANT WITH NON-CHARACTER OPERAND\n"},
      {"an element of an INTEGER array", {"DIMENSION K(3)", "K(1) = 4HABCD"},
       "    K(1)= 'ABCD';\n", "CHARACTER CONSTANT WITH NON-CHARACTER OPERAND\n"},
      {"CHARACTER names, functions and expressions are not reported",
       {"CHARACTER CH", "CH = 'Y'", "IF (CH .EQ. 'Y' .OR. F(X) .EQ. 'Z' .OR. CH//CH .EQ. 'ZZ') STOP"},
       "    CH= 'Y';\n    IF (CH = 'Y'  |  F(X) = 'Z'  |  CH || CH = 'ZZ') THEN \n    STOP;\n",
       ""},
  });
}

TEST(F77Strings, CharacterDeclarations) {
  // A length is written as a number once its expression is worked out: with N = 5, N+1 gives 6,
  // and 2*3 gives 6. A length that is zero, too large or not constant is reported and replaced by
  // 1, so the name is still declared.
  const Case cases[] = {
      {"a length for the statement, one of a name's own before or after its bounds",
       {"CHARACTER*8 A, B*4, NAMES(10), T(3)*2, U*3(2)", "CHARACTER C, W*(2*3)"},
       "    DECLARE A CHARACTER (8) ;\n    DECLARE B CHARACTER (4) ;\n"
       "    DECLARE NAMES(10) CHARACTER (8) ;\n    DECLARE T(3) CHARACTER (2) ;\n"
       "    DECLARE U(2) CHARACTER (3) ;\n    DECLARE C CHARACTER (1) ;\n"
       "    DECLARE W CHARACTER (6) ;\n",
       ""},
      {"a comma after the length, a PARAMETER length",
       {"PARAMETER (N = 5)", "CHARACTER*(N+1), A", "CHARACTER*(N) B"},
       "    DECLARE A CHARACTER (6) ;\n    DECLARE B CHARACTER (5) ;\n", ""},
      {"a length PL/I (F) has no string of is reported",
       {"CHARACTER*0 A", "CHARACTER*40000 B", "CHARACTER*(M) C"},
       "    DECLARE A CHARACTER (1) ;\n    DECLARE B CHARACTER (1) ;\n"
       "    DECLARE C CHARACTER (1) ;\n",
       "UNKNOWN TYPE LENGTH\nUNKNOWN TYPE LENGTH\nUNKNOWN TYPE LENGTH\n"},
      {"(*) is the length of an argument: a name that is none is reported",
       {"CHARACTER*(*) S"}, "    DECLARE S CHARACTER (*) ;\n",
       "CHARACTER*(*) ONLY FOR A DUMMY ARGUMENT\n"},
  };
  // This loop stands in for expect_bodies because the cases expect DECLARE lines, not the body.
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(declarations(r), c.expected) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

TEST(F77Strings, CharacterFunctions) {
  // Three units share one deck: F is defined in the first and called in the second, so its type
  // shows both as RETURNS on the procedure and as an ENTRY declaration in the caller. Inside F the
  // value is held in F#, apart from the entry name.
  Result r = translate_f77(
      "      CHARACTER*8 FUNCTION F(X, S)\n"
      "      CHARACTER*(*) S\n"
      "      F = S(1:2)\n"
      "      END\n"
      "      SUBROUTINE G\n"
      "      CHARACTER*8 F, Q\n"
      "      Q = F(1.0, 'AB')\n"
      "      END\n"
      "      CHARACTER*(*) FUNCTION H(S)\n"
      "      CHARACTER*(*) S\n"
      "      H = S\n"
      "      END\n"
      "\n");
  std::string punlist = r.punlist.value_or("");
  // The lines are looked for one at a time, in no given order and in any unit. The newline added
  // to each demands that nothing follows it, so H must appear without RETURNS.
  for (std::string_view line :
       {" F: PROCEDURE (X,S) RETURNS (CHARACTER (8));", "    DECLARE S CHARACTER (*) ;",
        "    DECLARE F# CHARACTER (8) ;", "    F#= SUBSTR(S,1,2);",
        "    DECLARE F ENTRY RETURNS (CHARACTER (8));", "    Q= F(1.0,'AB');",
        " H: PROCEDURE (S);"})
    EXPECT_NE(punlist.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << punlist;
  EXPECT_EQ(diagnostics(r), "ASSUMED-LENGTH CHARACTER FUNCTION NOT TRANSLATABLE\n");
}

// Without --f77 the same cards are FORTRAN IV's: CHARACTER is no statement, and a string's
// apostrophe is a token of its own.
TEST(F77Strings, LeaveTheDefaultRunAsItWas) {
  // The cards repeat forms that --f77 translates: a declaration, a doubled apostrophe, a quoted
  // string, a Hollerith constant and a substring.
  std::string deck = program({"CHARACTER*8 A", "A = 'IT''S' // \"Q\"", "CALL P(2HAB, A(1:2))"});
  Result plain = translate(deck);
  // The messages are searched, not compared whole, so others may stand beside this one; the body
  // below must match exactly.
  EXPECT_NE(plain.messages.find("UNRECOGNIZABLE FORTRAN STATEMENT"), std::string::npos);
  EXPECT_EQ(body_of_punlist(plain.punlist.value_or("")),
            "    A= 'IT;\n    CALL P(2HAB,A(1)2));\n");
}

}  // namespace
}  // namespace fort2pli::testing
