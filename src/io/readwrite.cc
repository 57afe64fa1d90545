// READ and WRITE become GET and PUT on SYSIN, SYSPRINT or a declared FILE file.
#include "driver/translator.h"

namespace fort2pli {

// READ (u [, f]) list and WRITE (u [, f]) list
void Translator::READWRITE(std::string_view VERB) {
  SCAN(false);
  if (!same(TOKEN, "(")) ERROR("MISSING LEFT PAREN IN READ");
  SCAN(false);
  Text<12> file;    // SYSIN, SYSPRINT or FILEu
  Text<12> mode;    // EDIT with a FORMAT, else LIST
  Text<12> format;  // (R(#f)) with a FORMAT, else empty
  if (same(TOKEN, "6")) {
    file = "SYSPRINT";
  } else if (same(TOKEN, "5")) {
    file = "SYSIN";
  } else {
    FORTIDEN();
    TOKEN = join<72>("FILE", TOKEN);
    TYPEARGS(" FILE ");
    file = TOKEN;
  }
  SCAN(false);
  if (same(TOKEN, ",")) {
    SCAN(false);
    mode = "EDIT";
    format = join<12>("(R(#", TOKEN, "))");
    SCAN(false);  // normally ")", not examined
  } else {
    mode = "LIST";
  }
  SCAN(false);
  LIST();
  DISK(stmt.LABEL_PREFIX, VERB, " FILE (", file, ")", mode, stmt.WORK_TEXT, format, ";");
  SCAN(true);
}

}  // namespace fort2pli
