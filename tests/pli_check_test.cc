// The recogniser of PL/I (F) statement forms: valid forms of each kind pass, each fault is
// told with its line and statement, the pli_check command reports as promised, and the
// translation's --f77 golden outputs hold no form PL/I (F) rejects.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pli_check.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

namespace fs = std::filesystem;
using pli::check_pli;
using pli::PliProblem;

// `body` as the statements of a main procedure, one line each (";" ends a line).
std::string in_main(const std::string& body) {
  std::string text = " T: PROCEDURE OPTIONS (MAIN);\n    ";
  for (char c : body) {
    text += c;
    // A ";" is matched as a bare character, so one inside a string or comment would break the line
    // as well. The three blanks put here and the one before END give END the same indentation of
    // four as the first statement.
    if (c == ';') text += "\n   ";
  }
  return text + " END;\n";
}

// A fixture: `body` in a main procedure, unless it begins with a blank as the lines of a
// whole PUNLIST do.
std::string fixture(const std::string& body) { return body[0] == ' ' ? body : in_main(body); }

// A fault list for failure messages, one problem a line with its line number, message and
// statement text. With no problems it gives " none", so the "problems:" label before it is not
// left hanging.
std::string listed(const std::vector<PliProblem>& problems) {
  std::string s;
  for (const PliProblem& p : problems)
    s += "\n  " + std::to_string(p.line) + ": " + p.message + ": " + p.text;
  return s.empty() ? " none" : s;
}

// A source and the faults it must produce. The messages are a minimum: further problems do not
// fail the case, so a fault that upsets the rest of its text can be listed by its first message
// alone. An empty list would check nothing.
struct Rejected {
  std::string source;
  std::vector<std::string> messages;  // each a part of one reported message
};

// Each source must give no problem at all. EXPECT lets the loop go on after a failure, so one run
// shows every source that is wrongly refused.
void expect_accepted(const std::vector<std::string>& sources) {
  for (const std::string& s : sources) {
    std::string text = fixture(s);
    // The second check_pli call is part of the failure message, which is evaluated only when the
    // expectation fails; a passing source is checked once.
    EXPECT_TRUE(check_pli(text).empty()) << text << "problems:" << listed(check_pli(text));
  }
}

// Looks for each wanted text as a substring of some reported message. Neither the order nor the
// line of the problems matters here, and one problem may satisfy two wanted texts; exact lines and
// counts are left to the PliCheckReports tests.
void expect_rejected(const std::vector<Rejected>& cases) {
  for (const Rejected& c : cases) {
    std::string text = fixture(c.source);
    std::vector<PliProblem> problems = check_pli(text);
    for (const std::string& m : c.messages) {
      bool found = false;
      for (const PliProblem& p : problems) found |= p.message.find(m) != std::string::npos;
      EXPECT_TRUE(found) << text << "wanted: " << m << "\nproblems:" << listed(problems);
    }
  }
}

// The INITIAL lists are sized to their arrays. A(10,0:5) has 10 times 6 elements, hence (60)0. In
// T(6), 'IT''S' gives one value, (2)'AB' one value (the string repeated), (2)(1)'A' two values and
// * passes over one element, which makes five of the six. Label variables need their labels in the
// same body, hence the null statements #10, #20, #1 and #2.
TEST(PliCheckAccepts, DeclarationsOfEachKind) {
  expect_accepted({
      "DECLARE I FIXED BINARY (31), X FLOAT BINARY (53), D FLOAT DECIMAL (16);",
      "DECLARE C COMPLEX FLOAT BINARY, R REAL FIXED DECIMAL (15,-3);",
      "DECLARE S CHARACTER (20) VARYING, B BIT (1);",
      "DECLARE A(10,0:5) STATIC INITIAL ((60)0);",
      "DECLARE T(6) CHARACTER (5) INITIAL ('IT''S', (2)'AB', (2)(1)'A', *);",
      "DECLARE L(2) LABEL INITIAL (#10,#20);#10: ;#20: ;",
      "DECLARE SW LABEL (#1, #2);#1: ;#2: ;",
      "DECLARE F ENTRY RETURNS (FLOAT BINARY (53)), G ENTRY (FIXED BINARY, (*) FLOAT);",
      "DECLARE OUT FILE, N EXTERNAL FIXED BINARY, W(3) EXTERNAL;",
      "DCL K BIN FIXED (15,0) INIT (-3), E DEC FLOAT AUTO;",
      "DECLARE N FIXED BINARY;DECLARE A(N, -2:N+1) AUTOMATIC;",
  });
}

