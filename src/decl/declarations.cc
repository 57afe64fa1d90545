// DIMENSION, COMMON and EXTERNAL add to the symbol table; EQUIVALENCE, DATA and named COMMON
// blocks are reported, not translated.
#include "driver/translator.h"

namespace fort2pli {

void Translator::DIMENSION() {
  SCAN(false);
  TYPELIST("");
  SCAN(true);
}

void Translator::EXTERNAL() {
  SCAN(false);
  TYPELIST(" ENTRY ");
  SCAN(true);
}

// Every COMMON variable becomes an EXTERNAL variable of its own, whatever its block.
void Translator::COMMON() {
  SCAN(false);
  while (!TOKEN.empty()) {
    if (same(TOKEN, "/")) {
      SCAN(false);  // the block name
      SCAN(false);  // the closing slash
      ERROR("NAMED COMMON NOT TRANSLATABLE");
      SCAN(false);
    }
    TYPELIST(" EXTERNAL ");
  }
  SCAN(true);
}

void Translator::EQUIVALENCE() {
  ERROR("EQUIVALENCE NOT TRANSLATED IN THIS VERSION");
  SCAN(true);
}

void Translator::DATA() {
  ERROR("FORTRAN DATA STATEMENT NOT TRANSLATED");
  SCAN(true);
}

}  // namespace fort2pli
