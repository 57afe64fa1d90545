// DO loops and CONTINUE. A DO opens a block that records its terminal statement number; the
// statement with that number counts its loops and the scanner closes them when the next
// statement begins.
#include "driver/translator.h"

namespace fort2pli {

// A loop parameter is one token, completed as a name unless it begins with a digit.
void Translator::complete_parameter() {
  if (TOKEN.empty() || !is_digit(TOKEN[0])) FORTIDEN();
}

// DO n v = e1, e2 [, e3]
void Translator::DO() {
  SCAN(false);
  Text<6> terminal = TOKEN;

  SCAN(false);
  FORTIDEN();
  stmt.PLI_TEXT = join<500>("DO ", TOKEN, "=");
  SCAN(false);  // the "=", not checked
  SCAN(false);
  complete_parameter();
  stmt.PLI_TEXT += TOKEN;
  SCAN(false);  // the comma, not checked
  SCAN(false);
  complete_parameter();
  stmt.PLI_TEXT.append(" TO ", TOKEN);
  SCAN(false);
  Text<72> increment = "1";
  if (same(TOKEN, ",")) {
    SCAN(false);
    complete_parameter();
    increment = TOKEN;
  }
  DISK(stmt.LABEL_PREFIX, stmt.PLI_TEXT, " BY ", increment, ";");
  unit.BLOCKS.open(BlockStack::Kind::kNumberedLoop, terminal);
  SCAN(true);
}

// CONTINUE
void Translator::CONTINUE() {
  // After a logical IF the PL/I IF needs a statement of its own: the null statement.
  // With FORTRAN 77 the label is on a null statement of its own: a FORMAT may follow it.
  DISK(stmt.LABEL_PREFIX, stmt.in_logical_if || f77 ? ";" : "");
  SCAN(true);
}

}  // namespace fort2pli
