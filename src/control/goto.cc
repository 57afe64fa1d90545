// GO TO in its three forms, and ASSIGN.
#include <string>

#include "driver/translator.h"

namespace fort2pli {

// The label array of the n-th computed GO TO of a unit: LAB1 to LAB9 and LAB0 for the first
// ten, then LAB followed by the whole count, so that no name repeats.
static std::string label_array_name(long n) {
  return "LAB" + std::to_string(n <= 10 ? n % 10 : n);
}

// GO TO n, GO TO (n1, n2, ...), v and GO TO v
void Translator::GO() {
  SCAN(false);
  if (!same(TOKEN, "TO")) ERROR("MISSING <TO> IN GO TO STATEMENT");
  SCAN(false);
  if (!TOKEN.empty() && is_digit(TOKEN[0])) {
    if (f77) TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo));
    DISK(stmt.LABEL_PREFIX, "GO TO #", TOKEN, ";");
  } else if (same(TOKEN, "(")) {
    long labels = 0;
    stmt.PLI_TEXT = "(";
    while (!same(TOKEN, ")") && !TOKEN.empty()) {
      SCAN(false);
      ++labels;
      if (f77) TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo));
      stmt.PLI_TEXT.append("#", TOKEN);
      SCAN(false);
      stmt.PLI_TEXT += TOKEN;
    }
    SCAN(false);
    if (!same(TOKEN, ",")) ERROR("MISSING COMMA IN COMP GO TO");
    SCAN(false);
    FORTIDEN();
    std::string array = label_array_name(++unit.LAB_COUNT);
    SymbolTable::Entry s = unit.SYMBOLS.append(array);
    s.set_dims(join<20>("(", std::to_string(labels), ")"));
    s.set_type(" LABEL ");
    s.set_attrs(" INITIAL ", stmt.PLI_TEXT);
    DISK(stmt.LABEL_PREFIX, "GO TO ", array, "(", TOKEN, ");");
  } else {
    TYPEARGS(" LABEL ");
    DISK(stmt.LABEL_PREFIX, "GO TO ", TOKEN, ";");
  }
  SCAN(true);
}

// ASSIGN n TO v
void Translator::ASSIGN() {
  SCAN(false);
  Text<6> number = TOKEN;
  if (f77) number = LABEL_REFERENCE(TOKEN, UnitLabels::kAssigned);
  SCAN(false);
  if (!same(TOKEN, "TO")) ERROR("MISSING <TO> IN ASSIGN");
  SCAN(false);
  FORTIDEN();
  if (f77) unit.SYMBOLS.find_or_append(TOKEN).set_type(" LABEL ");  // a label value's variable
  DISK(stmt.LABEL_PREFIX, TOKEN, "=#", number, ";");
  SCAN(true);
}

}  // namespace fort2pli
