// DO loops and CONTINUE. A DO records its terminal statement number; the statement with that
// number counts its loops and the scanner closes them when the next statement begins.
#include "driver/translator.h"

namespace fort2pli {

// A loop parameter is one token, completed as a name unless it begins with a digit.
static void complete_parameter(Translator& t) {
  if (t.TOKEN.empty() || !is_digit(t.TOKEN[0])) t.FORTIDEN();
}

void Translator::DO() {
  SCAN(false);
  Text<6> terminal = TOKEN;
  ++DO_LABELS[std::string(terminal.view())];

  SCAN(false);
  FORTIDEN();
  PLI_TEXT = join<500>("DO ", TOKEN, "=");
  SCAN(false);  // the "=", not checked
  SCAN(false);
  complete_parameter(*this);
  PLI_TEXT += TOKEN;
  SCAN(false);  // the comma, not checked
  SCAN(false);
  complete_parameter(*this);
  PLI_TEXT.append(" TO ", TOKEN);
  SCAN(false);
  Text<72> increment = "1";
  if (same(TOKEN, ",")) {
    SCAN(false);
    complete_parameter(*this);
    increment = TOKEN;
  }
  DISK(join<200>(LABEL_PREFIX, PLI_TEXT, " BY ", increment, ";"));
  INDENT += "   ";
  SCAN(true);
}

void Translator::CONTINUE() {
  // After a logical IF the PL/I IF needs a statement of its own: the null statement.
  DISK(join<200>(LABEL_PREFIX, in_logical_if_ ? ";" : ""));
  SCAN(true);
}

}  // namespace fort2pli