// These sources begin with a blank so that they are taken as whole texts. Wrapped by in_main, the
// bare ones would become internal procedures and could not show an external function, or two
// external procedures one after the other, as A1 and A2 do.
TEST(PliCheckAccepts, ProceduresEntriesAndParameters) {
  expect_accepted({
      " F: PROCEDURE (X, N) RETURNS (FLOAT BINARY);\n DECLARE X(*), N FIXED BINARY;\n"
      " RETURN (X(N));\n END;\n",
      " M: PROCEDURE OPTIONS (MAIN);\n SQ: PROCEDURE (T) RETURNS (FLOAT BINARY (53));\n"
      " RETURN (T*T);\n END;\n X = SQ(2.0);\n END;\n",
      // A function procedure without RETURNS: its name gives the attributes of the value.
      " H: PROCEDURE (P, T);\n RETURN (P*T);\n END;\n",
      " S: PROCEDURE (A);\n DECLARE A(10, 1:5);\n A(1,1) = 0;\n E2: ENTRY (A) ;\n"
      " #5: E3: ENTRY RETURNS (FIXED BINARY);\n RETURN;\n END;\n",
      " R: PROCEDURE (N) RECURSIVE RETURNS (FIXED BINARY);\n IF N <= 1 THEN RETURN (1);\n"
      " RETURN (N*R(N - 1));\n END;\n",
      " P: PROCEDURE (S, B, Q);\n DECLARE S CHARACTER (*), B BIT (8), Q ENTRY;\n CALL Q;\n END;\n",
      " Z: PROC;\n END Z;\n",
      " A1: PROCEDURE;\n END;\n A2: PROCEDURE;\n END;\n",
  });
}

// Several cases are the valid twin of one in the reject tests. GO TO #8 may enter a plain DO
// group, and GO TO #2 may leave an inner loop for a label of the loop around it, while entering a
// repetitive group from outside is refused. In the nested IF the first ELSE belongs to IF B and
// the second to IF A. END L closes the inner DO J as well as the group labelled L.
TEST(PliCheckAccepts, GroupsConditionalsAndControl) {
  expect_accepted({
      "DO;X = 1;END;DO WHILE (X < 10);X = X + 1;END;",
      "DO I = 1 TO N BY 2;END;DO I = 10 BY -1 TO 1;END;DO I = 1 TO 9 WHILE (X > 0), 20;END;",
      "IF X > 0 THEN Y = 1;ELSE Y = 2;",
      "IF A THEN IF B THEN X = 1;ELSE X = 2;ELSE X = 3;",
      "IF A THEN DO;X = 1;Y = 2;END;ELSE #5: ;",
      "IF A THEN BEGIN;X = 1;END;IF B THEN ;",
      "#1: X = 1;GO TO #1;GOTO #1;",
      "DECLARE M LABEL, MV(2) LABEL INITIAL (#9, #9);M = #9;GO TO M;GO TO MV(2);#9: ;",
      "#3: DO I = 1 TO 5;GO TO #3;GO TO #4;#4: END;",
      "DO I = 1 TO 5;#2: X = 1;DO J = 1 TO 2;GO TO #2;END;END;",
      "#7: DO;X = 1;END;GO TO #7;DO;#8: ;END;GO TO #8;",
      "L: DO I = 1 TO 5;DO J = 1 TO 5;END L;",
      "BEGIN;DECLARE X FLOAT;X = 1;END;",
      "CALL SUB;CALL SUB (X, Y + 1);CALL F ();",
      "STOP;EXIT;DISPLAY ('PAUSE');RETURN;",
      "ON ENDFILE (SYSIN) GO TO #99;#99: ;",
      "ON ENDFILE (SYSIN) BEGIN;GET EDIT (X) (R(#1));#1: FORMAT (A);END;",
      "ON TRANSMIT (F) BEGIN;PUT SKIP;RETURN2 = 1;END;ON ERROR SNAP SYSTEM;ON ZERODIVIDE X = 0;",
      "CLOSE FILE (F), FILE (G);",
      "DECLARE IF(2);IF(1) = 2;DO = 3;END = 4;",  // keywords are not reserved
  });
}

// The byte AA is written as a hexadecimal escape, which in C++ takes in all the hexadecimal digits
// that follow it. Here it is followed by =, <, > or a parenthesis; a letter A to F or a digit
// directly after it would become part of the escape and change the source tested.
TEST(PliCheckAccepts, ExpressionsAndTokens) {
  expect_accepted({
      "X = -A**-B + C*(D - 1.5E-3)/.5;S = 'AB' || 'C';",
      "L = A \xAA= B & \xAA(C) | D <= E & F \xAA< G & H \xAA> I;",
      "L = '1'B;L = A = B;X = (2)'AB';",
      "DECLARE T CHARACTER (4);S = SUBSTR(T, 1, 2);SUBSTR(T, 1, 1) = 'X';",
      "X = MAX(A, B, C) + MOD(I, 2) + FLOAT(I, 53) + FIXED(X, 15, 0) + ATAN(Y, X);",
      "X = 1E5 + 1.0E-3 + 12 + 1. + 2.5E+10;",
      "X, Y = 0;$X = @Y + #Z + A_B;",
      "X = ALPHA +\n     BETA;Y = F(A\n    ,B);/* A COMMENT\n OVER TWO LINES */",
      "Y = ABS;",  // undeclared: a variable of default attributes
  });
}

