// Statement labels: statement number n becomes the PL/I label #n.
#include "driver/translator.h"

namespace fort2pli {

void Translator::LABEL() {
  END_COUNT = 0;
  LABEL_DIGITS.clear();
  if (card.CARD_COL1 != ' ') LABEL_DIGITS += std::string_view(&card.CARD_COL1, 1);
  for (char c : card.CARD_LABEL.view())
    if (c != ' ') LABEL_DIGITS += std::string_view(&c, 1);
  // Every DO of the unit so far that named this number ends here.
  END_COUNT = unit.DO_LABELS.loops_ending_at(LABEL_DIGITS);
  LABEL_PREFIX = join<10>("#", LABEL_DIGITS, ": ");
}

}  // namespace fort2pli
