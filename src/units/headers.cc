// SUBROUTINE, FUNCTION and ENTRY headers, and the parameter lists they share with statement
// function definitions.
#include "driver/translator.h"

namespace fort2pli {

// (a1, a2, ...): the parameter list, as written without blanks, into stmt.PLI_TEXT
void Translator::ARGLIST() {
  stmt.PLI_TEXT.clear();
  while (!same(TOKEN, ")") && !TOKEN.empty()) {
    SCAN(false);
    stmt.PLI_TEXT += TOKEN;
  }
}

// The PROCEDURE line goes straight to DECLIST, unindented and never folded.
// SUBROUTINE name [(a1, a2, ...)]
void Translator::SUBROUTINE() {
  SCAN(false);
  FORTIDEN();
  unit.UNIT_NAME = TOKEN;
  ARGLIST();
  std::string line = " ";
  line.append(unit.UNIT_NAME).append(":PROCEDURE").append(stmt.PLI_TEXT).append(";");
  DECLIST.write_item(line);
  if (observer) map_heading(source.declist);
  SCAN(true);
}

// [type] FUNCTION name (a1, a2, ...)
void Translator::FUNCTION(std::string_view ATTR) {
  SCAN(false);
  FORTIDEN();
  unit.UNIT_NAME = TOKEN;
  unit.IN_FUNCTION = true;
  ARGLIST();
  std::string line = " ";
  line.append(unit.UNIT_NAME).append(": PROCEDURE ").append(stmt.PLI_TEXT).append(ATTR).append(";");
  DECLIST.write_item(line);
  if (observer) map_heading(source.declist);
  SCAN(true);
}

// ENTRY name [(a1, a2, ...)]
void Translator::ENTRY() {
  SCAN(false);
  FORTIDEN();
  Text<6> name = TOKEN;
  ARGLIST();
  DISK(stmt.LABEL_PREFIX, name, ": ENTRY", stmt.PLI_TEXT, ";");
  SCAN(true);
}

}  // namespace fort2pli
