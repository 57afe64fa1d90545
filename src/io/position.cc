// REWIND and ENDFILE close the unit's file; BACKSPACE has no PL/I counterpart.
#include "driver/translator.h"

namespace fort2pli {

// REWIND u and ENDFILE u
void Translator::REWIND() {
  SCAN(false);
  DISK(stmt.LABEL_PREFIX, "CLOSE FILE (FILE", TOKEN, ");");
  SCAN(true);
}

// BACKSPACE u
void Translator::BACKSPACE() {
  ERROR("NO EQUIVALENT FOR BACKSPACE IN PL/1");
  SCAN(true);
}

}  // namespace fort2pli
