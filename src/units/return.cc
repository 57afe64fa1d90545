// RETURN: a function returns its value variable, named after the function with a "#".
#include "driver/translator.h"

namespace fort2pli {

void Translator::RETURN() {
  if (IN_FUNCTION)
    DISK(join<200>(LABEL_PREFIX, "RETURN (", UNIT_NAME, "#);"));
  else
    DISK(join<200>(LABEL_PREFIX, "RETURN;"));
  SCAN(true);
}

}  // namespace fort2pli
