// The assignment statement, where every statement that begins with no keyword arrives.
#include "driver/translator.h"

namespace fort2pli {

// v = e, a(i, ...) = e, and f(a, ...) = e (a statement function)
void Translator::ASSIGNMENT() {
  FORTIDEN();
  // Inside a FUNCTION the function's value is the variable named after it with a "#".
  if (unit.IN_FUNCTION && same(TOKEN, unit.UNIT_NAME)) TOKEN += "#";
  unit.STMT_FUNC_FLAG = false;
  VARIABLE(true);
  if (unit.STMT_FUNC_FLAG) return;
  PLI_TEXT = VAR_TEXT;
  if (!same(TOKEN, "=")) {
    ERROR("UNRECOGNIZABLE FORTRAN STATEMENT");
    SCAN(true);
    return;
  }
  SCAN(false);
  PLI_TEXT += "= ";
  EXPRESSION(PLI_TEXT);
  DISK(LABEL_PREFIX, PLI_TEXT, ";");
  SCAN(true);  // whatever follows the expression is dropped
}

}  // namespace fort2pli
