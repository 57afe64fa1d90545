// The source map: for every line written to PUNLIST, the input lines that produced it, told to
// the observer. Kept for one unit at a time, and only when there is an observer.
#include "driver/translator.h"

namespace fort2pli {

void Translator::map_statement_begins(bool comment) {
  if (source.unit_first == 0) source.unit_first = card.image_line;
  source.statement = {card.image_line, card.image_line};
  source.comment = comment;
  source.items_before = source.declist.size() + source.prglist.size();
  source.symbols_before = unit.SYMBOLS.size();
  source.diagnostics_before = stats_.diagnostics;
}

// Every symbol entry made since the last statement began was made by that statement.
void Translator::map_statement_ends() {
  while (source.symbols.size() < unit.SYMBOLS.size()) source.symbols.push_back(source.statement);
  if (source.statement.first == 0 || source.comment) return;
  bool diagnosed = stats_.diagnostics > source.diagnostics_before;
  bool gave_nothing = source.declist.size() + source.prglist.size() == source.items_before &&
                      unit.SYMBOLS.size() == source.symbols_before;
  observer->statement(source.statement, diagnosed && gave_nothing);
}

void Translator::map_item(std::vector<ItemSource>& items) {
  items.push_back({false, source.statement});
}

// A heading written while a statement is read (the main program's, after its first statement
// began) is none of the statement's output.
void Translator::map_heading(std::vector<ItemSource>& items) {
  items.push_back({true, {}});
  ++source.items_before;
}

// At the unit's end the END statement is the current one.
void Translator::map_pli_line(std::string_view text, const std::vector<ItemSource>& items,
                              std::size_t index) {
  LineRange from[2];
  std::size_t count = 0;
  if (index < items.size() && !items[index].heading) {
    from[count++] = items[index].lines;
  } else if (index < items.size()) {
    from[count++] = {source.unit_first, source.unit_first};
    if (source.statement.first != source.unit_first) from[count++] = source.statement;
  }
  observer->pli_line(text, from, count);
}

void Translator::map_unit_end(bool written) {
  if (written && card.CARD_AHEAD && !card.blank) observer->discarded(card.image_line);
  observer->unit_end(unit.UNIT_NAME, written);
}

}  // namespace fort2pli
