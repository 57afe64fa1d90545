// The statement writer: indents executable lines and folds long ones at a blank or a comma.
#include "driver/translator.h"

namespace fort2pli {

// A line of the indentation `indent`, which each piece after its first begins with.
[[gnu::always_inline]] inline void Translator::store_line(Text<200>& w, std::string_view indent) {
  ++lines_disked;
  auto store = [this](std::string_view piece) {
    PRGLIST.write_item(piece);
    if (observer) map_item();
  };
  if (w.size() < 72) return store(w);  // most lines: one piece
  unit.pieces_folded += static_cast<std::uint32_t>(fold_pieces(w, indent, store) - 1);
}

void Translator::store_folded(Text<200>& w) { store_line(w, unit.BLOCKS.indent()); }

void Translator::store_folded_at(Text<200>& w, std::string_view indent) { store_line(w, indent); }

// A line its 200-character cut left inside a string is closed, so that the PL/I stays well
// formed, and the cut reported once for the statement. A shorter line is as its statement made it.
void Translator::close_cut_line(Text<200>& w) {
  if (w.size() == w.capacity && close_cut_string(w) && !stmt.string_cut_reported) {
    stmt.string_cut_reported = true;
    ERROR("STATEMENT TOO LONG, STRING CUT");
  }
}

}  // namespace fort2pli
