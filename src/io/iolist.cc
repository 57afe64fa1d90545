// I/O lists: items and implied DO groups become a PL/I data list with repetitive
// specifications.
#include "driver/translator.h"

namespace fort2pli {

// item, item, ...: the whole list, in parentheses, into stmt.WORK_TEXT
void Translator::LIST() {
  stmt.WORK_TEXT.clear();
  if (f77) f77_unit.list_elements.clear();
  while (!TOKEN.empty()) {
    std::size_t at = stmt.WORK_TEXT.size();
    ELEMENT();
    stmt.WORK_TEXT += stmt.VAR_TEXT;
    if (f77) note_list_element(at);
    SCAN(false);  // the separator
  }
  if (!stmt.WORK_TEXT.empty()) stmt.WORK_TEXT = join<500>("(", stmt.WORK_TEXT, ")");
}

// FORTRAN 77: the item of the list that begins at `at` of WORK_TEXT, without its comma, and
// the values it transmits; placed as it stands once the list is in its parentheses. A list cut
// at the length of the text has items of unknown length.
void Translator::note_list_element(std::size_t at) {
  std::size_t end = stmt.WORK_TEXT.size();
  if (end > at && stmt.WORK_TEXT[end - 1] == ',') --end;
  long values = stmt.WORK_TEXT.size() == stmt.WORK_TEXT.capacity ? -1 : stmt.element_values;
  f77_unit.list_elements.push_back(
      {static_cast<std::uint32_t>(at + 1), static_cast<std::uint32_t>(end - at), values});
}

// FORTRAN 77: a name without subscripts that has bounds is the whole array; a dummy array's
// bounds may not be what the caller's array has.
long Translator::list_values(std::string_view reference) const {
  if (reference.find('(') != std::string_view::npos) return 1;
  Symbol symbol;
  if (!unit.SYMBOLS.find(reference, symbol) || symbol.dims.empty()) return 1;
  return is_dummy(reference) ? -1 : array_elements(symbol.dims);
}

// v, a(i), or (list, v = e1, e2 [, e3])
void Translator::ELEMENT() {
  if (same(TOKEN, "(")) {
    IMPDO();
    SCAN(false);
  } else {
    VARIABLE(false);
    if (f77) stmt.element_values = list_values(stmt.VAR_TEXT);
  }
  if (!TOKEN.empty()) stmt.VAR_TEXT += ",";  // whatever follows an item is taken for its separator
}

// (list, v = e1, e2 [, e3])
void Translator::IMPDO() {
  stmt.WORK_TEXT += "(";
  SCAN(false);
  long values = 0;  // FORTRAN 77: of one pass; -1 when a member's are not known
  for (;;) {
    ELEMENT();
    if (same(TOKEN, "=")) break;
    stmt.WORK_TEXT += stmt.VAR_TEXT;
    values = values < 0 || stmt.element_values < 0 ? -1 : values + stmt.element_values;
    if (TOKEN.empty()) {
      // The statement ended before any "=": the group ends here.
      if (stmt.WORK_TEXT.size() > 0 && stmt.WORK_TEXT.back() == ',') stmt.WORK_TEXT.pop_back();
      stmt.WORK_TEXT += ")";
      stmt.VAR_TEXT.clear();
      stmt.element_values = -1;
      return;
    }
    SCAN(false);
  }
  // The item just translated is the DO variable, its comma still attached.
  Text<6> variable = stmt.VAR_TEXT.view().substr(0, stmt.VAR_TEXT.size() - 1);
  SCAN(false);
  if (f77)
    return implied_do_parameters(stmt.VAR_TEXT.view().substr(0, stmt.VAR_TEXT.size() - 1), values);
  Text<72> start = TOKEN;
  stmt.WORK_TEXT.pop_back();  // the comma after the last member, or whatever stands there
  stmt.WORK_TEXT.append(" DO ", variable, "=", start, " TO ");
  SCAN(false);
  SCAN(false);
  stmt.WORK_TEXT += TOKEN;
  SCAN(false);
  Text<6> step = "1";
  if (!same(TOKEN, ")")) {
    SCAN(false);
    step = TOKEN;
    SCAN(false);
  }
  stmt.WORK_TEXT.append(" BY ", step, ")");
  stmt.VAR_TEXT.clear();
}

// FORTRAN 77: the parameters of an implied DO are expressions, as a DO's are.
void Translator::implied_do_parameters(std::string_view variable, long values) {
  Text<72> name = variable;
  LoopParameters p = loop_parameters();
  long trips = implied_do_trips(p.first, p.last, p.step);
  constexpr long kMost = 1L << 40;  // more values than any run transmits
  bool known = values >= 0 && trips >= 0 && (values == 0 || trips <= kMost / values);
  stmt.element_values = known ? values * trips : -1;
  stmt.WORK_TEXT.pop_back();  // the comma after the last member, or whatever stands there
  stmt.WORK_TEXT.append(" DO ", name, "=", p.first, " TO ", p.last, " BY ", p.step, ")");
  stmt.VAR_TEXT.clear();
}

}  // namespace fort2pli