// Whether an iteration factor needs a blank depends on what follows it: 10 F(6,1) has one, but
// 2(A) and (10)F(6,1) do without, since a parenthesis already parts the factor from the item. The
// reject test holds 10F(6,1). EDIT may also carry several pairs of data list and format list, as
// in (X) (R(#10)) (Y) (F(5)).
TEST(PliCheckAccepts, StreamInputOutputAndFormats) {
  expect_accepted({
      "DECLARE A(10);GET FILE (SYSIN) EDIT (N, (A(I) DO I = 1 TO N)) (F(5), 10 F(6,1));",
      "PUT FILE (SYSPRINT) EDIT ('TOTAL=', N) (A(6), F(5)) SKIP;",
      "PUT SKIP;PUT PAGE LINE (3);PUT FILE (F) LIST (X, Y*2);PUT LINE (2) LIST ((X+Y)**2);",
      "PUT DATA;PUT DATA (X);GET LIST (X, Y) COPY;GET SKIP (2);GET DATA (X, Y);GET SKIP;",
      "DECLARE B(10,5);PUT EDIT (((B(I,J) DO I = 1 TO 10) DO J = 1 TO 5 BY 2)) (R(#1));#1: FORMAT (E(14,6));",
      "#10: FORMAT ((N) F(5), 3 (X(1), A(4)), 2(A), E(14,6,3), C(F(5), E(9,2)), P'99', B(2),"
      " COLUMN(5), SKIP(2), SKIP, PAGE, LINE(2), R(#11), A, B);#11: FORMAT (A);",
      "PUT EDIT (X) (R(#10)) (Y) (F(5));#10: FORMAT (F(5));#12: FORMAT ((10)F(6,1));",
      "DECLARE SW LABEL;SW = #10;GET EDIT (X) (R(SW));#10: FORMAT (F(5));",
  });
}

// Character data as the translation of FORTRAN 77 writes it: strings ('' inside, over a line
// end), ||, SUBSTR, LENGTH and INDEX, CHARACTER lengths, STATIC INITIAL, string functions, and
// strings in stream output.
TEST(PliCheckAccepts, CharacterData) {
  // Adjacent literals are joined by C++, so a source may run over two of them and the comma ends
  // the case; a comma lost between two cases would silently merge them. Among the INITIAL lists,
  // (2)((2)0) nests its factors to give the four values of B(2,2), and -1, +2, (2)* accounts for
  // the four elements of N. 1.0-2.0I passes as one complex constant, not as an expression.
  expect_accepted({
      "DECLARE S CHARACTER (8), B BIT (1);S = 'IT''S' || 'A B, C';S = '';B = '1'B;",
      " T: PROCEDURE OPTIONS (MAIN);\n    S = 'A CONSTANT THAT GOES ON\n OVER A LINE END' || 'X';\n END;\n",
      "L = A || B = C || D;X = A + B || C * D;L = A || B < C | D;",
      "DECLARE A CHARACTER (8), V(3) CHARACTER (4);N = LENGTH(A) + INDEX(A, 'B');"
      "S = SUBSTR(A, 2) || SUBSTR(A, 1, 1);SUBSTR(A, 2, 2) = 'XY';SUBSTR(V(2), 1, 1) = 'Z';",
      "DECLARE W CHARACTER (5)  STATIC INITIAL ('HELLO') ;DECLARE A(10) STATIC INITIAL ((10)0.0) ;"
      "DECLARE T(3) CHARACTER (2)  STATIC INITIAL ((3)(1)'AB') ;DECLARE L BIT (1)  STATIC INITIAL ('1'B) ;",
      "DECLARE S CHARACTER (4) INITIAL ((2)'AB'), N(4) STATIC INITIAL (-1, +2, (2)*),"
      " B(2,2) STATIC INITIAL ((2)((2)0)), M(3) INITIAL ((K)0), C INITIAL ((1)5);",
      "DECLARE Z COMPLEX FLOAT BINARY STATIC INITIAL (1.0-2.0I), ZS(2) COMPLEX STATIC"
      " INITIAL (-1+2.5E1I, (1)3I);",
      " G: PROCEDURE (S) RETURNS (CHARACTER (8));\n DECLARE S CHARACTER (*);\n RETURN (S);\n END;\n",
      "DECLARE F ENTRY RETURNS (CHARACTER (8)), H ENTRY (CHARACTER (*)) RETURNS (BIT (1));S = F(1);",
      "PUT FILE (SYSPRINT) SKIP EDIT('X =',X)(A(3),F(8,2));PUT FILE (SYSPRINT) PAGE EDIT('TOTAL',N)(A(5),F(6));",
      "PUT SKIP(2) FILE (SYSPRINT) EDIT ('A' || 'B', S) (A, A(N+1));PUT EDIT ('X') (A) PAGE FILE (SYSPRINT);",
      "PUT FILE (SYSPRINT) SKIP(0);PUT FILE (SYSPRINT) SKIP LIST('M=',M);GET FILE (SYSIN) SKIP EDIT (S) (A(8));",
  });
}

