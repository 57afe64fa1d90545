// FORTRAN 77 input/output: READ and WRITE with control lists (UNIT=, FMT=, *, END=, ERR=),
// CLOSE, and OPEN and INQUIRE, which PL/I leaves to the job that runs the program.
#include "driver/translator.h"

namespace fort2pli {

// The file of a unit: SYSIN or SYSPRINT for 5 and 6 (and for * as the statement's verb has
// it), else FILEu, declared as a FILE.
Translator::FileName Translator::unit_file(std::string_view verb) {
  if (same(TOKEN, "*")) return same(verb, "GET") ? "SYSIN" : "SYSPRINT";
  if (same(TOKEN, "6")) return "SYSPRINT";
  if (same(TOKEN, "5")) return "SYSIN";
  FORTIDEN();
  TOKEN = join<72>("FILE", TOKEN);
  TYPEARGS(" FILE ");
  return FileName(TOKEN);
}

// Skips the rest of a control item: to the comma or closing parenthesis that ends it.
void Translator::skip_control_item() {
  for (int depth = 0; !TOKEN.empty(); SCAN(false)) {
    if (depth == 0 && (same(TOKEN, ",") || same(TOKEN, ")"))) return;
    if (same(TOKEN, "(")) ++depth;
    if (same(TOKEN, ")")) --depth;
  }
}

// READ (cilist) list and WRITE (cilist) list. The unit and the format come first or named;
// END= and ERR= set the ON-units of the file before the transmission.
void Translator::READWRITE_F77(std::string_view verb) {
  SCAN(false);
  if (!same(TOKEN, "(")) ERROR("MISSING LEFT PAREN IN READ");
  FileName file = same(verb, "GET") ? "SYSIN" : "SYSPRINT";
  Text<12> mode = "LIST";
  Text<80> format;
  Text<10> format_label;
  Text<6> at_end, on_error;
  bool reported = false, format_in_variable = false;
  for (int position = 0; !TOKEN.empty() && !same(TOKEN, ")"); ++position) {
    SCAN(false);
    std::string_view rest = STMT_TEXT;
    Text<12> keyword;
    if (!TOKEN.empty() && is_upper(TOKEN[0]) && same(peek_token(rest), "=")) {
      keyword = TOKEN;
      SCAN(false);
      SCAN(false);
    } else if (position == 0) {
      keyword = "UNIT";
    } else if (position == 1) {
      keyword = "FMT";
    }
    if (same(keyword, "UNIT")) {
      file = unit_file(verb);
      SCAN(false);
    } else if (same(keyword, "FMT") && same(TOKEN, "*")) {
      SCAN(false);
    } else if (same(keyword, "FMT") && !TOKEN.empty() && is_digit(TOKEN[0]) &&
               names_other_than_format(TOKEN)) {
      ERROR("STATEMENT NUMBER OF A FORMAT EXPECTED");  // transmitted as by FMT=*
      SCAN(false);
    } else if (same(keyword, "FMT") && !TOKEN.empty() && is_digit(TOKEN[0])) {
      mode = "EDIT";
      TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kFormatRead));
      format = join<80>("(R(#", TOKEN, "))");
      format_label = TOKEN;
      SCAN(false);
    } else if ((same(keyword, "END") || same(keyword, "ERR")) && !TOKEN.empty() &&
               is_digit(TOKEN[0])) {
      (same(keyword, "END") ? at_end : on_error) = LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo);
      SCAN(false);
    } else {
      if (same(keyword, "FMT") && !TOKEN.empty() && is_upper(TOKEN[0])) format_in_variable = true;
      if (!reported) ERROR("I/O CONTROL ITEM NOT TRANSLATED");
      reported = true;
    }
    skip_control_item();
  }
  SCAN(false);
  LIST();
  bool group = stmt.in_logical_if && (!at_end.empty() || !on_error.empty());
  std::string_view label = stmt.LABEL_PREFIX;
  if (group) {
    DISK(label, "DO;");
    label = {};
    unit.BLOCKS.open(BlockStack::Kind::kLoop);
  }
  if (!at_end.empty()) {
    DISK(label, "ON ENDFILE (", file, ") GO TO #", at_end, ";");
    label = {};
  }
  if (!on_error.empty()) {
    DISK(label, "ON TRANSMIT (", file, ") GO TO #", on_error, ";");
    label = {};
  }
  if (verb == "PUT") {
    WRITE_F77(file, label, mode, format, format_label, group, format_in_variable);
  } else {
    if (stmt.WORK_TEXT.empty())  // no list: one record read past (PL/I needs a list)
      DISK(label, verb, " FILE (", file, ") SKIP;");
    else
      DISK(label, verb, " FILE (", file, ")", mode, stmt.WORK_TEXT, format, ";");
    READ_FORMAT_F77(format_label, format_in_variable);
  }
  if (group) {
    DISK("END;");
    unit.BLOCKS.close_restoring();
  }
  SCAN(true);
}

// CLOSE (u) and CLOSE (UNIT=u, ...)
void Translator::CLOSE() {
  SCAN(false);  // the "(", not checked
  SCAN(false);
  std::string_view rest = STMT_TEXT;
  if (same(TOKEN, "UNIT") && same(peek_token(rest), "=")) {
    SCAN(false);
    SCAN(false);
  }
  FileName file = unit_file("CLOSE");
  SCAN(false);
  if (same(TOKEN, ",")) ERROR("I/O CONTROL ITEM NOT TRANSLATED");  // STATUS=, IOSTAT=, ERR=
  DISK(stmt.LABEL_PREFIX, "CLOSE FILE (", file, ");");
  SCAN(true);
}

// OPEN and INQUIRE: a PL/I file is connected by the job that runs the program.
void Translator::OPEN() {
  ERROR("OPEN NOT TRANSLATED: CONNECT THE FILE OUTSIDE THE PROGRAM");
  SCAN(true);
}

}  // namespace fort2pli
