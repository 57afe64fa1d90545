// The statement writer: indents executable lines and folds long ones at a blank or a comma.
#include "driver/fold.h"
#include "driver/translator.h"

namespace fort2pli {

void Translator::store_folded(Text<200>& w) { store_folded_at(w, unit.BLOCKS.indent()); }

// A line of the given indentation, which its continuation pieces repeat.
void Translator::store_folded_at(Text<200>& w, std::string_view indent) {
  ++lines_disked;
  auto write = [&](std::string_view item) {
    PRGLIST.write_item(item);
    ++unit.prglist_items;
    if (observer) map_item();
  };
  fold_line(w, indent, write);
}

}  // namespace fort2pli