// In 'IT'S' the second apostrophe closes the string, so the name S stands where ";" is due. What
// the leftover apostrophe does to the rest of the text is not checked. A blank inside || leaves
// two | operators with no operand between them. In the wanted text ''A'' the outer quotes belong
// to the message and the inner ones to the token, whose text keeps its quotes.
TEST(PliCheckRejects, CharacterData) {
  expect_rejected({
      {"X = 'IT'S';", {"';' expected before 'S'"}},
      {"S = 'A' || ;", {"an operand expected before ';'"}},
      {"S = 'A' | | 'B';", {"an operand expected before '|'"}},
      {"N = LENGTH(A, 2);", {"LENGTH takes 1 argument, not 2"}},
      {"N = INDEX(A);", {"INDEX takes 2 arguments, not 1"}},
      {"LENGTH(S) = 1;", {"LENGTH is not declared as an array"}},
      {"SUBSTR(S) = 'X';", {"SUBSTR takes 2 to 3 arguments, not 1"}},
      {"SUBSTR('AB', 1) = 'X';", {"SUBSTR as a target: its first argument is not a variable"}},
      {"DECLARE X FIXED;SUBSTR(X, 1) = 'X';", {"SUBSTR as a target: X is not a string variable"}},
      {"DECLARE F ENTRY RETURNS (CHARACTER (*));", {"a length * is only for a parameter, not for a returned value"}},
      {"DECLARE S CHARACTER (-1) STATIC;", {"the STATIC string S needs a constant length"}},
      {"DECLARE A(3) STATIC INITIAL ((N)0);", {"the iteration factors of the STATIC A's INITIAL must be unsigned"}},
      {"DECLARE A(3) INITIAL ((2)(3)0);", {"an iteration factor is followed by a constant, * or a list"}},
      {"DECLARE T(2) CHARACTER (2) INITIAL ((N)'AB');", {"a string repetition factor is an unsigned decimal integer"}},
      {"DECLARE S CHARACTER (2) STATIC INITIAL ('A', 'B');", {"S is not an array: its INITIAL gives one value only"}},
      {"DECLARE S CHARACTER (2) INITIAL ((2)(1)'A');", {"S is not an array: its INITIAL gives one value only"}},
      {"DECLARE S CHARACTER (2) INITIAL (-'AB');", {"a constant expected after the sign"}},
      {"DECLARE S CHARACTER (2) INITIAL ('A' || 'B');", {"')' expected before '||'"}},
      {"DECLARE Z COMPLEX INITIAL (1.0+2.0);", {"')' expected before '+'"}},
      {"GET EDIT (S, T) (A(2), B);", {"B needs its field width on input"}},
      {"GET FILE (SYSIN) EDIT (S) (A);", {"A needs its field width on input"}},
      {"PUT EDIT ('X') ('A');", {"a format item expected before ''A''"}},
      {"PUT FILE (SYSPRINT) SKIP(1) EDIT ('X') (A) SKIP;", {"the option SKIP is given twice"}},
  });
}

// RETURN (1) is at fault here because in_main makes the body a main procedure. The case with five
// parameters wants six messages from four declarations: C and S each break two rules in one
// DECLARE, so the check has to go on after the first fault of a statement.
TEST(PliCheckRejects, ProcedureAndEntryStatements) {
  expect_rejected({
      {" F: PROCEDURE (X) FLOAT BINARY ;\n RETURN (X);\n END;\n", {"RETURNS is mandatory"}},
      {"E: ENTRY (X) FIXED BINARY;", {"RETURNS is mandatory"}},
      {"DO I = 1 TO 5;E: ENTRY;END;", {"ENTRY cannot be inside a repetitive DO group"}},
      {"BEGIN;E: ENTRY;END;", {"ENTRY cannot be inside a begin block"}},
      {"ENTRY (X);", {"ENTRY statement needs an entry name"}},
      {"RETURN (1);", {"RETURN (value) in the main procedure"}},
      {" T: PROCEDURE OPTIONS (MAIN);\n I: PROCEDURE OPTIONS (MAIN);\n END;\n END;\n",
       {"OPTIONS is only for an external procedure"}},
      {" T: PROCEDURE OPTIONS (TASK);\n END;\n", {"OPTIONS holds MAIN or REENTRANT"}},
      {" P: PROCEDURE (A, A);\n END;\n", {"the parameter A is named twice"}},
      {" P: PROCEDURE (1);\n END;\n", {"a parameter is a name"}},
      {" P: PROCEDURE RECURSIVE RECURSIVE;\n END;\n", {"RECURSIVE is given twice"}},
      {" P: PROCEDURE WIDE;\n END;\n", {"'WIDE' is not an option of the PROCEDURE statement"}},
      {" P: PROCEDURE (A, B, C, S, N);\n DECLARE A(N);\n DECLARE B(*, 10);\n"
       " DECLARE C FLOAT INITIAL (0) EXTERNAL;\n DECLARE S STATIC CHARACTER (N);\n END;\n",
       {"bounds of the parameter A must be unsigned decimal integer constants",
        "bounds of the parameter B must be all * or none", "INITIAL cannot be given for the parameter C",
        "the parameter C cannot be EXTERNAL", "the parameter S cannot be STATIC",
        "the length of the parameter S must be a constant or *"}},
      {" S: PROCEDURE;\n S = 1;\n END;\n", {"S is an entry name: it cannot be given a value"}},
      {" P: PROCEDURE (L);\n L: ;\n END;\n", {"L is both a parameter and a label"}},
  });
}

// The sources that lack an END are whole texts, because the END that in_main adds would close the
// open group and hide the fault. With a DO and its PROCEDURE both open at the end of the text,
// both are reported. DO;END L; can be wrapped, as its fault lies in the label that END names.
TEST(PliCheckRejects, BlocksAndTheirEnds) {
  expect_rejected({
      {" T: PROCEDURE;\n END;\n END;\n", {"END without an open group or block"}},
      {" T: PROCEDURE;\n DO;\n X = 1;\n", {"DO group has no END", "PROCEDURE has no END"}},
      {" T: PROCEDURE;\n BEGIN;\n X = 1;\n", {"BEGIN block has no END", "PROCEDURE has no END"}},
      {"DO;END L;", {"END L: no open group or block has that label"}},
      {" X = 1;\n T: PROCEDURE;\n END;\n", {"a statement outside any procedure"}},
      {"PROCEDURE;END;", {"PROCEDURE statement needs an entry name"}},
  });
}

