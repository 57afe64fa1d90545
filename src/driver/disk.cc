// The statement writer: indents executable lines and folds long ones at a blank or a comma.
#include "driver/pli_lines.h"
#include "driver/translator.h"

namespace fort2pli {

void Translator::store_folded(Text<200>& w) {
  ++lines_disked;
  // FORTRAN 77 writes strings, which a fold must not break; a line without one folds as before,
  // and a line that needs no fold is written as it is.
  if (f77 && w.size() >= 72 && w.view().find('\'') != std::string_view::npos)
    return store_folded_strings(w);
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

// A line its 200-character cut left inside a string is closed, so that the PL/I stays well
// formed, and the cut reported once for the statement. A shorter line is as its statement made it.
void Translator::store_folded_strings(Text<200>& w) {
  if (w.size() == w.capacity && close_cut_string(w) && !stmt.string_cut_reported) {
    stmt.string_cut_reported = true;
    ERROR("STATEMENT TOO LONG, STRING CUT");
  }
  fold_statement_line(w, unit.BLOCKS.indent(), [this](std::string_view line) {
    PRGLIST.write_item(line);
    if (observer) map_item();
  });
}

}  // namespace fort2pli
