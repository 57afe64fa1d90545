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
  if (f77 && !TOKEN.empty() && is_digit(TOKEN[0]) && names_format(TOKEN)) {
    ERROR("GO TO A FORMAT STATEMENT");
    keep_label_and_unit();
  } else if (!TOKEN.empty() && is_digit(TOKEN[0])) {
    if (f77) TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo));
    DISK(stmt.LABEL_PREFIX, "GO TO #", TOKEN, ";");
  } else if (f77 && same(TOKEN, "(")) {
    return COMPUTED_GO_F77();
  } else if (f77 && !is_assigned_goto_variable()) {
    keep_label_and_unit();
  } else if (same(TOKEN, "(")) {
    long labels = 0;
    stmt.PLI_TEXT = "(";
    while (!same(TOKEN, ")") && !TOKEN.empty()) {
      SCAN(false);
      ++labels;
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

// GO TO (n1, n2, ...), i with FORTRAN 77: a list that is not one of statement numbers, or one
// without its index, is reported and the statement left out. A label array takes the first
// name LABn that the unit does not have already.
void Translator::COMPUTED_GO_F77() {
  long labels = 0;
  bool numbers = true;
  stmt.PLI_TEXT = "(";
  while (!same(TOKEN, ")") && !TOKEN.empty()) {
    SCAN(false);
    ++labels;
    numbers = numbers && !TOKEN.empty() && is_digit(TOKEN[0]);
    TOKEN.take(LABEL_REFERENCE(TOKEN, UnitLabels::kJumpedTo));
    stmt.PLI_TEXT.append("#", TOKEN);
    SCAN(false);
    stmt.PLI_TEXT += TOKEN;
  }
  if (!numbers || TOKEN.empty()) {
    ERROR(numbers ? "MISSING RIGHT PAREN IN COMP GO TO" : "STATEMENT NUMBER EXPECTED IN COMP GO TO");
    keep_label_and_unit();
    return SCAN(true);
  }
  SCAN(false);
  if (same(TOKEN, ","))
    SCAN(false);
  else
    ERROR("MISSING COMMA IN COMP GO TO");  // the token is taken for the index
  if (TOKEN.empty()) {
    ERROR("MISSING INDEX IN COMP GO TO");
    keep_label_and_unit();
    return SCAN(true);
  }
  FORTIDEN();
  std::string array = label_array_name(++unit.LAB_COUNT);
  while (unit.SYMBOLS.is_declared(array)) array = label_array_name(++unit.LAB_COUNT);
  SymbolTable::Entry s = unit.SYMBOLS.append(array);
  s.set_dims(join<20>("(", std::to_string(labels), ")"));
  s.set_type(" LABEL ");
  s.set_attrs(" INITIAL ", stmt.PLI_TEXT);
  DISK(stmt.LABEL_PREFIX, "GO TO ", array, "(", TOKEN, ");");
  SCAN(true);
}

// GO TO v with FORTRAN 77: whether v is a name that can hold one label. Else reported.
bool Translator::is_assigned_goto_variable() {
  if (TOKEN.empty() || !is_upper(TOKEN[0])) {
    ERROR("MISSING STATEMENT NUMBER IN GO TO");
    return false;
  }
  bool declared = false;
  if (unit.SYMBOLS.has_dims(TOKEN, declared)) {
    ERROR("ARRAY NAME IN ASSIGNED GO TO");
    return false;
  }
  return true;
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