// IF X = = 1 THEN Y = 1 +; wants a message from the condition and another from the unit, so the
// check must pick up again after the first fault. Z = 2 between the IF and the ELSE ends the
// conditional, which leaves the ELSE without an IF. A remote format is refused in an ON-unit of
// one statement, while the accept test has it inside a begin block that holds its own FORMAT.
TEST(PliCheckRejects, ConditionalsAndOnUnits) {
  expect_rejected({
      {"IF X THEN DECLARE Y;", {"DECLARE cannot be the unit of an IF"}},
      {"IF X THEN #1: FORMAT (A);", {"FORMAT cannot be the unit of an IF"}},
      {"IF X THEN E: ENTRY;", {"ENTRY cannot be the unit of an IF"}},
      {"IF X Y = 1;", {"'THEN' expected"}},
      {"IF X = = 1 THEN Y = 1 +;", {"an operand expected before '='", "an operand expected before ';'"}},
      {"ELSE X = 1;", {"ELSE without an IF"}},
      {"IF X THEN Y = 1;Z = 2;ELSE Y = 3;", {"ELSE without an IF"}},
      {"ON ENDFILE (SYSIN) IF X THEN STOP;", {"IF cannot be the unit of an ON statement"}},
      {"ON ENDFILE (SYSIN) DO;END;", {"DO cannot be the unit of an ON statement"}},
      {"ON ENDFILE (SYSIN) #1: STOP;", {"an ON-unit cannot be labelled"}},
      {"ON ENDFILE (SYSIN) GET EDIT (X) (R(#1));#1: FORMAT (A);",
       {"an ON-unit of one statement cannot use a remote format"}},
      {"ON ENDFILE (SYSIN) BEGIN;RETURN;END;", {"RETURN cannot be in the begin block of an ON-unit"}},
      {"ON WHATEVER STOP;", {"'WHATEVER' is not an ON condition"}},
      {"ON ENDFILE STOP;", {"'(' expected"}},
  });
}

// Two scopes are at work. A label's name belongs to its block, and a DO group is not a block, so
// #1 before a loop and #1 inside it clash. A repetitive group still bars jumps into it, also when
// the label sits in a plain DO nested in the loop, as #5 does in DO WHILE (X);DO;#5: ;END;END;.
TEST(PliCheckRejects, LabelsAndGoTo) {
  expect_rejected({
      {"GO TO #5;", {"GO TO #5: no label #5 is known here"}},
      {"#5: FORMAT (A);GO TO #5;", {"#5 labels a FORMAT statement"}},
      {"DO I = 1 TO 2;#5: ;END;GO TO #5;", {"the label is inside a repetitive DO group"}},
      {"DO WHILE (X);DO;#5: ;END;END;GO TO #5;", {"the label is inside a repetitive DO group"}},
      {"DECLARE L(2) LABEL INITIAL (#1, #1);GO TO L;#1: ;", {"L is a LABEL array: GO TO takes one element"}},
      {"DECLARE L LABEL;GO TO L(1);", {"L is not declared as an array"}},
      {"DECLARE L(2,2) LABEL;GO TO L(1);", {"L has 2 dimensions but 1 subscript"}},
      {"DECLARE L(2) LABEL INITIAL (#1, #2);#1: ;", {"the label #2 is not known in this block"}},
      {"DECLARE L LABEL (#1, #3);#1: ;", {"the label #3 is not known in this block"}},
      {"DECLARE X FLOAT;GO TO X;", {"X is not declared LABEL"}},
      {"GO TO LAB1();", {"an operand expected before ')'"}},
      {"#1: ;GO TO #1(2);", {"a label constant takes no subscripts"}},
      {" T: PROCEDURE;\n S: PROCEDURE;\n END;\n GO TO S;\n END;\n", {"S is an entry name, not a label"}},
      {"K = #10;#10: ;", {"the label #10 is assigned to K, which is not declared LABEL"}},
      {"#1: ;#1: ;", {"label #1 is defined more than once in this block"}},
      {"#1: X = 1;DO I = 1 TO 2;#1: ;END;", {"label #1 is defined more than once"}},
      // A label constant is known in its block and the blocks inside it, not outside.
      {" T: PROCEDURE OPTIONS (MAIN);\n I: PROCEDURE;\n #1: ;\n END;\n GO TO #1;\n END;\n",
       {"GO TO #1: no label #1 is known here"}},
      {" T: PROCEDURE OPTIONS (MAIN);\n #1: FORMAT (A);\n I: PROCEDURE;\n PUT EDIT (X) (R(#1));\n"
       " END;\n END;\n",
       {"R(#1): the FORMAT statement is not in the same block"}},
      {"PUT EDIT (X) (R(#2));#2: X = 1;", {"R(#2): #2 is not the label of a FORMAT statement"}},
  });
  expect_accepted({
      " T: PROCEDURE OPTIONS (MAIN);\n I: PROCEDURE;\n GO TO #1;\n #2: ;\n END;\n #1: ;\n"
      " J: PROCEDURE;\n #2: ;\n END;\n END;\n",
  });
}

