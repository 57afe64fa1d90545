// The statement forms: labels, assignment, groups and blocks with their END, IF and ON with
// their units, and the simple statements of control.
#include <algorithm>

#include "pli_parser.h"

namespace fort2pli::pli {
namespace {

// Parses PL/I statements by recursive descent and goes on after an error, so one run can report
// several. Control passes from file() through statement() and statement_form(), which reads the
// labels and tells assignments from keyword statements, to keyword_statement(), which picks the
// parser for the keyword. Groups and blocks come back to statement() through group_body() until an
// END closes them. The token position pos_, the scope records in scopes_ and the pair open_labels_
// and closing_ are shared by all levels. A scope is opened after its header is read and closed
// after its body.
constexpr std::string_view kStatementKeywords[] = {
    "BEGIN", "CALL", "CLOSE", "DECLARE", "DISPLAY", "DO",  "ELSE", "END",    "ENTRY", "EXIT",
    "FORMAT", "GET", "GO",    "GOTO",    "IF",      "ON",  "PROCEDURE", "PUT", "RETURN", "STOP",
};

// Attributes of a returned value that a PROCEDURE or ENTRY statement may give only in RETURNS.
constexpr std::string_view kValueAttributes[] = {
    "BINARY", "BIT", "CHARACTER", "COMPLEX", "DECIMAL", "FIXED", "FLOAT", "PICTURE", "REAL",
};

// Statements that cannot be the unit of an IF, and of an ON statement.
constexpr std::string_view kNotIfUnits[] = {"DECLARE", "END", "ENTRY", "FORMAT", "PROCEDURE"};
// BEGIN is not listed because on_statement() takes an unlabelled one itself, before statement() is
// called for the unit.
constexpr std::string_view kNotOnUnits[] = {"DECLARE", "DO", "END",       "ENTRY", "FORMAT",
                                            "IF",      "ON", "PROCEDURE", "RETURN"};

// on_condition() requires a file name in parentheses after these, while those in kOtherConditions
// stand alone. CONDITION and CHECK take a list of names and are tested there by name, so they are
// in neither table.
constexpr std::string_view kFileConditions[] = {"ENDFILE", "ENDPAGE", "KEY",          "NAME",
                                                "RECORD",  "TRANSMIT", "UNDEFINEDFILE"};
constexpr std::string_view kOtherConditions[] = {
    "AREA",     "CONVERSION", "ERROR",       "FINISH",         "FIXEDOVERFLOW", "OVERFLOW",
    "SIZE",     "STRINGRANGE", "SUBSCRIPTRANGE", "UNDERFLOW",  "ZERODIVIDE"};

constexpr std::size_t kMaxParameters = 64;

bool contains(const Labels& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}  // namespace

void Parser::file() {
  while (peek().kind != Tok::kEnd) {
    // An END here has nothing to close. Testing for it first gives it its own message; statement()
    // would only call it a statement outside any procedure.
    if (end_ahead()) {
      report(pos_, "END without an open group or block");
      skip_statement();
      continue;
    }
    statement(Where::kTop);
  }
}

// Recovery point for syntax errors: one thrown below is reported at the start of this statement,
// the statement is skipped, and the caller goes on with the next.
void Parser::statement(Where where) {
  const std::size_t start = pos_;
  // Statements nest through groups, blocks and units, so the outer values are saved here and put
  // back at the end. Otherwise the rest of an outer statement would see the start and the ON-unit
  // flag of the last inner one.
  const std::size_t outer = statement_start_;
  const bool outer_on_unit = one_statement_on_unit_;
  statement_start_ = start;
  // True only while the direct unit of an ON is parsed; statements in a group or block inside it
  // set it to false again. The format parser reads it to refuse a remote format.
  one_statement_on_unit_ = where == Where::kOnUnit;
  try {
    statement_form(start, where);
  } catch (const SyntaxError& e) {
    report(start, e.message);
    skip_statement();
  }
  statement_start_ = outer;
  one_statement_on_unit_ = outer_on_unit;
}

void Parser::statement_form(std::size_t start, Where where) {
  Labels labels = label_prefix();
  if (where == Where::kTop && !at("PROCEDURE")) fail("a statement outside any procedure");
  if (where == Where::kOnUnit && !labels.empty()) report(start, "an ON-unit cannot be labelled");
  if (accept(";")) return define_labels(labels, start);  // the null statement
  if (peek().kind != Tok::kName) fail("statement form not recognised");
  const std::string word = keyword(peek());
  if (!among(kStatementKeywords, word)) {
    // The token after the name decides: "A = 1;", "A, B = 1;" and "A(2) = 1;" go on, while "A B;"
    // is rejected before its labels are defined.
    if (!at("=", 1) && !at(",", 1) && !at("(", 1)) fail("statement form not recognised");
    define_labels(labels, start);
    return assignment();
  }
  // A true result means the assignment has already been parsed and its uses recorded, so only the
  // labels are left to define.
  if (assignment_ahead()) return define_labels(labels, start);
  // A wrong unit is reported but still parsed below, so that the tokens of a DO or PROCEDURE up to
  // its END are consumed with it.
  restrict_unit(word, start, where);
  keyword_statement(word, start, labels, where);
}

Labels Parser::label_prefix() {
  Labels labels;
  while (peek().kind == Tok::kName && at(":", 1)) {
    labels.push_back(name());
    next();
  }
  return labels;
}

void Parser::define_labels(const Labels& labels, std::size_t start) {
  for (const std::string& l : labels) scopes_.label(l, site(start), false);
}

void Parser::restrict_unit(const std::string& word, std::size_t start, Where where) {
  if (where == Where::kIfUnit && among(kNotIfUnits, word))
    report(start, word + " cannot be the unit of an IF");
  if (where == Where::kOnUnit && among(kNotOnUnits, word))
    report(start, word + " cannot be the unit of an ON statement");
}

void Parser::keyword_statement(const std::string& word, std::size_t start, const Labels& labels,
                               Where where) {
  if (word == "PROCEDURE") return procedure(start, labels);
  if (word == "ENTRY") return entry(start, labels);
  if (word == "FORMAT") return format_statement(start, labels);
  if (word == "DECLARE") return declare_statement();  // its labels are comments
  // The statements above return before this point because their labels are not ordinary statement
  // labels: PROCEDURE and ENTRY turn them into entry names, and FORMAT registers its own with a
  // different flag.
  define_labels(labels, start);
  if (word == "DO") return do_group(start, labels);
  if (word == "BEGIN") return begin_block(start, labels, false);
  if (word == "IF") return if_statement(start);
  if (word == "ON") return on_statement(start);
  if (word == "GO" || word == "GOTO") return goto_statement();
  if (word == "CALL") return call_statement();
  if (word == "RETURN") return return_statement(start);
  if (word == "DISPLAY") return display_statement();
  if (word == "CLOSE") return close_statement();
  if (word == "GET") return get_statement();
  if (word == "PUT") return put_statement();
  // if_statement() consumes the ELSE that follows its unit, so one that arrives here has no IF to
  // belong to.
  if (word == "ELSE") fail("ELSE without an IF before it");
  if (where != Where::kBody && word == "END") {
    end_statement();  // reported as a unit; it closes nothing
    return;
  }
  // Every other word in kStatementKeywords must have a branch above. A keyword added to the table
  // without one would be accepted here as a bare word and a semicolon.
  next();  // STOP, EXIT
  expect(";");
}

// A statement that begins with a keyword is an assignment when it has that form (keywords
// are not reserved: IF(1) = 2; assigns).
bool Parser::assignment_ahead() {
  if (scopes_.outside()) return false;
  if (!at("=", 1) && !at(",", 1) && !at("(", 1)) return false;
  // The test is a trial parse. In "IF (A) = B THEN ..." the part up to B fits an assignment, but
  // THEN stands where the semicolon must be, so the position and the scope records go back to
  // their saved state and the IF is parsed afresh.
  const std::size_t save = pos_, mark = scopes_.mark();
  try {
    assignment();
    return true;
  } catch (const SyntaxError&) {
    pos_ = save;
    scopes_.rollback(mark);
    return false;
  }
}

// target [, target]... = expression;
void Parser::assignment() {
  Labels targets;
  do targets.push_back(target());
  while (accept(","));
  expect("=");
  Shape value = expression();
  expect(";");
  // Only a value whose shape carries a name matters here. With the name L, "A, B = L;" makes two
  // records, A with L and B with L.
  if (value.name.empty()) return;
  for (const std::string& t : targets) {
    Use u{UseKind::kLabelValue, t, -1, {}, value.name, site(statement_start_), {}};
    scopes_.use(std::move(u));
  }
}

// A variable that receives a value: a name, subscripted or a pseudo-variable.
std::string Parser::target() {
  std::string n = name();
  // -1 marks a name without a parenthesised list, which a count of arguments could not express.
  int args = -1;
  std::vector<Shape> shapes;
  if (at("(")) {
    shapes = argument_list(false);
    args = static_cast<int>(shapes.size());
  }
  use(UseKind::kTarget, n, std::move(shapes), args);
  return n;
}

// The statements of a group or block up to the END that closes it (and maybe groups around).
void Parser::group_body(std::size_t start, const Labels& labels, const char* what) {
  // The labels stay on the stack while the body is parsed, so that an END deeper down can find
  // this group by name.
  open_labels_.push_back(labels);
  for (;;) {
    if (peek().kind == Tok::kEnd) {
      report(start, std::string(what) + " has no END");
      break;
    }
    if (end_ahead()) {
      const std::size_t end_start = pos_;
      std::string label = end_statement();
      // An END without a label, or with one of this group's own, closes just this group. In A:
      // PROCEDURE; B: DO; C: DO; END A; the body of C finds A further out and sets closing_. C and
      // B then stop without an END of their own, and A stops and clears it.
      if (!label.empty() && !contains(labels, label)) {
        auto open = [&](const Labels& l) { return contains(l, label); };
        if (std::any_of(open_labels_.begin(), open_labels_.end() - 1, open))
          closing_ = label;
        else
          report(end_start, "END " + label + ": no open group or block has that label");
      }
      break;
    }
    statement(Where::kBody);
    if (!closing_.empty()) break;
  }
  // Only the group that owns the label clears closing_. Clearing it earlier would leave the groups
  // between waiting for an END that has been used up.
  if (contains(labels, closing_)) closing_.clear();
  open_labels_.pop_back();
}

// [label:]... END [label]; ahead.
bool Parser::end_ahead() const {
  // Looks ahead without consuming. For "L: END A;" the label moves i to 2, END is there, and a
  // name and a semicolon follow. "END = 1;" does not match, so it can still be parsed as an
  // assignment.
  std::size_t i = 0;
  while (peek(i).kind == Tok::kName && at(":", i + 1)) i += 2;
  if (!at("END", i)) return false;
  return at(";", i + 1) || (peek(i + 1).kind == Tok::kName && at(";", i + 2));
}

// The END statement's closing label, or nothing.
std::string Parser::end_statement() {
  const std::size_t start = pos_;
  // Labels before END are defined while the scope being closed is still open, since callers close
  // it after group_body() returns.
  define_labels(label_prefix(), start);
  next();
  std::string label = at(";") ? "" : name();
  expect(";");
  return label;
}

void Parser::procedure(std::size_t start, const Labels& labels) {
  // Must be read before open_procedure() below, after which the parser is inside this procedure.
  const bool external = scopes_.outside();
  if (labels.empty()) report(start, "a PROCEDURE statement needs an entry name as its label");
  Labels params;
  bool main = false, options = false;
  // The header is parsed apart from the body. params is assigned only when parameters() returns,
  // so a list that fails leaves it empty.
  guarded(start, [&] {
    next();
    if (at("(")) params = parameters();
    Labels seen;
    while (!at(";")) {
      const std::string word = keyword(peek());
      if (contains(seen, word)) fail(word + " is given twice");
      seen.push_back(word);
      if (accept("OPTIONS")) {
        options = true;
        expect("(");
        do {
          if (accept("MAIN"))
            main = true;
          else if (!accept("REENTRANT"))
            fail("OPTIONS holds MAIN or REENTRANT, not " + describe(peek()));
        } while (accept(","));
        expect(")");
      } else if (accept("RECURSIVE") || accept("ORDER") || accept("REORDER")) {
      } else {
        returns_only("PROCEDURE");
      }
    }
    next();
  });
  if (options && !external) report(start, "OPTIONS is only for an external procedure");
  scopes_.open_procedure(main);
  for (const std::string& l : labels) scopes_.entry_name(l, site(start));
  for (const std::string& p : params) scopes_.parameter(p, site(start));
  group_body(start, labels, "PROCEDURE");
  scopes_.close_block();
}

// RETURNS (attribute...) of a PROCEDURE or ENTRY statement, the one place for the attributes
// of the returned value.
void Parser::returns_only(const char* statement) {
  const std::string word = keyword(peek());
  // Catches a bare attribute, as in "PROCEDURE FIXED;", to name the missing RETURNS instead of
  // calling FIXED an unknown option.
  if (among(kValueAttributes, word))
    fail("RETURNS is mandatory before the attributes of the returned value (" + word + ")");
  if (!accept("RETURNS"))
    fail(describe(peek()) + " is not an option of the " + statement + " statement");
  Attributes a;
  expect("(");
  attributes(a, AttrContext::kReturns);
  expect(")");
  // Each attribute may be valid alone while the set is not, so the combination is checked after
  // the list is complete. An empty message means no conflict.
  if (std::string m = conflict(a); !m.empty()) fail(m);
}

void Parser::entry(std::size_t start, const Labels& labels) {
  if (labels.empty()) report(start, "an ENTRY statement needs an entry name as its label");
  if (scopes_.in_repetitive_group()) report(start, "ENTRY cannot be inside a repetitive DO group");
  if (scopes_.in_begin_block()) report(start, "ENTRY cannot be inside a begin block");
  Labels params;
  guarded(start, [&] {
    next();
    if (at("(")) params = parameters();
    bool returns = false;
    // At most one pass succeeds: a second RETURNS is refused here, and returns_only() rejects any
    // other word.
    while (!at(";")) {
      if (returns && at("RETURNS")) fail("RETURNS is given twice");
      returns = true;
      returns_only("ENTRY");
    }
    next();
  });
  for (const std::string& l : labels) scopes_.entry_name(l, site(start));
  for (const std::string& p : params) scopes_.parameter(p, site(start));
}

// (name [, name]...)
Labels Parser::parameters() {
  Labels params;
  expect("(");
  do {
    if (peek().kind != Tok::kName) fail("a parameter is a name, not " + describe(peek()));
    std::string p = name();
    if (contains(params, p)) fail("the parameter " + p + " is named twice");
    params.push_back(p);
  } while (accept(","));
  expect(")");
  // Checked after the closing parenthesis: 64 names pass and 65 fail.
  if (params.size() > kMaxParameters) fail("more than 64 parameters");
  return params;
}

void Parser::do_group(std::size_t start, const Labels& labels) {
  // Holds true unless do_header() returns false for a plain "DO;". The value reaches open_group(),
  // and entry() later asks whether it is inside a repetitive group.
  bool repetitive = true;
  guarded(start, [&] { repetitive = do_header(); });
  scopes_.open_group(repetitive);
  group_body(start, labels, "DO group");
  scopes_.close_group();
}

// DO; | DO WHILE (e); | DO variable = specification [, specification]...;
bool Parser::do_header() {
  next();
  if (accept(";")) return false;
  // WHILE counts as the clause only before a parenthesis, so "DO WHILE = 1 TO 3;" still takes
  // WHILE as the control variable.
  if (at("WHILE") && at("(", 1)) {
    next();
    expect("(");
    expression();
    expect(")");
  } else {
    target();
    expect("=");
    do do_specification();
    while (accept(","));
  }
  expect(";");
  return true;
}

// e1 [TO e2 [BY e3] | BY e3 [TO e2]] [WHILE (e4)]
void Parser::do_specification() {
  expression();
  // Each flag lets its keyword through once, in either order: "1 BY 2 TO 9" reads both. In "1 TO 5
  // TO 9" the second TO is left in place, and the caller fails on it when it expects its own next
  // token.
  for (bool to = false, by = false;;) {
    if (!to && accept("TO")) {
      to = true;
    } else if (!by && accept("BY")) {
      by = true;
    } else {
      break;
    }
    expression();
  }
  if (accept("WHILE")) {
    expect("(");
    expression();
    expect(")");
  }
}

void Parser::begin_block(std::size_t start, const Labels& labels, bool on_unit) {
  guarded(start, [&] {
    next();
    if (!accept("ORDER")) accept("REORDER");
    expect(";");
  });
  scopes_.open_begin(on_unit);
  group_body(start, labels, "BEGIN block");
  scopes_.close_block();
}

// IF expression THEN unit [ELSE unit]; an ELSE goes with the innermost IF without one.
void Parser::if_statement(std::size_t start) {
  // Errors in the clause are caught here and not in statement(), which would skip the unit as
  // well. In "IF A B THEN DO;" the DO would be lost, and its END would then close the group around
  // the IF.
  try {
    next();
    expression();
    expect("THEN");
  } catch (const SyntaxError& e) {
    report(start, e.message);
    if (!skip_to_then()) return;
  }
  statement(Where::kIfUnit);
  if (accept("ELSE")) statement(Where::kIfUnit);
}

// After an IF clause in error: on past its THEN, or past the end of the statement (false).
bool Parser::skip_to_then() {
  while (peek().kind != Tok::kEnd) {
    if (accept("THEN")) return true;
    // Testing the token text is enough, because a semicolon inside a string constant is part of a
    // token that includes its quotes.
    if (next().text == ";") return false;
  }
  return false;
}

// ON condition [SNAP] {SYSTEM; | on-unit}
void Parser::on_statement(std::size_t start) {
  next();
  on_condition();
  accept("SNAP");
  // The semicolon is required because SYSTEM may also be a variable, as in the ON-unit "SYSTEM =
  // 1;".
  if (at("SYSTEM") && at(";", 1)) {
    next();
    next();
    return;
  }
  // Opened directly to mark the block as an ON-unit, and without statement(Where::kOnUnit), so the
  // limits on a unit of one statement do not apply to its contents.
  if (at("BEGIN")) return begin_block(start, {}, true);
  statement(Where::kOnUnit);
}

void Parser::on_condition() {
  const std::string condition = keyword(peek());
  if (among(kFileConditions, condition)) {
    next();
    expect("(");
    use(UseKind::kFile, name());
    expect(")");
  } else if (condition == "CONDITION" || condition == "CHECK") {
    next();
    expect("(");
    do name();
    while (accept(","));
    expect(")");
  } else if (among(kOtherConditions, condition)) {
    next();
  } else {
    fail(describe(peek()) + " is not an ON condition");
  }
}

// GO TO label-constant | element-label-variable;
void Parser::goto_statement() {
  if (!accept("GOTO")) {
    next();
    expect("TO");
  }
  std::string target = name();
  std::vector<Shape> subscripts;
  int args = -1;
  if (at("(")) {
    subscripts = argument_list(false);
    args = static_cast<int>(subscripts.size());
  }
  expect(";");
  // Recorded only after the semicolon, so a malformed GO TO leaves no use of its target behind.
  use(UseKind::kGoTo, target, std::move(subscripts), args);
}

// CALL entry-name [(argument [, argument]...)];
void Parser::call_statement() {
  next();
  std::string entry = name();
  if (at("(")) argument_list(true);
  expect(";");
  use(UseKind::kCall, entry);
}

// RETURN [(expression)]; the value only where the procedure can be a function.
void Parser::return_statement(std::size_t start) {
  next();
  // Reported without giving up the statement, so that a value after it is still parsed and
  // checked.
  if (scopes_.in_on_unit()) report(start, "RETURN cannot be in the begin block of an ON-unit");
  if (accept("(")) {
    expression();
    expect(")");
    if (scopes_.main_procedure())
      report(start, "RETURN (value) in the main procedure: it is not a function");
  }
  expect(";");
}

// DISPLAY (expression) [REPLY (variable)];
void Parser::display_statement() {
  next();
  expect("(");
  expression();
  expect(")");
  if (accept("REPLY")) {
    expect("(");
    target();
    expect(")");
  }
  expect(";");
}

// CLOSE FILE (name) [, FILE (name)]...;
void Parser::close_statement() {
  next();
  do {
    expect("FILE");
    expect("(");
    use(UseKind::kFile, name());
    expect(")");
  } while (accept(","));
  expect(";");
}

}  // namespace fort2pli::pli
