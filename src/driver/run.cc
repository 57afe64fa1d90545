// The run loop and the translation of one program unit.
#include <exception>
#include <system_error>

#include "driver/stack.h"
#include "driver/translator.h"

namespace fort2pli {
namespace {

std::string in_dir(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir + "/" + name;
}

}  // namespace

Translator::Translator(DeckReader& deck, Output& listing, Output& messages, const Options& options)
    : SYSIN(deck),
      listing_out_(listing),
      messages_(messages),
      punlist_out_(in_dir(options.dir, "PUNLIST")),
      SYSPRINT(listing),
      PUNLIST(punlist_out_),
      DECLIST(in_dir(options.dir, "DECLIST")),
      PRGLIST(in_dir(options.dir, "PRGLIST")),
      options_(options) {}

// The translation recurses as deep as a statement nests: it runs on a large stack of its own
// unless the caller already gives it one (the workers of a batch do).
RunStats Translator::run() {
  if (LargeStackThread::current_is_large()) return run_on_this_stack();
  RunStats stats;
  std::exception_ptr failure;
  try {
    LargeStackThread thread([&] {
      try {
        stats = run_on_this_stack();
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return run_on_this_stack();  // no thread to be had: the caller's stack will have to do
  }
  if (failure) std::rethrow_exception(failure);
  return stats;
}

RunStats Translator::run_on_this_stack() {
  try {
    for (;;) PROGRAM();
  } catch (const EndOfInput&) {
    report_lost_last_unit();
  }
  SYSPRINT.skip(3, "END OF INPUT");
  SYSPRINT.close();
  listing_out_.flush();
  PUNLIST.close();
  punlist_out_.close();
  DECLIST.close();
  PRGLIST.close();
  return stats_;
}

// The input ended while the scanner looked for the continuation cards of an END statement, so
// the unit it closes never reaches PUNLIST. The outputs stay as they are; only this says why.
void Translator::report_lost_last_unit() {
  if (pending_end_line_ == 0) return;
  if (pending_end_line_ == SYSIN.line_number())
    warn(pending_end_line_,
         "END card is the last line; the unit is not written to PUNLIST; put a separator card "
         "after it");
  else
    warn(pending_end_line_,
         "input ends in the continuation cards of this END; the unit is not written to PUNLIST");
}

void Translator::reset_unit() {
  if (CARD_AHEAD && !card_blank_)
    warn(image_line_, "card after END discarded; put a separator card after every END");
  CARD_IMAGE.clear();
  STMT_TEXT.clear();
  END_COUNT = 0;
  SYMBOLS.clear();
  symbol_index_.clear();
  DO_LABELS.clear();
  LAB_COUNT = 0;
  IN_FUNCTION = false;
  CARD_AHEAD = false;
  INDENT = "    ";
  image_line_ = listed_line_ = 0;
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