// The precision cases stand one past their limits (32, 16, 54 and 17), so a bound that is off by
// one shows up. FIXED (16) without a base is judged as DECIMAL, with its limit of 15. A(N)
// EXTERNAL gets the message for STATIC arrays, since EXTERNAL implies STATIC storage. A structure
// such as 1 S, 2 A is refused at its level number, where a name is due.
TEST(PliCheckRejects, Declarations) {
  expect_rejected({
      {"DECLARE X FLOAT;DECLARE X FIXED;", {"X is declared more than once in this block"}},
      {"#1: ;DECLARE #1 FLOAT;", {"#1 is declared more than once"}},
      {"DECLARE X FIXED FLOAT;", {"FIXED conflicts with FLOAT"}},
      {"DECLARE X BINARY DECIMAL;", {"BINARY conflicts with DECIMAL"}},
      {"DECLARE X STATIC AUTOMATIC;", {"STATIC conflicts with AUTOMATIC"}},
      {"DECLARE X EXTERNAL AUTOMATIC;", {"EXTERNAL conflicts with AUTOMATIC"}},
      {"DECLARE X FIXED BINARY (32);", {"FIXED BINARY is 1 to 31"}},
      {"DECLARE X FIXED (16);", {"FIXED DECIMAL is 1 to 15"}},
      {"DECLARE X FLOAT BINARY (54);", {"FLOAT BINARY is 1 to 53"}},
      {"DECLARE X FLOAT DECIMAL (17);", {"FLOAT DECIMAL is 1 to 16"}},
      {"DECLARE X FLOAT (5,2);", {"a floating-point precision has no scale factor"}},
      {"DECLARE X FIXED (5,200);", {"a scale factor is -128 to 127"}},
      {"DECLARE X FIXED (N);", {"a precision is an unsigned decimal integer constant"}},
      {"DECLARE X FIXED (5) BINARY (5);", {"the precision is given twice"}},
      {"DECLARE X BIT (1) FIXED;", {"BIT conflicts with arithmetic"}},
      {"DECLARE X LABEL FLOAT;", {"arithmetic conflicts with LABEL"}},
      {"DECLARE X CHARACTER (40000);", {"at most 32767"}},
      {"DECLARE F ENTRY INITIAL (0);", {"INITIAL conflicts with ENTRY"}},
      {"DECLARE F FILE INITIAL (0);", {"INITIAL conflicts with FILE"}},
      {"DECLARE F RETURNS (LABEL);", {"RETURNS holds arithmetic and string attributes only"}},
      {"DECLARE F ENTRY RETURNS (FIXED FLOAT);", {"RETURNS: FIXED conflicts with FLOAT"}},
      {"DECLARE S CHARACTER (*);", {"a length * is only for a parameter"}},
      {"DECLARE A(*);", {"bounds * are only for a parameter"}},
      {"DECLARE A(N) STATIC;", {"the STATIC array A needs constant bounds"}},
      {"DECLARE A(N) EXTERNAL;", {"the STATIC array A needs constant bounds"}},
      {"DECLARE S CHARACTER (N) STATIC;", {"the STATIC string S needs a constant length"}},
      {"DECLARE X FLOAT FLOAT;", {"the attribute FLOAT is given twice"}},
      {"DECLARE X WIDE;", {"'WIDE' is not an attribute"}},
      {"DECLARE X VARYING;", {"VARYING is only for a string"}},
      {"DECLARE M LABEL STATIC INITIAL (#1);#1: ;", {"a STATIC label variable cannot have INITIAL"}},
      {"DECLARE X FLOAT INITIAL (Y);", {"INITIAL of X holds names, but it is not a LABEL"}},
      {"DECLARE X FLOAT INITIAL (1 + 2);", {"')' expected"}},
      {"DECLARE , EXTERNAL ;", {"a name to declare expected"}},
      {"DECLARE BIG(1000,1000;", {"')' expected"}},
      {"DECLARE 1 S, 2 A;", {"a name to declare expected"}},
  });
}

// What a name with parentheses means depends on its declaration and its place. Undeclared Q(1) is
// refused as a target, because only an array element could stand there, while in an expression an
// undeclared name with arguments passes as an external function. DIM(Y, 1) fails because Y was
// never given bounds.
TEST(PliCheckRejects, ReferencesToDeclaredAndBuiltInNames) {
  expect_rejected({
      {"X = MAX(A);", {"the built-in function MAX takes at least 2 arguments, not 1"}},
      {"X = SIGN(A, B);", {"the built-in function SIGN takes 1 argument, not 2"}},
      {"X = MOD(A);", {"MOD takes 2 arguments, not 1"}},
      {"X = SUBSTR(S);", {"SUBSTR takes 2 to 3 arguments, not 1"}},
      {"X = FLOAT(A, N);", {"FLOAT: the precision must be decimal integer constants"}},
      {"X = DIM(Y, 1);", {"DIM: its first argument Y is not an array"}},
      {"DECLARE A(10);X = A(1, 2);", {"A has 1 dimension but 2 subscripts"}},
      {"DECLARE A(10);X = A();", {"A has 1 dimension but 0 subscripts"}},
      {"DECLARE Y FLOAT;Y(1) = 0;", {"Y is not declared as an array"}},
      {"Q(1) = 0;", {"Q is not declared as an array"}},
      {"MAX(1) = 0;", {"MAX is not declared as an array"}},
      {"#1: ;X = #1(2);", {"#1 is a label: it takes no arguments"}},
      {"#1: ;#1 = 2;", {"#1 is a label constant: it cannot be given a value"}},
      {"DECLARE X FLOAT;CALL X;", {"CALL X: X is not declared as an entry name"}},
      {"DECLARE F FLOAT;GET FILE (F) LIST (X);", {"F names a file but is declared without FILE"}},
  });
  // MAX(1) would have too few arguments for the built-in function, so it passes only if the
  // declaration is looked up first and the 1 is read as a subscript. F is declared ENTRY without a
  // parameter list, and its three arguments are accepted.
  expect_accepted({
      "DECLARE MAX(3);X = MAX(1);",  // a declared name is not the built-in function
      "DECLARE F ENTRY;X = F(1, 2, 3);CALL G(F);",
      "X = CONJ(Y);",  // an external function nobody declared
  });
}

