// READ and WRITE become GET and PUT on SYSIN, SYSPRINT or a declared FILE file.
#include "driver/translator.h"

namespace fort2pli {

// READ (u [, f]) list and WRITE (u [, f]) list
void Translator::READWRITE(std::string_view VERB) {
  SCAN(false);
  if (!same(TOKEN, "(")) ERROR("MISSING LEFT PAREN IN READ");
  SCAN(false);
  if (same(TOKEN, "6")) {
    IO_FILE = "SYSPRINT";
  } else if (same(TOKEN, "5")) {
    IO_FILE = "SYSIN";
  } else {
    FORTIDEN();
    TOKEN = join<72>("FILE", TOKEN);
    TYPEARGS(" FILE ");
    IO_FILE = TOKEN;
  }
  SCAN(false);
  if (same(TOKEN, ",")) {
    SCAN(false);
    IO_MODE = "EDIT";
    IO_FORMAT = join<12>("(R(#", TOKEN, "))");
    SCAN(false);  // normally ")", not examined
  } else {
    IO_MODE = "LIST";
    IO_FORMAT.clear();
  }
  SCAN(false);
  LIST();
  DISK(LABEL_PREFIX, VERB, " FILE (", IO_FILE, ")", IO_MODE, WORK_TEXT, IO_FORMAT, ";");
  SCAN(true);
}

}  // namespace fort2pli
