// The assignment statement, where every statement that begins with no keyword arrives.
#include <algorithm>

#include "driver/translator.h"

namespace fort2pli {

// v = e, a(i, ...) = e, and f(a, ...) = e (a statement function)
void Translator::ASSIGNMENT() {
  if (f77 && (TOKEN.empty() || is_digit(TOKEN[0]))) {
    ERROR("UNRECOGNIZABLE FORTRAN STATEMENT");  // 5 = X: a number takes no value
    SCAN(true);
    return;
  }
  FORTIDEN();
  // Inside a FUNCTION the function's value is the variable named after it with a "#".
  if (unit.IN_FUNCTION && same(TOKEN, unit.UNIT_NAME)) TOKEN += "#";
  if (f77 && !unit.IN_FUNCTION && !unit.UNIT_NAME.empty() && same(TOKEN, unit.UNIT_NAME)) {
    // A SUBROUTINE's name is its entry in PL/I, which no assignment may take.
    ERROR(join<100>("SUBROUTINE NAME ", TOKEN, " CANNOT BE GIVEN A VALUE"));
    SCAN(true);
    return;
  }
  VARIABLE(true);
  if (stmt.STMT_FUNC_FLAG) {
    SCAN(true);  // a definition is one statement: nothing after it is read
    return;
  }
  stmt.PLI_TEXT = stmt.VAR_TEXT;
  if (!same(TOKEN, "=")) {
    ERROR("UNRECOGNIZABLE FORTRAN STATEMENT");
    SCAN(true);
    return;
  }
  SCAN(false);
  stmt.PLI_TEXT += "= ";
  const int missing_before = stmt.operands_missing;  // a logical IF's, before its statement
  EXPRESSION(stmt.PLI_TEXT);
  if (f77) {
    std::string_view value = stmt.PLI_TEXT;
    value.remove_prefix(std::min(value.size(), stmt.VAR_TEXT.size() + 2));
    if (!value.empty() && value[0] == '\'') check_character_operands(stmt.VAR_TEXT, value);
  }
  if (stmt.operands_missing == missing_before) DISK(stmt.LABEL_PREFIX, stmt.PLI_TEXT, ";");
  SCAN(true);  // whatever follows the expression is dropped
}

}  // namespace fort2pli