// In 2E(12,4) the tokens must come out as the number 2 and the name E, although 1E5 elsewhere is a
// single constant: the E belongs to a number only if an exponent follows. The factor is then
// reported because no blank stands between the two tokens.
TEST(PliCheckRejects, StreamInputOutputAndFormats) {
  expect_rejected({
      {"PUT FILE (F)LIST;", {"LIST needs a data list in parentheses"}},
      {"PUT FILE (SYSPRINT)EDIT(R(#200));#200: FORMAT (A);", {"EDIT needs a format list after its data list"}},
      {"PUT FILE (F)EDIT (X);", {"EDIT needs a format list"}},
      {"PUT FILE (F);", {"PUT needs a data specification unless it has PAGE, SKIP or LINE"}},
      {"PUT;", {"PUT needs at least one option"}},
      {"GET FILE (SYSIN);", {"GET needs a data specification unless it has SKIP"}},
      {"PUT SKIP PAGE;", {"SKIP cannot stand with PAGE or LINE"}},
      {"PUT LIST (X) LIST (Y);", {"the option LIST is given twice"}},
      {"PUT LIST (X) DATA;", {"PUT holds one data specification"}},
      {"PUT STRING (S) SKIP LIST (X);", {"PUT STRING takes a data specification and nothing else"}},
      {"GET FILE (SYSIN) PAGE;", {"'PAGE' is not an option of GET"}},
      {"GET EDIT (1) (F(5));", {"a GET data list holds variables, not '1'"}},
      {"GET EDIT ((A,B)) (F(5));", {"a GET data list holds variables"}},
      {"GET DATA (A(1));", {"the names of GET DATA cannot be subscripted"}},
      {"GET EDIT (X) (PAGE);", {"PAGE is a format item for output only"}},
      {"PUT LIST ();", {"an operand expected before ')'"}},
      {"PUT EDIT ((A(I) DO I = 1 TO )) (F(5));", {"an operand expected"}},
      {"#1: FORMAT (10F(6,1));", {"FORMAT iteration factor 10 needs a blank before its format item"}},
      {"#1: FORMAT (X(2),2E(12,4));", {"FORMAT iteration factor 2 needs a blank"}},
      {"PUT EDIT (X) (3A);", {"FORMAT iteration factor 3 needs a blank"}},
      {"#1: FORMAT (1.5 F(3));", {"an iteration factor is an unsigned integer constant"}},
      {"FORMAT (F(5));", {"a FORMAT statement needs a label"}},
      {"#1: FORMAT ();", {"a format item expected before ')'"}},
      {"#1: FORMAT (Q(5));", {"'Q' is not a format item"}},
      {"#1: FORMAT (F(1,2,3,4));", {"F takes 1 to 3 specifications, not 4"}},
      {"#1: FORMAT (E(5));", {"E takes 2 to 3 specifications, not 1"}},
      {"#1: FORMAT (X);", {"'(' expected"}},
      {"#1: FORMAT (P 'A');", {"P needs its picture"}},
      {"#1: FORMAT (C(A(5)));", {"C holds F, E or P items"}},
      {"#1: FORMAT (F(3)5);", {"')' expected before '5'"}},
      {"#1: FORMAT (F(5),,E(12,4));", {"a format item expected before ','"}},
      {"CLOSE F;", {"'FILE' expected"}},
  });
}

