// I/O lists: items and implied DO groups become a PL/I data list with repetitive
// specifications.
#include "driver/translator.h"

namespace fort2pli {

// item, item, ...: the whole list, in parentheses, into WORK_TEXT
void Translator::LIST() {
  WORK_TEXT.clear();
  while (!TOKEN.empty()) {
    ELEMENT();
    WORK_TEXT += VAR_TEXT;
    SCAN(false);  // the separator
  }
  if (!WORK_TEXT.empty()) WORK_TEXT = join<500>("(", WORK_TEXT, ")");
}

// v, a(i), or (list, v = e1, e2 [, e3])
void Translator::ELEMENT() {
  if (same(TOKEN, "(")) {
    IMPDO();
    SCAN(false);
  } else {
    VARIABLE(false);
  }
  if (!TOKEN.empty()) VAR_TEXT += ",";  // whatever follows an item is taken for its separator
}

// (list, v = e1, e2 [, e3])
void Translator::IMPDO() {
  WORK_TEXT += "(";
  SCAN(false);
  for (;;) {
    ELEMENT();
    if (same(TOKEN, "=")) break;
    WORK_TEXT += VAR_TEXT;
    if (TOKEN.empty()) {
      // The statement ended before any "=": the group ends here.
      if (WORK_TEXT.size() > 0 && WORK_TEXT.back() == ',') WORK_TEXT.pop_back();
      WORK_TEXT += ")";
      VAR_TEXT.clear();
      return;
    }
    SCAN(false);
  }
  // The item just translated is the DO variable, its comma still attached.
  Text<6> variable = VAR_TEXT.view().substr(0, VAR_TEXT.size() - 1);
  SCAN(false);
  Text<72> start = TOKEN;
  WORK_TEXT.pop_back();  // the comma after the last member, or whatever stands there
  WORK_TEXT.append(" DO ", variable, "=", start, " TO ");
  SCAN(false);
  SCAN(false);
  WORK_TEXT += TOKEN;
  SCAN(false);
  Text<6> step = "1";
  if (!same(TOKEN, ")")) {
    SCAN(false);
    step = TOKEN;
    SCAN(false);
  }
  WORK_TEXT.append(" BY ", step, ")");
  VAR_TEXT.clear();
}

}  // namespace fort2pli
