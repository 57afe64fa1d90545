// STOP, and PAUSE, which only shows its number.
#include "driver/translator.h"

namespace fort2pli {

// STOP
void Translator::STOP() {
  DISK(stmt.LABEL_PREFIX, "STOP;");
  SCAN(true);
}

// PAUSE [n]
void Translator::PAUSE() {
  SCAN(false);
  DISK(stmt.LABEL_PREFIX, "DISPLAY ('PAUSE", TOKEN, "');");
  SCAN(true);
}

}  // namespace fort2pli
