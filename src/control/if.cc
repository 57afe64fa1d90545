// Arithmetic IF becomes an IF/ELSE chain; a logical IF hands its statement back to the
// classifier.
#include "driver/translator.h"

namespace fort2pli {

// IF (e) n1, n2, n3 and IF (e) statement
void Translator::IF() {
  SCAN(false);
  PLI_TEXT.clear();
  EXPRESSION(PLI_TEXT);
  if (TOKEN.empty() || !is_digit(TOKEN[0])) {
    DISK(LABEL_PREFIX, "IF ", PLI_TEXT, " THEN ");
    LABEL_PREFIX.clear();  // the label belongs to the IF line only
    in_logical_if = true;
    STATEMENT();
    in_logical_if = false;
    return;
  }
  Text<6> negative = TOKEN;
  SCAN(false);  // the comma, not checked
  SCAN(false);
  Text<6> zero = TOKEN;
  SCAN(false);
  SCAN(false);
  DISK(LABEL_PREFIX, "IF ", PLI_TEXT, " > 0 THEN ", "GO TO #", TOKEN, ";");
  DISK("ELSE IF ", PLI_TEXT, " = 0 THEN GO TO #", zero, ";");
  DISK("ELSE GO TO #", negative, ";");
  SCAN(true);
}

}  // namespace fort2pli
