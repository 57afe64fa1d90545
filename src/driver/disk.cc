// The statement writer: indents executable lines and folds long ones at a blank or a comma.
#include <algorithm>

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
  if (f77 && w.size() == w.capacity) close_cut_line(w);
  unit.pieces_folded += static_cast<std::uint32_t>(fold_pieces(w, indent, store) - 1);
}

void Translator::store_folded(Text<200>& w) { store_line(w, unit.BLOCKS.indent()); }

void Translator::store_folded_at(Text<200>& w, std::string_view indent) { store_line(w, indent); }

// A line its 200-character cut left inside a string is closed, so that the PL/I stays well
// formed, and the cut reported once for the statement. A shorter line is as its statement made it.
void Translator::close_cut_line(Text<200>& w) {
  if (w.size() != w.capacity) return;
  if (close_cut_string(w)) {
    if (!stmt.string_cut_reported) ERROR("STATEMENT TOO LONG, STRING CUT");
    stmt.string_cut_reported = true;
  } else if (w.view().back() != ';' && close_cut_code(w)) {
    if (!stmt.code_cut_reported) ERROR("STATEMENT TOO LONG");
    stmt.code_cut_reported = true;
  }
}

namespace {

bool is_operand_character(char c) {
  return is_upper(c) || is_digit(c) || c == '#' || c == '@' || c == '$' || c == '_' || c == '.';
}

// The parentheses open at the line's end, those inside its strings not counted.
int open_parentheses(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (char c : text) {
    if (c == '\'') in_string = !in_string;  // a doubled '' inside a string turns twice
    if (!in_string) depth += (c == '(') - (c == ')');
  }
  return std::max(depth, 0);
}

}  // namespace

// A line cut in its code: the operand the cut may have shortened goes, with the operators and
// separators before it, and the parentheses still open are closed before the ";". False when
// nothing of it would be left.
bool Translator::close_cut_code(Text<200>& w) {
  auto drop_last_operand = [&w] {
    while (!w.empty() && is_operand_character(w.view().back())) w.pop_back();
    while (!w.empty() && !is_operand_character(w.view().back()) && w.view().back() != ')' &&
           w.view().back() != '\'')
      w.pop_back();
  };
  drop_last_operand();
  int depth = open_parentheses(w);
  while (!w.empty() && w.size() + static_cast<std::size_t>(depth) + 1 > w.capacity) {
    w.pop_back();
    drop_last_operand();
    depth = open_parentheses(w);
  }
  if (w.empty()) return false;
  for (; depth > 0; --depth) w += ')';
  w += ';';
  return true;
}

}  // namespace fort2pli
