// The statement writer: indents executable lines and folds long ones at a blank or a comma.
#include "driver/translator.h"

namespace fort2pli {

void Translator::store_folded(Text<200>& w) {
  ++lines_disked;
  for (;;) {
    if (w.size() < 72) {
      PRGLIST.write_item(w);
      if (observer) map_item();
      return;
    }
    // The break is the last blank or comma at or before column 72, but not inside the
    // indentation; without one the line is cut after column 71.
    std::size_t p = 72;
    for (std::size_t q = 72; q >= unit.BLOCKS.indent().size() + 2; --q) {
      char c = w[q - 1];
      if (c == ' ' || c == ',') {
        p = q;
        break;
      }
    }
    PRGLIST.write_item(w.view().substr(0, p - 1));
    if (observer) map_item();
    w = join<200>(unit.BLOCKS.indent(), w.view().substr(p - 1));  // join builds a new text: no overlap
  }
}

}  // namespace fort2pli
