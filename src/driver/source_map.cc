// The source map: for every line written to PUNLIST, the input lines that produced it, told to
// the observer at the unit's end. Kept for one unit at a time, and only when there is an
// observer.
#include <algorithm>

#include "driver/translator.h"

namespace fort2pli {

// Most statements wrote items and made no symbol entry and no diagnostic: their run is kept
// with no call, so that the calls of the rest cost this one nothing.
void Translator::map_statement_ends() {
  bool plain = source.items_waiting > 0 && !source.prglist.full() &&
               unit.SYMBOLS.size() == source.symbols_mapped &&
               stats_.diagnostics == source.diagnostics_before &&
               (source.prglist.empty() || source.prglist.back().from[0] != source.statement);
  if (!plain) return map_statement_output();
  source.prglist.append_unchecked(
      {static_cast<std::uint32_t>(source.items_waiting), 1, {source.statement, {}}});
  source.items_waiting = 0;
  if (source.statement.first != 0 && !source.comment) ++source.statements;
}

// Every symbol entry made since the last statement ended was made by the statement. A long
// unit's runs are offered to the observer as their records fill, before they grow (but for the
// run of the closing heading, whose source the unit's end gives, and while a WRITE waits for
// its FORMAT to resize its run).
void Translator::map_statement_output() {
  if (source.prglist.full() && source.prglist.size() >= kRunsHeld && source.runs_pinned == 0 &&
      std::none_of(source.headings.begin(), source.headings.end(),
                   [](const SourceMap::HeadingRun& h) { return h.in_prglist; }))
    observer->source_runs(source.prglist);
  map_waiting_items();
  if (unit.SYMBOLS.size() > source.symbols_mapped) {
    extend_run(source.symbols, 1, source.statement, unit.SYMBOLS.size() - source.symbols_mapped);
    source.symbols_mapped = unit.SYMBOLS.size();
  }
  if (source.statement.first == 0 || source.comment) return;
  ++source.statements;
  bool diagnosed = stats_.diagnostics > source.diagnostics_before;
  bool gave_nothing = source.statement_items == 0 && unit.SYMBOLS.size() == source.symbols_before;
  if (diagnosed && gave_nothing) observer->left_out(source.statement);
}

// A heading written while a statement is read (the main program's, after its first statement
// began) is none of the statement's output: the statement's items before it make a run of their
// own.
void Translator::map_heading(Records<SourceRun>& runs) {
  map_waiting_items();
  if (runs.empty() || runs.back().ranges != kHeading)
    source.headings.push_back({&runs == &source.prglist, runs.size()});
  extend_run(runs, kHeading, {});
}

// At the unit's end the END statement is the current one: a heading's run gets its sources.
void Translator::map_unit_end(bool written) {
  if (written && card.CARD_AHEAD && !card.blank) observer->discarded(card.image_line);
  for (SourceMap::HeadingRun heading : source.headings) {
    SourceRun& run = (heading.in_prglist ? source.prglist : source.declist)[heading.index];
    run.from[0] = {source.unit_first, source.unit_first};
    run.ranges = 1;
    if (source.statement.first != source.unit_first) run.from[run.ranges++] = source.statement;
  }
  UnitDone done{unit.UNIT_NAME, written, source.statements, &source.declist, &source.prglist,
                source.lines_told[0], source.lines_told[1], stats_.stopped_by != 0};
  observer->unit_end(done);
}

}  // namespace fort2pli
