// GET and PUT with their options, data lists and repetitive specifications, and the format
// lists of EDIT and of FORMAT statements.
#include <algorithm>

#include "pli_parser.h"

namespace fort2pli::pli {
namespace {

constexpr int kMaxIterationNesting = 20;

bool is_data_specification(const std::string& word) {
  return word == "LIST" || word == "EDIT" || word == "DATA";
}

bool seen(const std::vector<std::string>& options, const char* option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

}  // namespace

// GET option-list; with FILE (f) | STRING (s), a data specification, COPY, SKIP [(e)].
void Parser::get_statement() {
  next();
  std::vector<std::string> options = stream_options(true);
  const bool data = std::any_of(options.begin(), options.end(), is_data_specification);
  if (!data && !seen(options, "SKIP")) fail("GET needs a data specification unless it has SKIP");
  if (seen(options, "STRING") && options.size() != 2)
    fail("GET STRING takes a data specification and nothing else");
  expect(";");
}

// PUT option-list; with FILE (f) | STRING (s), a data specification, PAGE [LINE (e)] |
// SKIP [(e)] | LINE (e).
void Parser::put_statement() {
  next();
  std::vector<std::string> options = stream_options(false);
  const bool layout = seen(options, "PAGE") || seen(options, "SKIP") || seen(options, "LINE");
  if (options.empty()) fail("PUT needs at least one option");
  if (!layout && !std::any_of(options.begin(), options.end(), is_data_specification))
    fail("PUT needs a data specification unless it has PAGE, SKIP or LINE");
  if (seen(options, "SKIP") && (seen(options, "PAGE") || seen(options, "LINE")))
    fail("SKIP cannot stand with PAGE or LINE");
  if (seen(options, "STRING") && (layout || seen(options, "FILE")))
    fail("PUT STRING takes a data specification and nothing else");
  expect(";");
}

// The options of GET (`input`) or PUT up to the semicolon, in any order, each at most once
// and one data specification at most; their keywords in the order given.
std::vector<std::string> Parser::stream_options(bool input) {
  const std::string statement = input ? "GET" : "PUT";
  std::vector<std::string> options;
  while (!at(";")) {
    const std::string word = keyword(peek());
    if (seen(options, word.c_str())) fail("the option " + word + " is given twice");
    if (is_data_specification(word) &&
        std::any_of(options.begin(), options.end(), is_data_specification))
      fail(statement + " holds one data specification");
    options.push_back(word);
    if (data_specification(word, input)) continue;
    next();
    if (word == "FILE") {
      expect("(");
      use(UseKind::kFile, name());
      expect(")");
    } else if (word == "STRING" || (!input && word == "LINE")) {
      argument_list(false);
    } else if (word == "SKIP") {
      if (at("(")) argument_list(false);
    } else if (word != (input ? "COPY" : "PAGE")) {
      fail("'" + word + "' is not an option of " + statement);
    }
  }
  return options;
}

// LIST (data-list) | DATA [(data-list)] | EDIT (data-list) (format-list) [...]; false when the
// word is none of these.
bool Parser::data_specification(const std::string& word, bool input) {
  if (!is_data_specification(word)) return false;
  next();
  if (word == "DATA") {
    if (at("(")) data_names(input);
    return true;
  }
  if (!at("(")) fail(word + " needs a data list in parentheses");
  data_list(input);
  if (word == "LIST") return true;
  for (;;) {
    if (!at("(")) fail("EDIT needs a format list after its data list");
    next();
    format_list(input ? Direction::kInput : Direction::kOutput, 0);
    expect(")");
    if (!at("(")) return true;
    data_list(input);
  }
}

// (element [, element]...)
void Parser::data_list(bool input) {
  expect("(");
  do data_element(input);
  while (accept(","));
  expect(")");
}

// The names of a DATA list; for input they cannot be subscripted.
void Parser::data_names(bool input) {
  expect("(");
  do {
    if (input) {
      use(UseKind::kTarget, name());
      if (at("(")) fail("the names of GET DATA cannot be subscripted");
    } else {
      data_element(false);
    }
  } while (accept(","));
  expect(")");
}

// A variable (input), an expression (output), or (elements DO variable = specification...).
void Parser::data_element(bool input) {
  if (repetitive_ahead()) {
    next();
    do data_element(input);
    while (accept(","));
    expect("DO");
    target();
    expect("=");
    do do_specification();
    while (accept(","));
    expect(")");
  } else if (input) {
    if (peek().kind != Tok::kName)
      fail("a GET data list holds variables, not " + describe(peek()));
    target();
  } else {
    expression();
  }
}

// A parenthesis ahead whose contents have DO at their own level.
bool Parser::repetitive_ahead() const {
  if (!at("(")) return false;
  int depth = 0;
  for (std::size_t i = 0;; ++i) {
    const Token& t = peek(i);
    if (t.kind == Tok::kEnd || at(";", i)) return false;
    if (at("(", i)) ++depth;
    if (at(")", i) && --depth == 0) return false;
    if (depth == 1 && at("DO", i)) return true;
  }
}

// label: [label:]... FORMAT (format-list);
void Parser::format_statement(std::size_t start, const Labels& labels) {
  if (labels.empty()) report(start, "a FORMAT statement needs a label");
  for (const std::string& l : labels) scopes_.label(l, site(start), true);
  next();
  expect("(");
  format_list(Direction::kEither, 0);
  expect(")");
  expect(";");
}

void Parser::format_list(Direction direction, int depth) {
  if (depth > kMaxIterationNesting) fail("more than 20 nested iteration factors");
  do format_element(direction, depth);
  while (accept(","));
}

// item | n item | n (format-list), n an unsigned integer constant (with a blank before an
// item) or a parenthesised expression.
void Parser::format_element(Direction direction, int depth) {
  if (peek().kind == Tok::kNumber) {
    if (!at_unsigned_integer()) fail("an iteration factor is an unsigned integer constant");
    const std::string factor(next().text);
    if (accept("(")) {
      format_list(direction, depth + 1);
      expect(")");
      return;
    }
    if (!peek().spaced)
      fail("FORMAT iteration factor " + factor + " needs a blank before its format item");
  } else if (accept("(")) {
    expression();
    expect(")");
    if (accept("(")) {
      format_list(direction, depth + 1);
      expect(")");
      return;
    }
  }
  format_item(direction);
}

void Parser::format_item(Direction direction) {
  if (peek().kind != Tok::kName) fail("a format item expected before " + describe(peek()));
  const std::string item = keyword(peek());
  next();
  if ((item == "PAGE" || item == "LINE") && direction == Direction::kInput)
    fail(item + " is a format item for output only");
  if (item == "F") return format_specifications(item, 1, 3);
  if (item == "E") return format_specifications(item, 2, 3);
  if (item == "X" || item == "COLUMN" || item == "LINE") return format_specifications(item, 1, 1);
  if (item == "A" || item == "B" || item == "SKIP") {
    if (at("(")) return format_specifications(item, 1, 1);
    // The field width of A and B is always required on input (Section E, pp.263-264).
    if (item != "SKIP" && direction == Direction::kInput) fail(item + " needs its field width on input");
    return;
  }
  if (item == "PAGE") return;
  if (item == "P") {
    if (peek().kind != Tok::kString || peek().spaced) fail("P needs its picture 'pic'");
    next();
    return;
  }
  if (item == "C") {
    expect("(");
    do {
      if (!at("F") && !at("E") && !at("P")) fail("C holds F, E or P items");
      format_item(direction);
    } while (accept(","));
    expect(")");
    return;
  }
  if (item != "R") fail("'" + item + "' is not a format item");
  if (one_statement_on_unit_) fail("an ON-unit of one statement cannot use a remote format");
  expect("(");
  use(UseKind::kRemote, name());
  expect(")");
}

// (w [, d [, p]]) and the like: expressions, between `min` and `max` of them.
void Parser::format_specifications(const std::string& item, std::size_t min, std::size_t max) {
  std::size_t n = argument_list(false).size();
  if (n < min || n > max)
    fail(item + " takes " + (min == max ? std::to_string(min) : std::to_string(min) + " to " +
                                                                     std::to_string(max)) +
         " specifications, not " + std::to_string(n));
}

}  // namespace fort2pli::pli
