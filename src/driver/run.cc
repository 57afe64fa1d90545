// The run loop and the translation of one program unit.
#include <algorithm>
#include <sys/stat.h>
#include <utility>

#include "driver/translator.h"

namespace fort2pli {

Translator::Translator(LineSource& deck, Output& listing, Output& messages, const Options& options)
    : SYSIN(deck),
      listing_out(listing),
      messages(messages),
      punlist_out(path_in(options.dir, "PUNLIST")),
      SYSPRINT(listing),
      PUNLIST(punlist_out),
      item_room(unit.SYMBOLS),
      DECLIST(path_in(options.dir, "DECLIST"), &item_room, ItemRoom::kDeclarations),
      PRGLIST(path_in(options.dir, "PRGLIST"), &item_room, ItemRoom::kText),
      stop(options.stop),
      f77(options.f77),
      name_classes(options.f77 ? kUpper | kDigit | kBreak : kUpper | kDigit),
      cards_read(options.cards_read),
      observer(options.observer) {
  SYSIN.stop_on(stop);
  punlist_out.stop_on(stop);
  if (f77) unit.SYMBOLS.tell_long_names(&f77_unit.long_names);
}

RunStats Translator::run() {
  try {
    try {
      for (;;) PROGRAM();
    } catch (const EndOfInput&) {
      report_lost_last_unit();
      if (observer) map_unit_end(false);
      SYSPRINT.skip(3, "END OF INPUT");
    } catch (const Interrupted& stopped) {
      // Units reach PUNLIST whole, in OUTPUT, which reads no card: what it holds now is the
      // units completed, and it is written out as it is.
      stats_.stopped_by = stopped.cause;
      if (observer) map_unit_end(false);
    }
    // After a stop an output whose reader takes no more is left cut short: the run ends now.
    unless_stopped([&] {
      SYSPRINT.close();
      listing_out.flush();
    });
    unless_stopped([&] {
      PUNLIST.close();
      punlist_out.close();
    });
    DECLIST.finish();
    PRGLIST.finish();
  } catch (const EnvError&) {
    save_work_files_after_fault();
    throw;
  }
  report_no_unit();
  return stats();
}

template <typename Close>
void Translator::unless_stopped(Close close) {
  try {
    close();
  } catch (const Interrupted& stopped) {
    if (stats_.stopped_by == 0) stats_.stopped_by = stopped.cause;
  }
}

// The work files hold their last items in memory: a fault of another file must not take them
// along. A fault in saving them is reported beside the first one, as the program's own
// messages are ("fort2pli: " before it).
void Translator::save_work_files_after_fault() {
  for (WorkFile* file : {&DECLIST, &PRGLIST}) {
    try {
      file->finish();
    } catch (const EnvError& e) {
      messages.write("fort2pli: " + std::string(e.what()) + "\n");
    }
  }
}

RunStats Translator::stats() const {
  RunStats s = stats_;
  s.units = units_written_out();
  return s;
}

// A unit counts once its last byte has been written out to PUNLIST, not when it is assembled:
// a full disk may still lose it.
void Translator::unit_written() {
  unit_ends.push_back(punlist_out.size() + PUNLIST.pending_size());
  std::uint64_t written = punlist_out.written();
  auto out = std::upper_bound(unit_ends.begin(), unit_ends.end(), written);
  units_counted += out - unit_ends.begin();
  unit_ends.erase(unit_ends.begin(), out);  // short: only the units of one buffer wait
}

long Translator::units_written_out() const {
  std::uint64_t written = punlist_out.written();
  return units_counted +
         (std::upper_bound(unit_ends.begin(), unit_ends.end(), written) - unit_ends.begin());
}

// The input ended inside a unit, which therefore never reaches PUNLIST. The outputs stay as
// they are; only this says why. A unit of blank cards only loses nothing and is not named.
void Translator::report_lost_last_unit() {
  if (pending_end_line == 0) {
    if (unit.first_line > 0)
      warn(unit.first_line, "input ends inside the unit begun at line " +
                                std::to_string(SYSIN.place_of(unit.first_line).line) +
                                " (no END card); the unit is not written to PUNLIST");
    return;
  }
  if (pending_end_line == SYSIN.line_number())
    warn(pending_end_line,
         "END card is the last line; the unit is not written to PUNLIST; put a separator card "
         "after it");
  else
    warn(pending_end_line,
         "input ends in the continuation cards of this END; the unit is not written to PUNLIST");
}

// A run that completed no unit never opens PUNLIST, so a PUNLIST left there by an earlier run
// might be taken for this run's.
void Translator::report_no_unit() {
  struct stat st;
  if (units_written_out() == 0 && ::stat(punlist_out.name().c_str(), &st) == 0)
    warn(0, "no unit was completed; PUNLIST was not written (a PUNLIST of an earlier run is "
            "left as it was)");
}

void Translator::reset_unit() {
  discard_look_ahead();
  STMT_TEXT.clear();
  fresh_statement();
  static_cast<UnitFields&>(unit) = UnitFields{};
  unit.disked_before = lines_disked;
  unit.BLOCKS.clear();
  unit.SYMBOLS.clear();
  if (f77) reset_f77_unit();
  if (observer) source.clear();
}

// Whether the statement whose first token is current begins a subprogram. Looks ahead in the
// statement text without consuming anything.
bool Translator::starts_subprogram() const {
  if (same(TOKEN, "SUBROUTINE") || same(TOKEN, "FUNCTION")) return true;
  std::string_view rest = STMT_TEXT;
  if (const TypeName* type = type_named(TOKEN)) {
    if (!type->second.empty()) peek_token(rest);  // the second word, not checked
  } else if (!f77 || !(same(TOKEN, "BYTE") || same(TOKEN, "DOUBLEPRECISION") ||
                       same(TOKEN, "DOUBLECOMPLEX") || same(TOKEN, "CHARACTER"))) {
    return false;
  }
  std::string_view after = peek_token(rest);
  if (f77 && same(after, "*")) after = past_length(rest);  // REAL*8 FUNCTION
  return same(after, "FUNCTION");
}

// The token after the length of `rest`, which follows its "*": a number, or (expression).
std::string_view Translator::past_length(std::string_view& rest) {
  if (same(peek_token(rest), "("))
    for (std::string_view t = peek_token(rest); !t.empty() && !same(t, ")");) t = peek_token(rest);
  return peek_token(rest);
}

void Translator::PROGRAM() {
  DECLIST.write_item(" /* FORTRAN PROGRAM TRANSLATED TO PL/1 */");
  SYSPRINT.new_page("FORTRAN SOURCE PROGRAM");
  SYSPRINT.skip(3);
  reset_unit();
  if (observer) map_heading(source.declist);
  SCAN(true);
  if (!starts_subprogram()) {
    DECLIST.write_item(" FORT: PROCEDURE OPTIONS (MAIN);");
    if (observer) map_heading(source.declist);
  }
  for (const Keyword* k; !is_unit_end(k = statement_keyword(), STMT_TEXT);) translate(k);
  if (f77) {
    if (!stmt.LABEL_PREFIX.empty()) DISK(stmt.LABEL_PREFIX, ";");  // GO TO the END returns
    close_blocks_at_unit_end();
    define_missing_labels();
    // A FUNCTION's END returns its value, as its RETURN does.
    if (unit.IN_FUNCTION) DISK("RETURN (", unit.UNIT_NAME, "#);");
    finish_declarations();
  }
  PRGLIST.write_item(" END;");  // bypasses the statement writer: no indentation, no label
  if (observer) {
    map_heading(source.prglist);
    map_statement_ends();  // the END statement
  }
  OUTPUT();
  if (observer) map_unit_end(true);
}

}  // namespace fort2pli
