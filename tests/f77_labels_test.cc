// Statement numbers with --f77: every label a statement names is defined once in its unit, as
// PL/I (F) requires, and what the FORTRAN leaves undefined or defines twice is reported.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pli_check.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

using Case = F77Case;

// Runs the PL/I checker over a punlist and puts each problem on a line of its own. An empty result
// means it found none; comparing with "" rather than testing a flag makes a failure print the
// problems themselves.
std::string problems(const std::string& punlist) {
  std::string told;
  for (const pli::PliProblem& p : pli::check_pli(punlist))
    told += std::to_string(p.line) + ": " + p.message + "\n";
  return told;
}

TEST(F77Labels, EveryLabelNamedIsDefinedOnce) {
  // Labels missing from a unit are added as null statements after its last statement, in the order
  // the translated text first names them. IF (X) 10, 40, 50 is written with the positive branch
  // first, so 50 comes before 40 both in the labels and in the messages.
  const Case cases[] = {
      {"a GO TO to a number no statement has goes to the END, reported once",
       {"GO TO 20", "X = 1", "GO TO 20"},
       "    GO TO #20;\n    X= 1;\n    GO TO #20;\n    #20: ;\n",
       "STATEMENT NUMBER 20 NOT DEFINED\n"},
      {"010 and 10 are one statement number",
       {"GO TO 010", "   10 X = 1", "  020 Y = 2", "GO TO 20"},
       "    GO TO #10;\n    #10: X= 1;\n    #20: Y= 2;\n    GO TO #20;\n", ""},
      {"a computed GO TO's list and an arithmetic IF name labels too",
       {"GO TO (10, 30, 10), K", "IF (X) 10, 40, 50", "   10 CONTINUE"},
       "    GO TO LAB1(K);\n    IF (X) > 0 THEN GO TO #50;\n    ELSE IF (X) = 0 THEN GO TO #40;\n"
       "    ELSE GO TO #10;\n    #10: ;\n    #30: ;\n    #50: ;\n    #40: ;\n",
       "STATEMENT NUMBER 30 NOT DEFINED\nSTATEMENT NUMBER 50 NOT DEFINED\n"
       "STATEMENT NUMBER 40 NOT DEFINED\n"},
      {"a READ or WRITE whose FORMAT is missing gets one that transmits nothing",
       {"READ (5,100) X", "WRITE (6,100) X"},
       "    GET FILE (SYSIN)EDIT(X)(R(#100));\n    PUT FILE (SYSPRINT) SKIP EDIT(X)(R(#100));\n"
       "    #100: FORMAT (X(0));\n",
       "STATEMENT NUMBER 100 NOT DEFINED\n"},
      {"END= and ERR= name labels; ASSIGN too",
       {"READ (5,*,END=7,ERR=8) X", "ASSIGN 9 TO L", "    8 CONTINUE"},
       "    ON ENDFILE (SYSIN) GO TO #7;\n    ON TRANSMIT (SYSIN) GO TO #8;\n"
       "    GET FILE (SYSIN)LIST(X);\n    L=#9;\n    #8: ;\n    #7: ;\n    #9: ;\n",
       "STATEMENT NUMBER 7 NOT DEFINED\nSTATEMENT NUMBER 9 NOT DEFINED\n"},
      {"a number defined twice keeps its first statement; the second goes on without it",
       {"   10 X = 1", "   10 Y = 2", "   10 FORMAT (I5)", "GO TO 10"},
       "    #10: X= 1;\n    Y= 2;\n    GO TO #10;\n",
       "STATEMENT NUMBER 10 DEFINED MORE THAN ONCE\nSTATEMENT NUMBER 10 DEFINED MORE THAN ONCE\n"},
      {"an arithmetic IF without a number goes on to the next statement there",
       {"IF (A) 1, 2", "    1 X = 1", "    2 Y = 2"},
       "    IF (A) > 0 THEN ;\n    ELSE IF (A) = 0 THEN GO TO #2;\n    ELSE GO TO #1;\n"
       "    #1: X= 1;\n    #2: Y= 2;\n",
       "MISSING STATEMENT NUMBER IN ARITHMETIC IF\n"},
      {"a GO TO to a FORMAT and a WRITE naming another statement as its FORMAT, both seen before",
       {"  100 FORMAT (I5)", "    5 GO TO 100", "   10 X = 1", "WRITE (6,10) X"},
       "    #100: FORMAT (F(5));\n    #5: ;\n    #10: X= 1;\n    PUT FILE (SYSPRINT) SKIP LIST(X);\n",
       "GO TO A FORMAT STATEMENT\nSTATEMENT NUMBER OF A FORMAT EXPECTED\n"},
      {"a FORMAT named by a WRITE is not missing",
       {"  100 FORMAT (I5)", "WRITE (6,100) N"},
       "    #100: FORMAT (F(5));\n    PUT FILE (SYSPRINT) SKIP EDIT(N)(R(#100));\n", ""},
  };
  // The expected body pins the exact text, and the checker then judges the whole punlist,
  // declarations included, which the body comparison does not see.
  for (const Case& c : cases) {
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(body_of_punlist(r.punlist.value_or("")), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
    EXPECT_EQ(problems(r.punlist.value_or("")), "") << c.what;
  }
}

// A GO TO that PL/I cannot hold is reported and left out, its label kept on a null statement;
// one whose comma is missing still goes where its index says.
TEST(F77Labels, GoToFormsPliCannotHoldAreLeftOut) {
  // Wraps a Case because the label array of a computed GO TO is declared outside the body that is
  // compared.
  struct GoToCase {
    Case c;
    std::string_view declaration;  // one that the PUNLIST holds, or empty
  };
  // The array holds one element for each number in the list, repeats included: (10, 10) gives
  // LAB1(2) with #10 twice, so an index of 2 still finds its label. In the unclosed list, 20
  // counts as named although its GO TO is left out, so it is reported and defined at the end.
  const GoToCase cases[] = {
      {{"a label array takes a LABn name the unit does not have",
        {"REAL LAB1", "GO TO (10), K", "   10 CONTINUE"},
        "    GO TO LAB2(K);\n    #10: ;\n",
        ""},
       "    DECLARE LAB2(1) LABEL  INITIAL (#10);\n"},
      {{"a list not closed, a list of other than numbers, an index missing",
        {"    5 GO TO (10, 20", "GO TO (10, X), K", "GO TO (10),", "   10 CONTINUE"},
        "    #5: ;\n    #10: ;\n    #20: ;\n",
        "MISSING RIGHT PAREN IN COMP GO TO\nSTATEMENT NUMBER EXPECTED IN COMP GO TO\n"
        "MISSING INDEX IN COMP GO TO\nSTATEMENT NUMBER 20 NOT DEFINED\n"},
       ""},
      {{"the comma before the index missing",
        {"GO TO (10, 10) K", "   10 CONTINUE"},
        "    GO TO LAB1(K);\n    #10: ;\n",
        "MISSING COMMA IN COMP GO TO\n"},
       "    DECLARE LAB1(2) LABEL  INITIAL (#10,#10);\n"},
      {{"GO TO an array, GO TO nothing",
        {"DIMENSION MV(3)", "    7 GO TO MV", "GO TO", "X = 1"},
        "    #7: ;\n    X= 1;\n",
        "ARRAY NAME IN ASSIGNED GO TO\nMISSING STATEMENT NUMBER IN GO TO\n"},
       "    DECLARE MV(3);\n"},
  };
  for (const GoToCase& g : cases) {
    const Case& c = g.c;
    Result r = translate_f77(program(c.cards));
    std::string punlist = r.punlist.value_or("");
    EXPECT_EQ(body_of_punlist(punlist), c.body) << c.what;
    // An empty declaration is found at position 0 of any text, so cases without one pass this
    // check.
    EXPECT_NE(punlist.find(g.declaration), std::string::npos) << c.what << "\n" << punlist;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
    EXPECT_EQ(problems(punlist), "") << c.what;
  }
}

// Each unit has labels of its own: a number defined in one is not defined in the next.
TEST(F77Labels, EachUnitDefinesItsOwn) {
  // Both units go to 10, but the function has no such statement; a table of labels carried over
  // from the first unit would hide that.
  Result r = translate_f77(
      "      GO TO 10\n   10 CONTINUE\n      END\n"
      "      FUNCTION F(X)\n      F = X\n      GO TO 10\n      END\n\n");
  std::string punlist = r.punlist.value_or("");
  // The added label must come before RETURN (F#), so that the jump to it still returns the
  // function's value.
  EXPECT_NE(punlist.find("    F#= X;\n    GO TO #10;\n    #10: ;\n    RETURN (F#);\n END;"),
            std::string::npos)
      << punlist;
  // One message, not two: the main program's own 10 is defined.
  EXPECT_EQ(diagnostics(r), "STATEMENT NUMBER 10 NOT DEFINED\n");
  EXPECT_EQ(problems(punlist), "");
}

// A number defined twice is told on the last card of its second statement, as the diagnostics
// of a statement are; one not defined, on the END card.
TEST(F77Labels, DiagnosticsNameTheirCards) {
  // The second 10 starts on card 2 and is continued on card 3, so it is told on 3. GO TO 20 stands
  // on card 4, but a later card could still define 20, so it is told on the END card, the fifth,
  // which program() adds to the four given here.
  Result r = translate_f77(program({"   10 X = 1", "   10 Y = 2 +", "     1 3", "GO TO 20"}));
  // The raw messages are compared here because the file name and card number are what is tested;
  // the other tests compare the texts alone through diagnostics().
  EXPECT_EQ(r.messages,
            "<stdin>:3: STATEMENT NUMBER 10 DEFINED MORE THAN ONCE\n"
            "<stdin>:5: STATEMENT NUMBER 20 NOT DEFINED\n");
}

}  // namespace
}  // namespace fort2pli::testing
