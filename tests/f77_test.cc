// FORTRAN 77 read with --f77: the blocks and how a deck out of order is reported and closed,
// the statements that are not the unit's END, and what the default run makes of the same cards.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

using Case = F77Case;

// Each open block adds three blanks of indent, and its END stands at the depth of its contents.
// When statement 10 arrives in the first row, the stack holds the loop and, inside it, the IF
// group: #10: ; is written while both are open, then one END for the IF and one for the loop.
// Three blocks left open at the unit's end are closed the same way and give one message between
// them.
TEST(F77Blocks, NestAndCloseAsTheStackOfOpenBlocksSays) {
  // ELSE ends the group before it and opens ELSE DO; so a second ELSE finds nothing it may follow,
  // while END IF still closes the group that is open. A repeated number keeps its effect on loops
  // but not its label: the second 10 CONTINUE ends the J loop with a bare ; in its place. More
  // text after THEN means that no group is opened, which is how THEN = 1 becomes an assignment.
  const Case cases[] = {
      {"an IF group inside a numbered loop is closed before the loop, and reported",
       {"DO 10 I = 1, 2", "IF (I .EQ. 1) THEN", "   10 CONTINUE"},
       "    DO I=1 TO 2 BY 1;\n       IF (I = 1) THEN DO;\n          #10: ;\n          END;\n"
       "       END;\n",
       "DO LOOP AND BLOCK IF IMPROPERLY NESTED\n"},
      {"a loop inside an IF group closed by END IF first",
       {"IF (X .GT. 0) THEN", "DO I = 1, 2", "END IF"},
       "    IF (X > 0) THEN DO;\n       DO I=1 TO 2 BY 1;\n          END;\n       END;\n",
       "DO LOOP AND BLOCK IF IMPROPERLY NESTED\n"},
      {"ELSE, END IF and END DO with nothing to close are left out",
       {"ELSE", "ELSE IF (X) THEN", "END IF", "ENDDO", "X = 1"},
       "    X= 1;\n",
       "ELSE OR END IF WITHOUT BLOCK IF\nELSE OR END IF WITHOUT BLOCK IF\n"
       "ELSE OR END IF WITHOUT BLOCK IF\nEND DO WITHOUT DO\n"},
      {"ELSE after ELSE has no group to follow",
       {"IF (X) THEN", "ELSE", "ELSE", "END IF"},
       "    IF (X) THEN DO;\n       END;\n    ELSE DO;\n       END;\n",
       "ELSE OR END IF WITHOUT BLOCK IF\n"},
      {"blocks still open at END are closed, innermost first",
       {"DO 10 I = 1, 2", "DO WHILE (X .GT. 0)", "IF (X) THEN"},
       "    DO I=1 TO 2 BY 1;\n       DO WHILE (X > 0);\n          IF (X) THEN DO;\n"
       "             END;\n          END;\n       END;\n",
       "BLOCK NOT CLOSED AT END OF UNIT\n"},
      {"a number closes only the loops still open that name it; PL/I takes its label once",
       {"DO 10 I = 1, 2", "   10 CONTINUE", "DO 10 J = 1, 2", "   10 CONTINUE"},
       "    DO I=1 TO 2 BY 1;\n       #10: ;\n       END;\n    DO J=1 TO 2 BY 1;\n"
       "       ;\n       END;\n",
       "STATEMENT NUMBER 10 DEFINED MORE THAN ONCE\n"},
      {"two loops on one number close together",
       {"DO 10 I = 1, 2", "DO 10 J = 1, 2", "   10 CONTINUE"},
       "    DO I=1 TO 2 BY 1;\n       DO J=1 TO 2 BY 1;\n          #10: ;\n          END;\n"
       "       END;\n",
       ""},
      {"END DO ending a numbered loop is its CONTINUE",
       {"DO 10 I = 1, 2", "   10 END DO"},
       "    DO I=1 TO 2 BY 1;\n       #10: ;\n       END;\n", ""},
      {"END IF, END DO and END FILE are no END of the unit",
       {"IF (X) THEN", "END IF", "DO I = 1, 2", "END DO", "END FILE 3", "X = 2"},
       "    IF (X) THEN DO;\n       END;\n    DO I=1 TO 2 BY 1;\n       END;\n"
       "    CLOSE FILE (FILE3);\n    X= 2;\n",
       ""},
      {"IF (c) THEN = 1 stays a logical IF; THEN followed by more too",
       {"IF (X) THEN = 1", "IF (X) THENX = 2"},
       "    IF (X) THEN \n    THEN= 1;\n    IF (X) THEN \n    THENX= 2;\n", ""},
      {"a statement left out keeps its label, and a logical IF its unit",
       {"   10 X = 1 $ 2", "   20 BAD STATEMENT", "IF (X) BAD STATEMENT", "GO TO 20"},
       "    #10: X= 1;\n    #20: ;\n    IF (X) THEN \n    ;\n    GO TO #20;\n",
       "UNRECOGNIZABLE FORTRAN STATEMENT\nUNRECOGNIZABLE FORTRAN STATEMENT\n"},
      {"a labelled CONTINUE is a null statement of its own: a FORMAT may follow it",
       {"  900 CONTINUE", "  800 FORMAT (I5)", "GO TO 30", "   30 Y = 2"},
       "    #900: ;\n    #800: FORMAT (F(5));\n    GO TO #30;\n    #30: Y= 2;\n", ""},
      {"names like keywords are assigned to",
       {"DIMENSION ELSE(5)", "SAVE = 1", "DO = 2", "ELSE(3) = 4", "PARAMETER = 5"},
       "    SAVE= 1;\n    DO= 2;\n    ELSE(3)= 4;\n    PARAMETER= 5;\n", ""},
  };
  for (const Case& c : cases) {
    // body leaves out the declarations and the unit's own END, which is why the row with DIMENSION
    // ELSE(5) expects assignments alone.
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(body(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// The lines of the first unit between its procedure header and its END: with no executable
// statement, its declarations (folded ones whole) and comments.
std::string declarations(const Result& r) {
  // Nothing here tells a declaration from a statement: the RETURN that ends a FUNCTION is copied
  // too, and a row with a FUNCTION has to expect it.
  std::string out;
  int header_lines = 3;  // the empty first line, the comment, the procedure header
  const std::string punlist = r.punlist.value_or("");
  for (std::string_view line : lines_of(punlist)) {
    // The decrement yields the old count, 3, 2 and then 1, so the condition holds for three lines.
    // At 0 the first test fails and the count is left alone.
    if (header_lines > 0 && header_lines--) continue;
    // The unit's END has one blank before it. The END of a block is indented further and does not
    // match, and the units after the first are not read.
    if (line == " END;") break;
    out.append(line).append("\n");
  }
  return out;
}

TEST(F77Data, GivesStaticInitialValues) {
  // In PL/I a single factor before a string repeats the characters within that one string, so two
  // elements of 'X Y' need (2)(1)'X Y'; the same holds for bit strings. A complex constant becomes
  // a sum whose operator is the sign of the imaginary part: (1.0,-2.0) is 1.0-2.0I, and an
  // unsigned 1 gets a plus. 4HAB'' counts four characters, two of them apostrophes, and each is
  // doubled between the quotes. D, which has a type statement, is declared before the names that
  // have none.
  const Case cases[] = {
      {"signed numbers, exponents, and double precision as NUMBER writes it",
       {"DOUBLE PRECISION D", "DATA I, X, Y, Z, D /-3, +1.5, 2.E-3, .5, 1.0D2/"},
       "    DECLARE D FLOAT BINARY (53)  STATIC INITIAL (1.0E2) ;\n"
       "    DECLARE I STATIC INITIAL (-3) ;\n    DECLARE X STATIC INITIAL (+1.5) ;\n"
       "    DECLARE Y STATIC INITIAL (2.E-3) ;\n    DECLARE Z STATIC INITIAL (.5) ;\n",
       ""},
      {"a repeat count goes on from one name to the next, each part an iteration factor",
       {"DIMENSION A(3), B(2)", "DATA A, B, C /2*1.0, 3*2.0, 0.0/"},
       "    DECLARE A(3) STATIC INITIAL ((2)1.0,2.0) ;\n"
       "    DECLARE B(2) STATIC INITIAL ((2)2.0) ;\n    DECLARE C STATIC INITIAL (0.0) ;\n",
       ""},
      {"elements counted over every dimension and lower bound, bounds from PARAMETER",
       {"PARAMETER (N = 3)", "DIMENSION A(0:N, 2), B(-1:1)", "DATA A /N*1.0, 5*0.0/, B /3*7/"},
       "    DECLARE A(0:3,2) STATIC INITIAL ((3)1.0,(5)0.0) ;\n"
       "    DECLARE B(-1:1) STATIC INITIAL ((3)7) ;\n",
       ""},
      {"strings of every form; a repeated string keeps one string an element",
       {"CHARACTER*6 S, T(3)", "DATA S /'IT''S'/, T /\"A\"\"B\", 2*3HX Y/"},
       "    DECLARE S CHARACTER (6)  STATIC INITIAL ('IT''S') ;\n"
       "    DECLARE T(3) CHARACTER (6)  STATIC INITIAL ('A\"B',(2)(1)'X Y') ;\n",
       ""},
      {"truth values, repeated as bit strings are",
       {"LOGICAL L(3)", "IMPLICIT LOGICAL (Q)", "DATA L /.FALSE., 2*.TRUE./, Q1 /.TRUE./"},
       "    DECLARE L(3) BIT (1)  STATIC INITIAL ('0'B,(2)(1)'1'B) ;\n"
       "    DECLARE Q1 BIT (1)  STATIC INITIAL ('1'B) ;\n",
       ""},
      {"complex constants as PL/I's real and imaginary constants",
       {"COMPLEX C(2), D, E", "DATA C /2*(0, 1)/, D /(1.0,-2.0)/, E /(-1.5E1, +2.)/"},
       "    DECLARE C(2) COMPLEX FLOAT BINARY  STATIC INITIAL ((2)0+1I) ;\n"
       "    DECLARE D COMPLEX FLOAT BINARY  STATIC INITIAL (1.0-2.0I) ;\n"
       "    DECLARE E COMPLEX FLOAT BINARY  STATIC INITIAL (-1.5E1+2.I) ;\n",
       ""},
      {"PARAMETER names as values and as repeat counts",
       {"CHARACTER*3 S", "LOGICAL L",
        "PARAMETER (M = -2, K = 2, PI = 3.14159)", "PARAMETER (T = 'A-B', F = .FALSE., E = -1.0D0)",
        "DIMENSION A(2)", "DATA I /M/, A /K*PI/, S /T/, L /F/, X /E/"},
       "    DECLARE S CHARACTER (3)  STATIC INITIAL ('A-B') ;\n"
       "    DECLARE L BIT (1)  STATIC INITIAL ('0'B) ;\n"
       "    DECLARE A(2) STATIC INITIAL ((2)3.14159) ;\n    DECLARE I STATIC INITIAL (-2) ;\n"
       "    DECLARE X STATIC INITIAL (-1.0E0) ;\n",
       ""},
      {"lists with a comma between them or none, and a name past 8 characters",
       {"DATA A /1./, B /2./ COUNTER_LONG /3/"},
       "    DECLARE A STATIC INITIAL (1.) ;\n    DECLARE B STATIC INITIAL (2.) ;\n"
       "    DECLARE COUNTER_LONG STATIC INITIAL (3) ;\n",
       ""},
      {"a string for a name that is not CHARACTER is reported once, and written",
       {"DIMENSION IW(2)", "DATA IW /2*4HAB''/, X /'C'/"},
       "    DECLARE IW(2) STATIC INITIAL ((2)(1)'AB''''') ;\n"
       "    DECLARE X STATIC INITIAL ('C') ;\n",
       "CHARACTER CONSTANT WITH NON-CHARACTER OPERAND\n"},
      {"SAVE leaves INITIAL as it is, and IMPLICIT types the name at the END",
       {"IMPLICIT CHARACTER*2 (C)", "SAVE", "DATA CODE /'AB'/"},
       "    DECLARE CODE CHARACTER (2)  STATIC INITIAL ('AB') ;\n", ""},
  };
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    // INITIAL is part of a DECLARE, which body does not show, so these rows compare the
    // declarations.
    EXPECT_EQ(declarations(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// A statement with anything that cannot be an INITIAL value gives nothing at all, as the
// default gives nothing for any DATA statement.
TEST(F77Data, KeepsTheDefaultReportAndGivesNothing) {
  // A std::string, so that no + no joins the texts; two plain literals held as pointers could not
  // be added. The number of terms in a row is the number of DATA statements refused in it.
  const std::string no = "FORTRAN DATA STATEMENT NOT TRANSLATED\n";
  // The count of values must equal the count of elements: X, Y against 3*0.0 is 2 against 3, and
  // the statement is refused. A whole statement stands or falls together, so Y /Z/ also keeps X
  // and W without values; nothing may be recorded until its last list has passed. A name met only
  // in a refused DATA gets no DECLARE at all, while one declared elsewhere keeps its DECLARE
  // without INITIAL. For X given values twice in two statements, the first stands.
  const Case cases[] = {
      {"a COMMON member", {"COMMON X", "DATA X /1.0/"}, "    DECLARE X EXTERNAL ;\n", no},
      {"a dummy argument and the function's own name",
       {"FUNCTION F(D)", "DATA D /1.0/", "DATA F /2.0/"}, "    RETURN (F#);\n", no + no},
      {"an array element, a substring, an implied DO",
       {"CHARACTER*4 S", "DIMENSION A(2)", "DATA A(1) /1.0/", "DATA S(1:2) /'AB'/",
        "DATA (A(I), I = 1, 2) /2*0.0/"},
       "    DECLARE S CHARACTER (4) ;\n    DECLARE A(2);\n", no + no + no},
      {"fewer values, more values, a repeat past the last name",
       {"DIMENSION A(2)", "DATA A /1.0/", "DATA A /1.0, 2.0, 3.0/", "DATA X, Y /3*0.0/"},
       "    DECLARE A(2);\n", no + no + no},
      {"a repeat count of zero, or of a name that is no integer PARAMETER",
       {"PARAMETER (R = 2.0)", "DIMENSION A(2)", "DATA A /0*1.0, 2*1.0/", "DATA A /R*1.0/",
        "DATA A /N*1.0/"},
       "    DECLARE A(2);\n", no + no + no},
      {"values that are no constants",
       {"DATA X /Y/", "DATA X /1.0+2.0/", "DATA X /-.TRUE./", "DATA X /(1.0, Y)/", "DATA X //"},
       "", no + no + no + no + no},
      {"a value its name's type cannot take",
       {"CHARACTER*2 S", "LOGICAL L", "DATA S /1/", "DATA L /1/", "DATA X /.TRUE./"},
       "    DECLARE S CHARACTER (2) ;\n    DECLARE L BIT (1) ;\n", no + no + no},
      {"a name given values twice, in two statements or in one",
       {"DATA X /1.0/", "DATA X /2.0/", "DATA Y, Y /1.0, 2.0/"},
       "    DECLARE X STATIC INITIAL (1.0) ;\n", no + no},
      {"one list that cannot be translated keeps the others of its statement out too",
       {"DATA X /1.0/, Y /Z/, W /2.0/"}, "", no},
      {"bounds that are no constants", {"DIMENSION A(M)", "DATA A /1.0/"}, "    DECLARE A(M);\n",
       no},
  };
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(declarations(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// The same cards read without --f77 are read as FORTRAN IV reads them: the mode adds to the
// default rules and changes none of them.
TEST(F77Blocks, LeaveTheDefaultRunAsItWas) {
  // One deck goes through both modes. It needs forms that the two read differently, here a block
  // IF and a DO without a statement number.
  std::string deck = program({"IF (X .GT. 0) THEN", "DO I = 1, N-1", "END DO", "END IF"});
  Result plain = translate(deck);
  EXPECT_NE(plain.messages.find("UNRECOGNIZABLE FORTRAN STATEMENT"), std::string::npos);
  EXPECT_EQ(plain.punlist, punlist_of(deck));
  // Were the two results equal, the deck would not exercise the mode and the checks above would
  // prove nothing about it.
  EXPECT_NE(translate_f77(deck).punlist, plain.punlist);
}

// FORMAT text: each WRITE whose FORMAT holds text gets a format list of its own, its texts in
// the data list; on SYSPRINT every WRITE begins a line, chosen by the record's carriage control.
TEST(F77FormatText, PairsTheListWithTheFormatsItems) {
  // The first character of a SYSPRINT record becomes a control option and is taken out of the
  // text: '1A' gives PAGE and 'A', and ' X =' gives SKIP and the three characters 'X ='. Tabs
  // shift with it, T10 becoming COLUMN(9), while FILE7 keeps its blank and COLUMN(10). In 3X the
  // first blank is the control, which leaves X(2). Neighbouring texts merge after groups are
  // unrolled: the last ' ;' and two ' .' make ' ; . .', written with A(6). The FORMAT itself
  // stays, without its texts, or as X(0) when nothing is left.
  const Case cases[] = {
      {"texts around a value; the first blank is the new line it begins",
       {"  100 FORMAT (' X =', F8.2, ' CM')", "WRITE (6,100) X"},
       "    #100: FORMAT (F(8,2));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('X =',X,' CM')(A(3),F(8,2),A(3));\n",
       ""},
      {"an expression is one value, in parentheses too, before its FORMAT as after it",
       {"WRITE (6,100) N, N**2, (N+1)/2", "  100 FORMAT (' ', I3, ' SQUARED IS', I5, I3)",
        "WRITE (6,100) N, N**2, (N+1)/2"},
       "    PUT FILE (SYSPRINT) SKIP EDIT(N,' SQUARED IS',(N**2),(N +\n"
       "     1)/2)(F(3),A(11),F(5),F(3));\n"
       "    #100: FORMAT (F(3),F(5),F(3));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT(N,' SQUARED IS',(N**2),(N +\n"
       "     1)/2)(F(3),A(11),F(5),F(3));\n",
       ""},
      {"1 a new page, 0 a line skipped, + the same line; another first character is printed",
       {"WRITE (6,100)", "WRITE (6,200)", "WRITE (6,300)", "WRITE (6,400)",
        "  100 FORMAT ('1A')", "  200 FORMAT ('0B')", "  300 FORMAT ('+C')", "  400 FORMAT ('D')"},
       "    PUT FILE (SYSPRINT) PAGE EDIT('A')(A(1));\n"
       "    PUT FILE (SYSPRINT) SKIP(2) EDIT('B')(A(1));\n"
       "    PUT FILE (SYSPRINT) SKIP(0) EDIT('C')(A(1));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('D')(A(1));\n"
       "    #100: FORMAT (X(0));\n    #200: FORMAT (X(0));\n    #300: FORMAT (X(0));\n"
       "    #400: FORMAT (X(0));\n",
       ""},
      {"each record after a slash has its own carriage control, a blank column (1X) too",
       {"WRITE (6,100) N", "  100 FORMAT ('1A' / '0B' / 1H+, 'C' / 3X, 'D', I2)"},
       "    PUT FILE (SYSPRINT) PAGE EDIT('A','B','C','D',N)(A(1),SKIP(2),A(1)\n"
       "    ,SKIP(0),A(1),SKIP,X(2),A(1),F(2));\n"
       "    #100: FORMAT (SKIP,SKIP,SKIP,X(3),F(2));\n",
       ""},
      {"on SYSPRINT a tab counts the carriage control column, which is not printed",
       {"WRITE (6,100) N", "  100 FORMAT (' N', T10, I5)", "WRITE (6,200) N",
        "  200 FORMAT (T5, 'X', I5)", "WRITE (7,100) N"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('N',N)(A(1),COLUMN(9),F(5));\n"
       "    #100: FORMAT (COLUMN(10),F(5));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('X',N)(COLUMN(4),A(1),F(5));\n"
       "    #200: FORMAT (COLUMN(5),F(5));\n"
       "    PUT FILE (FILE7)EDIT(' N',N)(A(2),COLUMN(10),F(5));\n",
       ""},
      {"a quoted text: \"\" one quote, its apostrophes doubled, its lower case kept",
       {"WRITE (6,100) N", "  100 FORMAT (\" it's\", I2, \"\"\"Q\"\"\")"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('it''s',N,'\"Q\"')(A(4),F(2),A(3));\n"
       "    #100: FORMAT (F(2));\n",
       ""},
      {"Hollerith: its apostrophes doubled, its blanks and lower case kept",
       {"WRITE (6,100) N", "  100 FORMAT (1H , 9Hit's a 'b, I2, 3H  C)"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('it''s a ''b',N,'  C')(A(9),F(2)\n    ,A(3));\n"
       "    #100: FORMAT (F(2));\n",
       ""},
      {"groups repeated, a repeat count on a text, and texts together are one",
       {"WRITE (6,100) N, M", "  100 FORMAT (' ', 3('-'), 2(I2, ' ;'), 2' .')"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('---',N,' ;',M,' ; . .')(A(3),F(2)\n"
       "    ,A(2),F(2),A(6));\n"
       "    #100: FORMAT ((2)(F(2)));\n",
       ""},
      {"the record ends at the first data item without a value, or at a colon",
       {"WRITE (6,100) N", "WRITE (6,200) N", "  100 FORMAT (' A=', I2, ' B=', I2)",
        "  200 FORMAT (' A=', I2, :, ' B=', I2)"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('A=',N,' B=')(A(2),F(2),A(3));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('A=',N)(A(2),F(2));\n"
       "    #100: FORMAT (F(2),F(2));\n    #200: FORMAT (F(2),F(2));\n",
       ""},
      {"an array is its elements, an implied DO of constants its passes; one of no passes has no "
       "place",
       {"DIMENSION A(2,3)", "WRITE (6,100) (A(1,J), J = 1, 3), A, (A(J,1), J = 2, 1), N",
        "  100 FORMAT (' ROW', 3F5.1 / ' ALL', 6F5.1, I3)"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('ROW',(A(1,J) DO J=1 TO 3 BY 1),'ALL'\n"
       "    ,A,N)(A(3),(3)F(5,1),SKIP,A(3),(6)F(5,1),F(3));\n"
       "    #100: FORMAT ((3)F(5,1),SKIP,(6)F(5,1),F(3));\n",
       ""},
      {"slashes after the last value still end their lines; so does a FORMAT of no text left",
       {"WRITE (6,100)", "WRITE (6,200)", "  100 FORMAT (' A' //)", "  200 FORMAT ('0')"},
       "    PUT FILE (SYSPRINT) SKIP EDIT('A','')(A(1),(2)SKIP,A);\n"
       "    PUT FILE (SYSPRINT) SKIP(2);\n"
       "    #100: FORMAT (SKIP,SKIP);\n    #200: FORMAT (X(0));\n",
       ""},
      {"a file but SYSPRINT: no new line of its own and no carriage control, its texts paired",
       {"WRITE (8,100) N", "  100 FORMAT ('1A', I2)"},
       "    PUT FILE (FILE8)EDIT('1A',N)(A(2),F(2));\n    #100: FORMAT (F(2));\n", ""},
      {"list-directed, text-free and short-form WRITEs begin a line too",
       {"WRITE (6,*) X", "WRITE (6,100) X", "PRINT 200, N", "  100 FORMAT (F5.1)",
        "  200 FORMAT (' N =', I3)"},
       "    PUT FILE (SYSPRINT) SKIP LIST(X);\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT(X)(R(#100));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('N =',N)(A(3),F(3));\n"
       "    #100: FORMAT (F(5,1));\n    #200: FORMAT (F(3));\n",
       ""},
      {"a number given to two FORMATs names the first, with text or without; the second is left out",
       {"WRITE (6,100) N", "  100 FORMAT (I5)", "  200 FORMAT (' M', I5)", "  100 FORMAT (' N', I5)",
        "WRITE (6,100) N", "WRITE (6,200) N", "  200 FORMAT (I5)"},
       "    PUT FILE (SYSPRINT) SKIP EDIT(N)(R(#100));\n    #100: FORMAT (F(5));\n"
       "    #200: FORMAT (F(5));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT(N)(R(#100));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT('M',N)(A(1),F(5));\n",
       "STATEMENT NUMBER 100 DEFINED MORE THAN ONCE\nSTATEMENT NUMBER 200 DEFINED MORE THAN ONCE\n"},
      {"a labelled WRITE after a logical IF whose statements need more than one line",
       {"  100 FORMAT (",
        "     1 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5,",
        "     2 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5,",
        "     3 ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:', I5)",
        "   10 IF (N .GT. 0) WRITE (6,100) N, N, N"},
       "    #100: FORMAT (F(5),F(5),F(5));\n"
       "    #10: IF (N > 0) THEN \n"
       "    DO;\n"
       "       PUT FILE (SYSPRINT) SKIP EDIT(\n"
       "       'A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:',N\n"
       "       ,' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:'\n"
       "       ,N)(A(56),F(5),A(57),F(5));\n"
       "       PUT FILE (SYSPRINT)EDIT(\n"
       "       ' A TEXT SAID THREE TIMES, SO THAT NO ONE LINE HOLDS THEM:'\n"
       "       ,N)(A(57),F(5));\n"
       "       END;\n",
       ""},
  };
  // Two rows depend on how PL/I runs a PUT. Format items after the last data item are not carried
  // out, so the trailing slashes of ' A' // need an empty string as a final item to reach (2)SKIP.
  // And THEN takes one unit, so a WRITE split into two PUTs is wrapped in DO; and END; with the
  // second PUT lacking SKIP so that it continues the same line.
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    // The expected texts include the folds, so a change to where long lines are broken shows up
    // here even if the PL/I means the same.
    EXPECT_EQ(body(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// Where the pairing cannot be known the statement keeps its default form, reported; the
// FORMAT statement is written without its text for the R(#n) of such statements.
TEST(F77FormatText, KeepsTheDefaultWhereThePairingCannotBeKnown) {
  // Two rows below expect another message before this one: the cause is told first, then that the
  // statement kept its default form. This is a pointer, so the text joined to it there has to be a
  // std::string.
  constexpr const char* kNotTranslated = "FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT\n";
  // Pairing needs the number of values at translation time and a place in the data list for each
  // text. N passes of a DO give no number, and neither does a dummy array. X, Y against a single
  // F5.1 would start the format again. The array A of two elements is one list item, so ' B'
  // cannot be put between them. The result is then the plain data list with R(#100), and the
  // FORMAT loses its texts, which is why the message is needed.
  const Case cases[] = {
      {"an implied DO whose count is known only at run time",
       {"DIMENSION A(9)", "  100 FORMAT (' A', 9F5.1)", "WRITE (6,100) (A(I), I = 1, N)"},
       "    #100: FORMAT ((9)F(5,1));\n"
       "    PUT FILE (SYSPRINT) SKIP EDIT((A(I) DO I=1 TO N BY 1))(R(#100));\n",
       kNotTranslated},
      {"more values than one pass of the format",
       {"  100 FORMAT (' X', F5.1)", "WRITE (6,100) X, Y"},
       "    #100: FORMAT (F(5,1));\n    PUT FILE (SYSPRINT) SKIP EDIT(X,Y)(R(#100));\n",
       kNotTranslated},
      {"a text between the values of one list item",
       {"DIMENSION A(2)", "  100 FORMAT (' A', F5.1, ' B', F5.1)", "WRITE (6,100) A"},
       "    #100: FORMAT (F(5,1),F(5,1));\n    PUT FILE (SYSPRINT) SKIP EDIT(A)(R(#100));\n",
       kNotTranslated},
      {"a dummy array, whose length is the caller's array's",
       {"SUBROUTINE S(A)", "DIMENSION A(2)", "  100 FORMAT (' A', 2F5.1)", "WRITE (6,100) A"},
       "    #100: FORMAT ((2)F(5,1));\n    PUT FILE (SYSPRINT) SKIP EDIT(A)(R(#100));\n",
       kNotTranslated},
      {"a READ whose FORMAT holds text",
       {"  100 FORMAT (' X', F5.1)", "READ (5,100) X"},
       "    #100: FORMAT (F(5,1));\n    GET FILE (SYSIN)EDIT(X)(R(#100));\n", kNotTranslated},
      {"a format in a variable, where the unit has a FORMAT with text",
       {"  100 FORMAT (' X', F5.1)", "ASSIGN 100 TO IFMT", "WRITE (6,IFMT) X"},
       "    #100: FORMAT (F(5,1));\n    IFMT=#100;\n    PUT FILE (SYSPRINT) SKIP LIST(X);\n",
       std::string("I/O CONTROL ITEM NOT TRANSLATED\n") + kNotTranslated},
      {"a format item the pairing cannot know",
       {"  100 FORMAT (' X', Z8)", "WRITE (6,100) N"},
       "    #100: FORMAT (X(0));\n    PUT FILE (SYSPRINT) SKIP EDIT(N)(R(#100));\n",
       std::string("FORMAT ITEM NOT TRANSLATED\n") + kNotTranslated},
  };
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    // The fallback must still be whole PL/I, with the FORMAT written and its label kept for the
    // R(#100) that names it.
    EXPECT_EQ(body(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// A statement before its FORMAT is found out at the FORMAT: the message names the statement's
// line, the listing gives it after the FORMAT's cards with that line, and the count has it.
TEST(F77FormatText, AStatementBeforeItsFormatIsReportedAtItsLine) {
  // The WRITE fails because two values meet one F5.1, the READ because its FORMAT holds text. X =
  // 1 stands between them and the FORMAT to show that a statement with no part in it draws no
  // message.
  Result r = translate_f77(program({"WRITE (6,100) X, Y", "READ (5,100) Z", "X = 1",
                                    "  100 FORMAT (' X', F5.1)"}));
  // Late discovery does not move anything: the statements keep the order of their cards, and the
  // FORMAT comes last.
  EXPECT_EQ(body(r),
            "    PUT FILE (SYSPRINT) SKIP EDIT(X,Y)(R(#100));\n"
            "    GET FILE (SYSIN)EDIT(Z)(R(#100));\n    X= 1;\n    #100: FORMAT (F(5,1));\n");
  EXPECT_NE(r.messages.find("<stdin>:1: FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT\n"
                            "<stdin>:2: FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT\n"),
            std::string::npos);
  std::string card = "  100 FORMAT (' X', F5.1)";
  // The listing shows the card filled with blanks to column 72, so the text sought needs the same
  // blanks before its line end.
  card.resize(72, ' ');
  EXPECT_NE(r.listing.find(card +
                           "\n**********FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT (LINE 1)"
                           "**********\n**********FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT "
                           "(LINE 2)**********\n"),
            std::string::npos);
  // Messages held back until the FORMAT are counted once each, though they appear both in the
  // messages and in the listing.
  EXPECT_EQ(r.stats.diagnostics, 2);
}

// The card rules' short forms count no "=" in a string: PRINT *, 'M=', M is a WRITE.
TEST(F77FormatText, AShortFormWithAnEqualsSignInAStringIsAWrite) {
  Result r = translate_f77(program({"PRINT *, 'M=', M"}));
  // The card is listed as rewritten: PRINT * has become WRITE (6), with the string and its equals
  // sign untouched.
  EXPECT_NE(r.listing.find("\n      WRITE (6) 'M=', M "), std::string::npos);
  // Only the start is checked: PUT with LIST shows that the card was read as output, not as an
  // assignment, and the items are left open.
  EXPECT_TRUE(body(r).starts_with("    PUT FILE (SYSPRINT) SKIP LIST(")) << body(r);
}

}  // namespace
}  // namespace fort2pli::testing
