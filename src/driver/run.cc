// The run loop and the translation of one program unit.
#include <utility>

#include "driver/translator.h"

namespace fort2pli {

Translator::Translator(DeckReader& deck, Output& listing, Output& messages, const Options& options)
    : SYSIN(deck),
      listing_out(listing),
      messages(messages),
      punlist_out(path_in(options.dir, "PUNLIST")),
      SYSPRINT(listing),
      PUNLIST(punlist_out),
      DECLIST(path_in(options.dir, "DECLIST")),
      PRGLIST(path_in(options.dir, "PRGLIST")) {}

RunStats Translator::run() {
  try {
    try {
      for (;;) PROGRAM();
    } catch (const EndOfInput&) {
      report_lost_last_unit();
    }
    SYSPRINT.skip(3, "END OF INPUT");
    SYSPRINT.close();
    listing_out.flush();
    PUNLIST.close();
    punlist_out.close();
    DECLIST.finish();
    PRGLIST.finish();
  } catch (const EnvError&) {
    save_work_files_after_fault();
    throw;
  }
  return stats_;
}

// The work files hold their last items in memory: a fault of another file must not take them
// along. A fault in saving them is reported beside the first one.
void Translator::save_work_files_after_fault() {
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    try {
      file->finish();
    } catch (const EnvError& e) {
      messages.write("fort2pli: " + std::string(e.what()) + "\n");
    }
  }
}

// The input ended while the scanner looked for the continuation cards of an END statement, so
// the unit it closes never reaches PUNLIST. The outputs stay as they are; only this says why.
void Translator::report_lost_last_unit() {
  if (pending_end_line == 0) return;
  if (pending_end_line == SYSIN.line_number())
    warn(pending_end_line,
         "END card is the last line; the unit is not written to PUNLIST; put a separator card "
         "after it");
  else
    warn(pending_end_line,
         "input ends in the continuation cards of this END; the unit is not written to PUNLIST");
}

void Translator::reset_unit() {
  discard_look_ahead();
  STMT_TEXT.clear();
  END_COUNT = 0;
  // Every field of the unit fresh, but the tables only emptied: they keep their memory.
  DoRecord loops = std::move(unit.DO_LABELS);
  SymbolTable symbols = std::move(unit.SYMBOLS);
  unit = Unit{};
  unit.DO_LABELS = std::move(loops);
  unit.SYMBOLS = std::move(symbols);
  unit.DO_LABELS.clear();
  unit.SYMBOLS.clear();
}

// Whether the statement whose first token is current begins a subprogram. Looks ahead in the
// statement text without consuming anything.
bool Translator::starts_subprogram() const {
  if (same(TOKEN, "SUBROUTINE") || same(TOKEN, "FUNCTION")) return true;
  std::string_view rest = STMT_TEXT;
  std::string_view second = peek_token(rest);
  if (same(TOKEN, "INTEGER") || same(TOKEN, "REAL") || same(TOKEN, "COMPLEX") ||
      same(TOKEN, "LOGICAL"))
    return same(second, "FUNCTION");
  if (same(TOKEN, "DOUBLE")) return same(peek_token(rest), "FUNCTION");
  return false;
}

void Translator::PROGRAM() {
  DECLIST.write_item(" /* FORTRAN PROGRAM TRANSLATED TO PL/1 */");
  SYSPRINT.new_page("FORTRAN SOURCE PROGRAM");
  SYSPRINT.skip(3);
  reset_unit();
  SCAN(true);
  if (!starts_subprogram()) DECLIST.write_item(" FORT: PROCEDURE OPTIONS (MAIN);");
  while (!same(TOKEN, "END")) STATEMENT();
  PRGLIST.write_item(" END;");  // bypasses the statement writer: no indentation, no label
  OUTPUT();
}

}  // namespace fort2pli
