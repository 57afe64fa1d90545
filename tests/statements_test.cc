// Statement translations, one statement (with the cards it needs before it) per case.
#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

// Pairs FORTRAN cards with the exact PL/I they must give. expect_bodies passes the cards of a case
// through program() and body_of() and compares the whole text, so blanks, indentation and line
// ends all count. What lies outside the executable lines is checked through punlist_of(), for
// declarations and procedure headers, or through the listing of translate(), for diagnostics.
struct Case {
  // Must hold at least one card, because the failure message reads back(). A blank card is written
  // as "", which still counts as an entry.
  std::vector<std::string_view> cards;
  std::string body;  // the unit's executable lines
};

// Each case: the executable lines of the main program that program() makes of its cards.
void expect_bodies(const std::vector<Case>& cases) {
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the last card printed with it
  // tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(body_of(program(c.cards)), c.body) << c.cards.back();
}

// Byte 0xAA is the PL/I not sign: alone for .NOT., followed by = for .NE.. A power gets
// parentheses of its own and a chain groups from the left, so A**B**C gives ((A**B)**C). In A* *B
// the blank splits the operator, and the two stars pass through without parentheses.
TEST(Expressions, OperatorsHaveTheirFixedSpacing) {
  expect_bodies({
      {{"Y = -A**2/B + C*(D-1.5E-3)"}, "    Y= -(A**2)/B + C*(D - 1.5E-3);\n"},
      {{"L = A .GT. B .AND. .NOT. L .OR. I.EQ.1"}, "    L= A > B  &   \xAA (L)  |  I = 1;\n"},
      {{"L = A.NE.B"}, "    L= A \xAA= B;\n"},
      {{"L = A.GE.B.OR.A.LE.C.AND.A.LT.D"}, "    L= A >= B  |  A <= C  &  A < D;\n"},
      {{"L = A .LT. B .LT. C"}, "    L= A < B < C;\n"},
      {{"X = A**B**C"}, "    X= ((A**B)**C);\n"},
      {{"X = A* *B"}, "    X= A**B;\n"},
      {{"X = A*-B"}, "    X= A*-B;\n"},
      {{"X = -X + Y-Z"}, "    X= -X + Y - Z;\n"},
      {{"X = ((X))"}, "    X= ((X));\n"},
      {{"L = 1.EQ.J"}, "    L= 1 = J;\n"},
      {{"L = X .EQV. Y"}, "    L= X;\n"},  // the unknown operator ends the expression
      {{"X ="}, "    X= ;\n"},
  });
}

// An exponent is taken only after a decimal point: 1.E5 stays whole, while 1E5 ends after the 1.
// Blanks around the point and the E are closed up, but a blank between digits ends the number, so
// 1 000 gives 1. A D exponent is written as E.
TEST(Expressions, ConstantsAreRebuiltFromTheirTokens) {
  expect_bodies({
      {{"X = 12 + 007 + 3. + .5 + 3.14"}, "    X= 12 + 007 + 3. + .5 + 3.14;\n"},
      {{"X = 1.5E-3 + 2.5D+10 + 1.D0 + 1.E5"}, "    X= 1.5E-3 + 2.5E+10 + 1.E0 + 1.E5;\n"},
      {{"X = 1 . 5 E 3"}, "    X= 1.5E3;\n"},
      {{"X = 1 000"}, "    X= 1;\n"},
      {{"X = 1E5"}, "    X= 1;\n"},
      {{"L = 1.5.GT.X"}, "    L= 1.5 > X;\n"},
      {{"L = .TRUE. .OR. .FALSE."}, "    L= '1'B  |  '0'B;\n"},
      {{"D = 1.0D0"}, "    D= 1.0E0;\n"},
  });
}

