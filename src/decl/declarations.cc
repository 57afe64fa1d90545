// DIMENSION, COMMON and EXTERNAL add to the symbol table; EQUIVALENCE, DATA and named COMMON
// blocks are reported, not translated.
#include "driver/translator.h"

namespace fort2pli {

// DIMENSION a(d1, ...), ...
void Translator::DIMENSION() {
  SCAN(false);
  TYPELIST("");
  SCAN(true);
}

// EXTERNAL f1, f2, ...
void Translator::EXTERNAL() {
  SCAN(false);
  TYPELIST(" ENTRY ");
  SCAN(true);
}

// COMMON [/b/] a, b(d), ...
// Every COMMON variable becomes an EXTERNAL variable of its own, whatever its block.
void Translator::COMMON() {
  SCAN(false);
  while (!TOKEN.empty()) {
    if (f77 && same(TOKEN, "/") && !STMT_TEXT.empty() && STMT_TEXT.front() == '/') {
      SCAN(false);  // COMMON // a: the blank common, which has no name to lose
      SCAN(false);
      continue;
    }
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

// EQUIVALENCE (a, b), ...
void Translator::EQUIVALENCE() {
  ERROR("EQUIVALENCE NOT TRANSLATED IN THIS VERSION");
  SCAN(true);
}

// DATA list /values/, ...
void Translator::DATA() {
  ERROR("FORTRAN DATA STATEMENT NOT TRANSLATED");
  SCAN(true);
}

}  // namespace fort2pli
