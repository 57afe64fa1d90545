// Statement labels: statement number n becomes the PL/I label #n.
#include <string>

#include "driver/translator.h"

namespace fort2pli {

void Translator::LABEL() {
  Text<10>& digits = stmt.LABEL_DIGITS;
  if (card.CARD_COL1 != ' ') digits += std::string_view(&card.CARD_COL1, 1);
  for (char c : card.CARD_LABEL.view())
    if (c != ' ') digits += std::string_view(&c, 1);
  // Every DO of the unit so far that named this number ends here; in FORTRAN 77, every DO
  // still open that names it.
  stmt.END_COUNT = f77 ? unit.BLOCKS.open_loops_ending_at(digits) : unit.BLOCKS.loops_ending_at(digits);
  std::string_view number = f77 ? UnitLabels::without_leading_zeros(digits) : digits.view();
  stmt.LABEL_PREFIX = join<10>("#", number, ": ");
}

// A number that a statement of the unit has already is reported, and the statement goes on
// without it: PL/I takes a label once in a block.
void Translator::define_label() {
  std::string_view number = UnitLabels::without_leading_zeros(stmt.LABEL_DIGITS);
  if (f77_unit.labels.note(number, UnitLabels::kDefined) & UnitLabels::kDefined) {
    ERROR(join<60>("STATEMENT NUMBER ", number, " DEFINED MORE THAN ONCE"));
    stmt.LABEL_PREFIX.clear();
  }
}

std::string_view Translator::LABEL_REFERENCE(std::string_view digits, UnitLabels::Use use) {
  std::string_view number = UnitLabels::without_leading_zeros(digits);
  f77_unit.labels.note(number, use);
  return number;
}

// Each label that the unit names and no statement defines is reported once and defined here,
// before the END: a GO TO to it goes to the END, and a READ or WRITE that names it as its
// FORMAT gets a FORMAT that transmits nothing.
void Translator::define_missing_labels() {
  f77_unit.labels.for_each([this](UnitLabels::Label label) {
    if (label.uses & UnitLabels::kDefined) {
      bool format = label.uses & UnitLabels::kFormat;
      if ((label.uses & UnitLabels::kFormatRead) && !format)
        ERROR(join<60>("STATEMENT NUMBER ", std::to_string(label.number), " IS NOT A FORMAT"));
      if ((label.uses & UnitLabels::kJumpedTo) && format)
        ERROR(join<60>("STATEMENT NUMBER ", std::to_string(label.number), " IS A FORMAT"));
      return;
    }
    std::string number = std::to_string(label.number);
    ERROR(join<60>("STATEMENT NUMBER ", number, " NOT DEFINED"));
    if (label.uses & UnitLabels::kFormatRead)
      DISK("#", number, ": FORMAT (X(0));");
    else
      DISK("#", number, ": ;");
  });
}

}  // namespace fort2pli