// Translating an intrinsic can change its argument list as well as its name: DBLE adds the
// precision 53, and SNGL leaves just the parentheses. A declaration takes precedence, so after
// REAL DBLE the name is copied unchanged.
TEST(Names, DeclaredNamesAreSubscriptedOthersAreFunctionReferences) {
  expect_bodies({
      {{"DIMENSION A(10,10)", "X = A(I,J+1)"}, "    X= A(I,J + 1);\n"},
      {{"X = AMAX1(X,Y,Z) + DBLE(A+B) + SNGL(D)"},
       "    X= MAX(X,Y,Z) + FLOAT(A + B,53) + (D);\n"},
      {{"X = SQRT(B**2-4.*A*C)"}, "    X= SQRT((B**2) - 4.*A*C);\n"},
      {{"X = TANH(X) + IFIX(X) + CMPLX(A,B) + DIM(A,B)"},
       "    X= TANH(X) + FIXED(X) + COMPLEX(A,B) + DIM(A,B);\n"},
      {{"X = X1Y2 + ABS + ALPHABETA + X 1"}, "    X= X1Y2 + ABS + ALPHABETA + X;\n"},
      {{"REAL DBLE", "X = DBLE(Y)"}, "    X= DBLE(Y);\n"},
      {{"X = F(A(I"}, "    X= F(A(I));\n"},  // lists left open are closed
  });
}

// The same form, a name with a list left of the equals sign, is an assignment when the name is
// found as declared and a procedure otherwise. LONGNAMEX has nine letters, so looking it up misses
// the eight-letter entry even after REAL. The label 10 does not appear on the procedure.
TEST(Names, StatementFunctionsBecomeNestedProcedures) {
  expect_bodies({
      {{"10    F(X,Y) = X*Y+1.0", "Z = F(A,B)"},
       "    F: PROCEDURE (X,Y);\n       RETURN (X*Y + 1.0);\n       END;\n    Z= F(A,B);\n"},
      {{"DIMENSION A(5)", "A(I) = 0"}, "    A(I)= 0;\n"},
      {{"LONGNAMEX = 1", "REAL LONGNAMEX", "LONGNAMEX(I) = 2"},  // cut to 8 in the table
       "    LONGNAMEX= 1;\n    LONGNAMEX: PROCEDURE (I);\n       RETURN (2);\n       END;\n"},
  });
}

// GOTO as one word matches no statement, unlike GO TO, and adds nothing to the body; a blank card
// does the same. READX shows that a keyword at the start of a longer name is not split off.
TEST(Assignment, TargetsAndUnrecognisableStatements) {
  expect_bodies({
      {{"DIMENSION X(100)", "10    X(I) = A*B + C"}, "    #10: X(I)= A*B + C;\n"},
      {{"L = .TRUE.", "L = A.GT.B"}, "    L= '1'B;\n    L= A > B;\n"},
      {{"GOTO 10", "X = 1"}, "    X= 1;\n"},
      {{"", "X = 1"}, "    X= 1;\n"},
      {{"READX = 1"}, "    READX= 1;\n"},
  });
  // The whole deck is translated here because the diagnostics appear in the listing, not among the
  // executable lines.
  Result r = translate("      GOTO 10\n\n      END\n\n");
  std::string diag = "**********UNRECOGNIZABLE FORTRAN STATEMENT**********\n";
  // Cards are listed padded to 72 columns: 13 characters of GOTO 10 with its margin plus 59
  // blanks. The blank card becomes 72 blanks with a diagnostic of its own.
  EXPECT_NE(r.listing.find("      GOTO 10" + std::string(59, ' ') + "\n" + diag +
                           std::string(72, ' ') + "\n" + diag),
            std::string::npos);
}

// Inside FUNCTION F an assignment to F goes to F#, and RETURN hands F# back. Only the exact name
// counts, so F1 stays as it is, and a subroutine's name gets no such variable.
TEST(Assignment, AFunctionAssignsItsValueVariable) {
  expect_bodies({
      {{"FUNCTION F(Y)", "F = Y**2", "F = F + 1.", "F1 = X", "RETURN"},
       "    F#= (Y**2);\n    F#= F + 1.;\n    F1= X;\n    RETURN (F#);\n"},
      {{"REAL FUNCTION F2(X)", "F2 = X"}, "    F2#= X;\n"},
      {{"SUBROUTINE S", "S = 1"}, "    S= 1;\n"},
  });
}

