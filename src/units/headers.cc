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

// A PROCEDURE line to DECLIST. FORTRAN 77: one too long for a card is folded within 72
// columns as a declaration is, since PUNLIST would cut it anywhere.
void Translator::write_heading(std::string_view line) {
  std::size_t lines = 1;
  if (f77 && line.size() > 71)  // column 72 on is no part of a card PL/I reads
    lines = write_folded_declaration(line);
  else
    DECLIST.write_item(line);
  if (observer)
    for (std::size_t i = 0; i < lines; ++i) map_heading(source.declist);
}

// The PROCEDURE line goes straight to DECLIST, unindented and never folded.
// SUBROUTINE name [(a1, a2, ...)]
void Translator::SUBROUTINE() {
  SCAN(false);
  FORTIDEN();
  unit.UNIT_NAME = TOKEN;
  ARGLIST();
  if (f77) note_arguments(stmt.PLI_TEXT);
  std::string line = " ";
  line.append(unit.UNIT_NAME).append(":PROCEDURE").append(stmt.PLI_TEXT).append(";");
  write_heading(line);
  SCAN(true);
}

// [type] FUNCTION name (a1, a2, ...)
void Translator::FUNCTION(std::string_view ATTR) {
  SCAN(false);
  FORTIDEN();
  unit.UNIT_NAME = TOKEN;
  unit.IN_FUNCTION = true;
  std::string_view rest = STMT_TEXT;
  std::string length_typed;  // FORTRAN 77: REAL FUNCTION F*8 (X)
  if (f77 && same(peek_token(rest), "*")) {
    length_typed = function_name_length(ATTR);
    ATTR = length_typed;
  }
  ARGLIST();
  if (f77) {
    // The header waits for the unit's END: a later type statement or IMPLICIT may type it.
    note_arguments(stmt.PLI_TEXT);
    f77_unit.header_waits = true;
    f77_unit.header_type = ATTR;
    f77_unit.header_arguments = stmt.PLI_TEXT;
    SCAN(true);
    return;
  }
  std::string line = " ";
  line.append(unit.UNIT_NAME).append(": PROCEDURE ").append(stmt.PLI_TEXT).append(ATTR).append(";");
  write_heading(line);
  SCAN(true);
}

// ENTRY name [(a1, a2, ...)]
void Translator::ENTRY() {
  SCAN(false);
  FORTIDEN();
  Text<6> name = TOKEN;
  ARGLIST();
  if (f77 && unit.IN_FUNCTION) {
    note_arguments(stmt.PLI_TEXT);
    std::string_view type = function_type();
    if (!type.empty()) {
      DISK(stmt.LABEL_PREFIX, name, ": ENTRY", stmt.PLI_TEXT, " RETURNS (", trimmed(type), ");");
      SCAN(true);
      return;
    }
  }
  DISK(stmt.LABEL_PREFIX, name, ": ENTRY", stmt.PLI_TEXT, ";");
  SCAN(true);
}

}  // namespace fort2pli
