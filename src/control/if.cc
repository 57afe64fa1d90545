// Arithmetic IF becomes an IF/ELSE chain; a logical IF hands its statement back to the
// classifier.
#include "driver/translator.h"

namespace fort2pli {

// IF (e) n1, n2, n3 and IF (e) statement
void Translator::IF() {
  SCAN(false);
  stmt.PLI_TEXT.clear();
  EXPRESSION(stmt.PLI_TEXT);
  if (f77 && opens_block_if()) return open_if_group(stmt.LABEL_PREFIX, "IF ");
  if (TOKEN.empty() || !is_digit(TOKEN[0])) {
    DISK(stmt.LABEL_PREFIX, "IF ", stmt.PLI_TEXT, " THEN ");
    stmt.LABEL_PREFIX.clear();  // the label belongs to the IF line only
    stmt.in_logical_if = true;
    stmt.lines_before = lines_disked;
    STATEMENT();  // which begins the next statement, fresh
    return;
  }
  Text<6> negative = TOKEN;
  SCAN(false);  // the comma, not checked
  SCAN(false);
  Text<6> zero = TOKEN;
  SCAN(false);
  SCAN(false);
  if (f77) {
    negative = Text<6>(LABEL_REFERENCE(negative, UnitLabels::kJumpedTo));
    zero = Text<6>(LABEL_REFERENCE(zero, UnitLabels::kJumpedTo));
    TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo));
  }
  DISK(stmt.LABEL_PREFIX, "IF ", stmt.PLI_TEXT, " > 0 THEN ", "GO TO #", TOKEN, ";");
  DISK("ELSE IF ", stmt.PLI_TEXT, " = 0 THEN GO TO #", zero, ";");
  DISK("ELSE GO TO #", negative, ";");
  SCAN(true);
}

}  // namespace fort2pli
