// RETURN: a function returns its value variable, named after the function with a "#".
#include "driver/translator.h"

namespace fort2pli {

// RETURN
void Translator::RETURN() {
  if (unit.IN_FUNCTION)
    DISK(stmt.LABEL_PREFIX, "RETURN (", unit.UNIT_NAME, "#);");
  else
    DISK(stmt.LABEL_PREFIX, "RETURN;");
  SCAN(true);
}

}  // namespace fort2pli