// A loop is closed after the statement that bears its label, with one END for each open loop
// naming that label, so three loops on 20 give three ENDs. A label that came before the DO closes
// nothing. For a logical IF the END follows the whole IF, including its null statement.
TEST(Control, DoLoopsAndTheirClosing) {
  expect_bodies({
      {{"DO 10 I = 1, N", "DO 10 J = 1, M", "X = 1", "10    CONTINUE", "Y = 2"},
       "    DO I=1 TO N BY 1;\n       DO J=1 TO M BY 1;\n          X= 1;\n          #10: \n"
       "          END;\n       END;\n    Y= 2;\n"},
      {{"5     DO 10 I2 = N1, N2", "10    X = 1"},
       "    #5: DO I2=N1 TO N2 BY 1;\n       #10: X= 1;\n       END;\n"},
      {{"DO 20 K = 2, 100, 2", "DO 20 I = -5, 5, -1", "DO 20 I = 1, N-1, 2", "20    X = 1"},
       "    DO K=2 TO 100 BY 2;\n       DO I=-5 TO 5 BY -1;\n          DO I=1 TO N BY 1;\n"
       "             #20: X= 1;\n             END;\n          END;\n       END;\n"},
      {{"10    X = 1", "DO 10 I = 1, 2", "Y = 2"}, "    #10: X= 1;\n    DO I=1 TO 2 BY 1;\n       Y= 2;\n"},
      {{"DO 10 I = 1, 2", "10    IF (X) CONTINUE", "Y = 1"},
       "    DO I=1 TO 2 BY 1;\n       #10: IF (X) THEN \n       ;\n       END;\n    Y= 1;\n"},
  });
}

// The three labels stand for negative, zero and positive, but the tests are written from positive
// down, so 10, 20, 30 come out in reverse. Labels are copied digit for digit, as 010 shows. END
// followed by an equals sign is a variable, not the end of the unit.
TEST(Control, IfStatements) {
  expect_bodies({
      {{"IF (X - Y) 10, 20, 30"},
       "    IF (X - Y) > 0 THEN GO TO #30;\n    ELSE IF (X - Y) = 0 THEN GO TO #20;\n"
       "    ELSE GO TO #10;\n"},
      {{"5     IF (A .GT. B) GO TO 40"}, "    #5: IF (A > B) THEN \n    GO TO #40;\n"},
      {{"IF (K) 5, 010, 15"},
       "    IF (K) > 0 THEN GO TO #15;\n    ELSE IF (K) = 0 THEN GO TO #010;\n    ELSE GO TO #5;\n"},
      {{"IF (A) IF (B) CONTINUE"}, "    IF (A) THEN \n    IF (B) THEN \n    ;\n"},
      {{"IF (L) STOP"}, "    IF (L) THEN \n    STOP;\n"},
      {{"IF (L) END = 1"}, "    IF (L) THEN \n    END= 1;\n"},
  });
}

// Each computed GO TO gets a label array numbered in order of appearance, LAB1 then LAB2, and the
// body keeps only the subscripted jump. An assigned GO TO loses its label list, and STOP loses its
// number.
TEST(Control, GoToAssignStopPause) {
  expect_bodies({
      {{"GO TO 10", "7     GO TO 10"}, "    GO TO #10;\n    #7: GO TO #10;\n"},
      {{"GO TO (10, 20, 30), K", "GO TO ( 10 , 20 ) , K2"},
       "    GO TO LAB1(K);\n    GO TO LAB2(K2);\n"},
      {{"ASSIGN 30 TO M", "GO TO M, (10, 30)", "GO TO M"}, "    M=#30;\n    GO TO M;\n    GO TO M;\n"},
      {{"STOP 5", "90    STOP", "PAUSE", "PAUSE 12", "8     PAUSE"},
       "    STOP;\n    #90: STOP;\n    DISPLAY ('PAUSE');\n    DISPLAY ('PAUSE12');\n"
       "    #8: DISPLAY ('PAUSE');\n"},
  });
  // The labels dropped from the jump must reappear as initial values in the same order, so that K
  // = 2 picks #20. ASSIGN makes its variable a LABEL.
  std::string p = punlist_of(program({"GO TO (10, 20, 30), K", "ASSIGN 30 TO M", "GO TO M"}));
  EXPECT_NE(p.find("    DECLARE LAB1(3) LABEL  INITIAL (#10,#20,#30);\n    DECLARE M LABEL ;\n"),
            std::string::npos)
      << p;
}

