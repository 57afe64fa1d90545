// The source map: for every line written to PUNLIST, the input lines that produced it, told to
// the observer at the unit's end. Kept for one unit at a time, and only when there is an
// observer.
#include "driver/translator.h"

namespace fort2pli {

void Translator::map_statement_begins(bool comment) {
  if (source.unit_first == 0) source.unit_first = card.image_line;
  source.statement = {card.image_line, card.image_line};
  source.comment = comment;
  source.statement_items = 0;
  source.symbols_before = unit.SYMBOLS.size();
  source.diagnostics_before = stats_.diagnostics;
}

// Every symbol entry made since the last statement ended was made by the statement.
void Translator::map_statement_ends() {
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

// At the unit's end the END statement is the current one: a heading's run gets its sources.
void Translator::map_unit_end(bool written) {
  if (written && card.CARD_AHEAD && !card.blank) observer->discarded(card.image_line);
  for (std::vector<SourceRun>* runs : {&source.declist, &source.prglist}) {
    for (SourceRun& run : *runs) {
      if (run.ranges != kHeading) continue;
      run.from[0] = {source.unit_first, source.unit_first};
      run.ranges = 1;
      if (source.statement.first != source.unit_first) run.from[run.ranges++] = source.statement;
    }
  }
  UnitDone done{unit.UNIT_NAME, written, source.statements, source.declist, source.prglist,
                source.lines_told[0], source.lines_told[1]};
  observer->unit_end(done);
}

}  // namespace fort2pli
