// I/O lists: items and implied DO groups become a PL/I data list with repetitive
// specifications.
#include "driver/literals.h"
#include "driver/translator.h"

namespace fort2pli {

// Whether the parentheses TOKEN opens hold a list: (list, v = e1, e2) is an implied DO, and a
// list without its DO is read as one too; (N+1)/2 is an expression.
bool Translator::implied_do_follows() const { return parentheses_hold(STMT_TEXT, "=,"); }

// item, item, ...: the whole list, in parentheses, into stmt.WORK_TEXT
void Translator::LIST() {
  stmt.WORK_TEXT.clear();
  while (!TOKEN.empty()) {
    ELEMENT();
    stmt.WORK_TEXT += stmt.VAR_TEXT;
    SCAN(false);  // the separator
  }
  if (!stmt.WORK_TEXT.empty()) stmt.WORK_TEXT = join<500>("(", stmt.WORK_TEXT, ")");
}

// v, a(i), or (list, v = e1, e2 [, e3])
void Translator::ELEMENT() {
  if (same(TOKEN, "(") && (!f77 || implied_do_follows())) {
    IMPDO();
    SCAN(false);
  } else if (f77 && !simple_name()) {
    stmt.VAR_TEXT.clear();  // FORTRAN 77 writes expressions and strings, PL/I too
    EXPRESSION(stmt.VAR_TEXT);
  } else {
    VARIABLE(false);
  }
  if (!TOKEN.empty()) stmt.VAR_TEXT += ",";  // whatever follows an item is taken for its separator
}

// (list, v = e1, e2 [, e3])
void Translator::IMPDO() {
  stmt.WORK_TEXT += "(";
  SCAN(false);
  for (;;) {
    ELEMENT();
    if (same(TOKEN, "=")) break;
    stmt.WORK_TEXT += stmt.VAR_TEXT;
    if (TOKEN.empty()) {
      // The statement ended before any "=": the group ends here.
      if (stmt.WORK_TEXT.size() > 0 && stmt.WORK_TEXT.back() == ',') stmt.WORK_TEXT.pop_back();
      stmt.WORK_TEXT += ")";
      stmt.VAR_TEXT.clear();
      return;
    }
    SCAN(false);
  }
  // The item just translated is the DO variable, its comma still attached.
  Text<6> variable = stmt.VAR_TEXT.view().substr(0, stmt.VAR_TEXT.size() - 1);
  SCAN(false);
  if (f77) return implied_do_parameters(stmt.VAR_TEXT.view().substr(0, stmt.VAR_TEXT.size() - 1));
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
void Translator::implied_do_parameters(std::string_view variable) {
  Text<72> name = variable;
  LoopParameters p = loop_parameters();
  stmt.WORK_TEXT.pop_back();  // the comma after the last member, or whatever stands there
  stmt.WORK_TEXT.append(" DO ", name, "=", p.first, " TO ", p.last, " BY ", p.step, ")");
  stmt.VAR_TEXT.clear();
}

}  // namespace fort2pli