// CALL EXIT becomes the EXIT statement instead of a call. An ENTRY puts its name in front as a
// label, with the parameter list only if it has one.
TEST(Units, CallsAndReturns) {
  expect_bodies({
      {{"CALL SWAP(A, B)", "CALL SOLVE(X + 1.0, N)", "CALL SUB2(X)", "CALL S ( A , B )"},
       "    CALL SWAP(A,B);\n    CALL SOLVE(X + 1.0,N);\n    CALL SUB2(X);\n    CALL S(A,B);\n"},
      {{"CALL EXIT", "99    CALL EXIT", "CALL INIT", "CALL INIT)", "CALL INIT X"},
       "    EXIT;\n    #99: EXIT;\n    CALL INIT;\n    CALL INIT;\n    CALL INITX);\n"},
      {{"20    CALL S(A .GT. B)"}, "    #20: CALL S(A > B);\n"},
      {{"RETURN", "50    RETURN"}, "    RETURN;\n    #50: RETURN;\n"},
      {{"SUBROUTINE S(X)", "ENTRY START(X)", "ENTRY E"}, "    START: ENTRY(X);\n    E: ENTRY;\n"},
  });
}

TEST(Units, HeadersGoToTheDeclarations) {
  struct Header {
    const char* card;
    const char* line;
  };
  // The function's type follows the parameters, with 53 for double precision. The twelve-letter
  // name is cut to ten here.
  for (const Header& h : {Header{"SUBROUTINE SWAP(A, B)", " SWAP:PROCEDURE(A,B);"},
                          Header{"SUBROUTINE S", " S:PROCEDURE;"},
                          Header{"FUNCTION AREA(R)", " AREA: PROCEDURE (R);"},
                          Header{"REAL FUNCTION F2(X, Y)", " F2: PROCEDURE (X,Y) FLOAT BINARY ;"},
                          Header{"DOUBLE PRECISION FUNCTION D(X)",
                                 " D: PROCEDURE (X) FLOAT BINARY (53) ;"},
                          Header{"SUBROUTINE ABCDEFGHIJKL(X)", " ABCDEFGHIJ:PROCEDURE(X);"}}) {
    std::string p = punlist_of(program({h.card}));
    // The opening newline and the 41-character comment line fill offsets 0 to 42, so the header
    // starts at 43 and the search from there finds its own line end. If the frame text changes
    // length, 43 must change too.
    EXPECT_EQ(p.substr(0, p.find('\n', 43) + 1),
              "\n /* FORTRAN PROGRAM TRANSLATED TO PL/1 */\n" + std::string(h.line) + "\n");
  }
}

// Attributes gathered from several statements join in one DECLARE: A takes its type from REAL and
// EXTERNAL from COMMON. For X the later INTEGER replaces REAL, and B, only dimensioned, gets no
// type.
TEST(Declarations, OneDeclareStatementPerName) {
  std::string p = punlist_of(program({"REAL A(10,20)", "COMMON A", "INTEGER K, J(5)",
                                      "DIMENSION B(3)", "REAL X", "INTEGER X",
                                      "EXTERNAL F(10)", "COMMON // C, D"}));
  EXPECT_NE(p.find("    DECLARE A(10,20) FLOAT BINARY  EXTERNAL ;\n"
                   "    DECLARE K FIXED BINARY ;\n"
                   "    DECLARE J(5) FIXED BINARY ;\n"
                   "    DECLARE B(3);\n"
                   "    DECLARE X FIXED BINARY ;\n"
                   "    DECLARE F(10) ENTRY ;\n"
                   "    DECLARE , EXTERNAL ;\n END;\n"),  // COMMON // reads the slash as a block
            std::string::npos)
      << p;
}

