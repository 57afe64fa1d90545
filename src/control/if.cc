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
  if (f77) return ARITHMETIC_IF_F77(negative, zero);
  DISK(stmt.LABEL_PREFIX, "IF ", stmt.PLI_TEXT, " > 0 THEN ", "GO TO #", TOKEN, ";");
  DISK("ELSE IF ", stmt.PLI_TEXT, " = 0 THEN GO TO #", zero, ";");
  DISK("ELSE GO TO #", negative, ";");
  SCAN(true);
}

// A branch without its statement number is reported, and goes on to the next statement.
void Translator::ARITHMETIC_IF_F77(std::string_view negative, std::string_view zero) {
  bool reported = false;
  auto branch = [&](std::string_view digits) {
    if (!digits.empty() && is_digit(digits[0]))
      return join<16>("GO TO #", LABEL_REFERENCE(digits, UnitLabels::kJumpedTo), ";");
    if (!reported) ERROR("MISSING STATEMENT NUMBER IN ARITHMETIC IF");
    reported = true;
    return Text<16>(";");
  };
  Text<16> positive_branch = branch(TOKEN), zero_branch = branch(zero),
           negative_branch = branch(negative);
  DISK(stmt.LABEL_PREFIX, "IF ", stmt.PLI_TEXT, " > 0 THEN ", positive_branch);
  DISK("ELSE IF ", stmt.PLI_TEXT, " = 0 THEN ", zero_branch);
  DISK("ELSE ", negative_branch);
  SCAN(true);
}

}  // namespace fort2pli