// The long name is the alphabet and ABCDEF, 26 + 6 = 32 characters, one too many; the accepted one
// below stops at E, with 31. The unclosed string and comment run on over the END that in_main
// adds, and no message about that END is wanted here. A blank inside ** makes two operators, the
// second lacking its operand.
TEST(PliCheckRejects, TokensOutsideTheCharacterSet) {
  expect_rejected({
      {"x = 1;", {"lower-case letters are not in the PL/I (F) character set"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF = 1;", {"a name is at most 31 characters long"}},
      {"X = 'AB;", {"character string is not closed"}},
      {"X = 1;/* OPEN", {"comment is not closed"}},
      {"X = A \" B;", {"the character X'22' is not in the PL/I (F) character set"}},
      {"L = '102'B;", {"a bit string holds only the digits 0 and 1"}},
      {"5 = X;", {"statement form not recognised"}},
      {"READ FILE (F) INTO (X);", {"statement form not recognised"}},
      {"X = 5 +;", {"an operand expected before ';'"}},
      {"X = A * * B;", {"an operand expected before '*'"}},
      {" T: PROCEDURE;\n X = 1", {"';' expected before the end of the text"}},
      {"CALL INITX);", {"';' expected before ')'"}},
      {"X = A.B;", {"';' expected before '.'"}},
  });
  // A name of 31 characters is long enough.
  expect_accepted({"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE = 1;"});
}

// Problems carry the line of their statement and its text with line ends and blank runs
// folded; a long statement is cut. Form feeds between pages are blanks.
TEST(PliCheckReports, LineAndTextOfTheStatement) {
  const std::string text =
      "\n /* FIRST PAGE */\n T: PROCEDURE OPTIONS (MAIN);\n    X = A +\n     ;\n"
      "\f    Y = 1;\n    Z = AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE +\n"
      "     FFFFFFFF(1, 2) + MAX(Q);\n END;\n";
  std::vector<PliProblem> problems = check_pli(text);
  // ASSERT, because the lines below index the vector: with fewer problems they would read past its
  // end.
  ASSERT_EQ(problems.size(), 2u) << listed(problems);
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_EQ(problems[0].message, "an operand expected before ';'");
  EXPECT_EQ(problems[0].text, "X = A + ;");
  EXPECT_EQ(problems[1].line, 7);
  // The cut falls after 60 characters: "Z = " is 4, the five names with their " + " are 5 times 11
  // = 55, and the first F is the 60th. The three dots come on top of that.
  EXPECT_EQ(problems[1].text, "Z = AAAAAAAA + BBBBBBBB + CCCCCCCC + DDDDDDDD + EEEEEEEE + F...");
}

TEST(PliCheckReports, ProblemsInLineOrderEachOnce) {
  const std::string text = in_main("GO TO #9;X = MAX(A) + MAX(B) + MAX(A);Y = 1 +;");
  std::vector<PliProblem> problems = check_pli(text);
  ASSERT_EQ(problems.size(), 3u) << listed(problems);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_EQ(problems[2].line, 4);
}

// The macro must be defined when this file is compiled and give the path of the command. The
// command runs in a temporary directory, so a relative path would be looked up there.
std::string pli_check_binary() { return PLI_CHECK_BINARY; }

// Runs the built command in a directory of its own, with both output streams sent to files. The
// exit status is 0 when no file has a problem, 1 when some file has one and 2 when a file cannot
// be read.
TEST(PliCheckCommand, ExitStatusAndOneLineAProblem) {
  TempDir dir;
  write_file(dir.path() / "good.punlist", in_main("X = 1;"));
  write_file(dir.path() / "bad.punlist", in_main("#1: FORMAT (10F(6,1));"));
  // The quotes keep a path with blanks as one word for the shell; a path with an apostrophe would
  // end them early.
  const std::string cmd = "'" + pli_check_binary() + "' ";
  EXPECT_EQ(shell_status(dir.str(), cmd + "good.punlist > out 2> err"), 0);
  // The shell creates the file even when nothing is printed, so the output of a silent run is an
  // empty text and not a missing file. Each later run overwrites out and err.
  EXPECT_EQ(read_file(dir.path() / "out").value(), "");
  EXPECT_EQ(shell_status(dir.str(), cmd + "good.punlist bad.punlist > out 2> err"), 1);
  EXPECT_EQ(read_file(dir.path() / "out").value(),
            "bad.punlist:2: FORMAT iteration factor 10 needs a blank before its format item: "
            "#1: FORMAT (10F(6,1));\n");
  // The first file has a problem, which alone would give 1; the unreadable second file raises the
  // status to 2.
  EXPECT_EQ(shell_status(dir.str(), cmd + "bad.punlist missing.punlist > out 2> err"), 2);
  EXPECT_EQ(read_file(dir.path() / "err").value(),
            "pli_check: cannot read missing.punlist: No such file or directory\n");
  // A directory exists, so this is a different failure from the missing file, and it must be
  // reported as unreadable and not pass as an empty deck.
  EXPECT_EQ(shell_status(dir.str(), cmd + ". > out 2> err"), 2);
  EXPECT_EQ(read_file(dir.path() / "err").value(), "pli_check: cannot read .: Is a directory\n");
}

// The translation's --f77 mode writes PL/I that PL/I (F) accepts, in every golden deck.
TEST(PliCheckGolden, F77OutputsHoldOnlyPliFForms) {
  const fs::path folder = fs::path(source_dir()) / "tests/decks/f77";
  std::vector<fs::path> outputs;
  if (fs::is_directory(folder)) outputs = source_files("tests/decks/f77", ".punlist");
  // GTEST_SKIP leaves the test here, so a tree without these outputs shows up as skipped and not
  // as a pass that checked nothing.
  if (outputs.empty()) GTEST_SKIP() << "no --f77 golden outputs in " << folder;
  for (const fs::path& path : outputs) {
    std::vector<PliProblem> problems = check_pli(read_file(path).value());
    // EXPECT keeps the loop going, so one run lists the problems of all the decks, each under its
    // file name.
    EXPECT_TRUE(problems.empty()) << path.filename() << ":" << listed(problems);
  }
}

}  // namespace
}  // namespace fort2pli::testing