// Units 5 and 6 become SYSIN and SYSPRINT only when written just so; 06 gives FILE06. Without a
// format number the transfer is LIST instead of EDIT. The long implied DO is broken before its
// step and goes on after five blanks.
TEST(InputOutput, ReadAndWrite) {
  expect_bodies({
      {{"20    READ (5,100) A, B(I)"}, "    #20: GET FILE (SYSIN)EDIT(A,B(I))(R(#100));\n"},
      {{"WRITE (3) X", "WRITE (6,200)", "READ (5,100,END=99) X", "READ (06,1) X"},
       "    PUT FILE (FILE3)LIST(X);\n    PUT FILE (SYSPRINT)EDIT(R(#200));\n"
       "    GET FILE (SYSIN)EDIT(END,99,X)(R(#100));\n    GET FILE (FILE06)EDIT(X)(R(#1));\n"},
      {{"READ (5,1) N, (A(I), I=1,N)"}, "    GET FILE (SYSIN)EDIT(N,(A(I) DO I=1 TO N BY 1))(R(#1));\n"},
      {{"READ (5,1) ((B(I,J), I=1,10), J=1,5,2)"},
       "    GET FILE (SYSIN)EDIT(((B(I,J) DO I=1 TO 10 BY 1) DO J=1 TO 5 BY\n     2))(R(#1));\n"},
      {{"READ (5,1) (I=1,10)"}, "    GET FILE (SYSIN)EDIT( DO I=1 TO 10 BY 1))(R(#1));\n"},
      {{"READ (5,1) (A, B)", "READ (5,1) (A, B"},
       "    GET FILE (SYSIN)EDIT((A,B))(R(#1));\n    GET FILE (SYSIN)EDIT((A,B))(R(#1));\n"},
      {{"WRITE (6,1) A+B"}, "    PUT FILE (SYSPRINT)EDIT(A,B)(R(#1));\n"},
      {{"READ 5,1) X"}, "    GET FILE (FILE,1)LIST(X);\n"},  // the comma is taken for the unit
  });
  // NIN is used by both a READ and a WRITE but must be declared once. Ending the expected text
  // with GET proves that no second declaration follows.
  std::string p = punlist_of(program({"READ (NIN,10) X", "WRITE (NIN,10) X", "WRITE (3) X"}));
  EXPECT_NE(p.find("    DECLARE FILENIN FILE ;\n    DECLARE FILE3 FILE ;\n    GET"),
            std::string::npos)
      << p;
}

// Each slash becomes a SKIP item with its own commas, whether or not the card has them, so I5//I5
// gives two. Text constants are dropped along with their comma.
TEST(InputOutput, FormatStatements) {
  expect_bodies({
      {{"10    FORMAT (I5, F10.2, 2X, E12.4/3(1X,A4), L2)"},
       "    #10: FORMAT (F(5),F(10,2),X(2),E(12,4),SKIP,3(X(1),A(4)),B(2));\n"},
      {{"20    FORMAT (1H1, 5HTOTAL, I6)"}, "    #20: FORMAT (F(6));\n"},
      {{"FORMAT (I5/F10.2)", "FORMAT (I5,/,F10.2)", "FORMAT (/)", "FORMAT (I5//I5)"},
       "    FORMAT (F(5),SKIP,F(10,2));\n    FORMAT (F(5),SKIP,F(10,2));\n"
       "    FORMAT (SKIP);\n    FORMAT (F(5),SKIP,SKIP,F(5));\n"},
      {{"FORMAT (90X, 99F5.1, 1PE12.4)", "FORMAT (1P,E12.4)", "FORMAT (D10.3, G10.3, 2(I3))"},
       "    FORMAT (X(90),99F(5,1),1PE(12,4));\n    FORMAT (,E(12,4));\n"
       "    FORMAT (E(10,3),E(10,3),2(F(3)));\n"},
      {{"FORMAT (5HHELLO)", "FORMAT (1H1,I5)", "FORMAT (I5,1H1)", "FORMAT (2HABI5)"},
       "    FORMAT ();\n    FORMAT (F(5));\n    FORMAT (F(5));\n    FORMAT (5);\n"},
      {{"FORMAT (40HSHORT)"}, "    FORMAT (;\n"},  // a count beyond the statement drops the rest
      {{"FORMAT (99999999999999999999999999HAB, I5)"}, "    FORMAT (;\n"},
  });
}

// REWIND and ENDFILE both become CLOSE FILE, while BACKSPACE adds nothing to the body, so six
// cards give five lines.
TEST(InputOutput, FilePositioning) {
  expect_bodies({
      {{"30    REWIND 3", "ENDFILE 8", "REWIND 5", "REWIND N2", "REWIND", "40    BACKSPACE 3"},
       "    #30: CLOSE FILE (FILE3);\n    CLOSE FILE (FILE8);\n    CLOSE FILE (FILE5);\n"
       "    CLOSE FILE (FILEN);\n    CLOSE FILE (FILE);\n"},
  });
}

}  // namespace
}  // namespace fort2pli::testing
