// SUBROUTINE, FUNCTION and ENTRY headers, and the parameter lists they share with statement
// function definitions.
#include "driver/translator.h"

namespace fort2pli {

void Translator::ARGLIST() {
  PLI_TEXT.clear();
  while (!same(TOKEN, ")") && !TOKEN.empty()) {
    SCAN(false);
    PLI_TEXT += TOKEN;
  }
}

// The PROCEDURE line goes straight to DECLIST, unindented and never folded.
void Translator::SUBROUTINE() {
  SCAN(false);
  FORTIDEN();
  UNIT_NAME = TOKEN;
  ARGLIST();
  std::string line = " ";
  line.append(UNIT_NAME).append(":PROCEDURE").append(PLI_TEXT).append(";");
  DECLIST.write_item(line);
  SCAN(true);
}

void Translator::FUNCTION(std::string_view ATTR) {
  SCAN(false);
  FORTIDEN();
  UNIT_NAME = TOKEN;
  IN_FUNCTION = true;
  ARGLIST();
  std::string line = " ";
  line.append(UNIT_NAME).append(": PROCEDURE ").append(PLI_TEXT).append(ATTR).append(";");
  DECLIST.write_item(line);
  SCAN(true);
}

void Translator::ENTRY() {
  SCAN(false);
  FORTIDEN();
  Text<6> name = TOKEN;
  ARGLIST();
  DISK(join<200>(LABEL_PREFIX, name, ": ENTRY", PLI_TEXT, ";"));
  SCAN(true);
}

}  // namespace fort2pli
