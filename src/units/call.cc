// CALL, with its arguments translated as expressions; CALL EXIT becomes EXIT.
#include "driver/translator.h"

namespace fort2pli {

// CALL name [(e1, e2, ...)]
void Translator::CALL() {
  SCAN(false);
  FORTIDEN();
  stmt.PLI_TEXT = TOKEN;
  SCAN(false);
  // FORTRAN 77: blanks mean nothing, so CALL INIT X calls INITX.
  while (f77 && !TOKEN.empty() && (is_upper(TOKEN[0]) || is_digit(TOKEN[0]))) {
    stmt.PLI_TEXT += TOKEN;
    SCAN(false);
  }
  bool has_list = false;
  while (!same(TOKEN, ")") && !TOKEN.empty()) {
    has_list = true;
    stmt.PLI_TEXT += TOKEN;  // "(" the first time, the separator after that
    SCAN(false);
    if (f77 && stmt.PLI_TEXT.view().ends_with("(") && same(TOKEN, ")")) break;  // CALL S()
    EXPRESSION(stmt.PLI_TEXT);
  }
  Text<500> text;
  if (stmt.PLI_TEXT.view() == "EXIT")
    text = stmt.PLI_TEXT;
  else if (!has_list)
    text = join<500>("CALL ", stmt.PLI_TEXT);  // a call without arguments gets no parentheses
  else
    text = join<500>("CALL ", stmt.PLI_TEXT, ")");
  DISK(stmt.LABEL_PREFIX, text, ";");
  SCAN(true);
}

}  // namespace fort2pli
