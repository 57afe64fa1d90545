// Statement labels: statement number n becomes the PL/I label #n.
#include "driver/translator.h"

namespace fort2pli {

void Translator::LABEL() {
  Text<10> digits;
  if (card.CARD_COL1 != ' ') digits += std::string_view(&card.CARD_COL1, 1);
  for (char c : card.CARD_LABEL.view())
    if (c != ' ') digits += std::string_view(&c, 1);
  // Every DO of the unit so far that named this number ends here.
  stmt.END_COUNT = unit.BLOCKS.loops_ending_at(digits);
  stmt.LABEL_PREFIX = join<10>("#", digits, ": ");
}

}  // namespace fort2pli
