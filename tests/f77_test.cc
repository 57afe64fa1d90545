// FORTRAN 77 read with --f77: the blocks and how a deck out of order is reported and closed,
// the statements that are not the unit's END, and what the default run makes of the same cards.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

namespace fort2pli::testing {
namespace {

Result translate_f77(std::string_view deck) {
  TempDir dir;
  RunSettings settings;
  settings.f77 = true;
  return translate(deck, dir.path(), settings);
}

std::string body(const Result& r) { return body_of_punlist(r.punlist.value_or("")); }

struct Case {
  const char* what;
  std::vector<std::string_view> cards;
  std::string body;
  std::string messages;  // the diagnostics' texts, one a line, in order
};

std::string diagnostics(const Result& r) {
  std::string out;
  for (std::string_view line : lines_of(r.messages)) {
    std::size_t at = line.find(": ");
    if (line.starts_with("<stdin>:") && at != std::string_view::npos)
      out.append(line.substr(at + 2)).append("\n");
  }
  return out;
}

TEST(F77Blocks, NestAndCloseAsTheStackOfOpenBlocksSays) {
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
      {"a number closes only the loops still open that name it",
       {"DO 10 I = 1, 2", "   10 CONTINUE", "DO 10 J = 1, 2", "   10 CONTINUE"},
       "    DO I=1 TO 2 BY 1;\n       #10: ;\n       END;\n    DO J=1 TO 2 BY 1;\n"
       "       #10: ;\n       END;\n",
       ""},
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
    Result r = translate_f77(program(c.cards));
    EXPECT_EQ(body(r), c.body) << c.what;
    EXPECT_EQ(diagnostics(r), c.messages) << c.what;
  }
}

// The same cards read without --f77 are read as FORTRAN IV reads them: the mode adds to the
// default rules and changes none of them.
TEST(F77Blocks, LeaveTheDefaultRunAsItWas) {
  std::string deck = program({"IF (X .GT. 0) THEN", "DO I = 1, N-1", "END DO", "END IF"});
  Result plain = translate(deck);
  EXPECT_NE(plain.messages.find("UNRECOGNIZABLE FORTRAN STATEMENT"), std::string::npos);
  EXPECT_EQ(plain.punlist, punlist_of(deck));
  EXPECT_NE(translate_f77(deck).punlist, plain.punlist);
}

}  // namespace
}  // namespace fort2pli::testing
