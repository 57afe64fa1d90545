// DECLARE name [(bounds)] attribute... [, ...]; and the attribute lists that RETURNS and
// ENTRY descriptors hold. What needs to know whether the name is a parameter is left to Scopes.
#include <algorithm>

#include "pli_parser.h"

namespace fort2pli::pli {
namespace {

// Parses DECLARE statements by recursive descent over the parser's token cursor. Each declaration
// gathers its attribute words, precision, length and INITIAL values in an Attributes, has conflict
// check them together, and hands the result to Scopes. The same attribute reader serves RETURNS
// and ENTRY descriptors, with an AttrContext that tells which words are allowed there. A fault of
// syntax throws through fail and ends the statement; a contradiction found in a declaration read
// to its end is only reported, so the name is still declared.
constexpr std::string_view kArithmetic[] = {"BINARY", "COMPLEX", "DECIMAL", "FIXED", "FLOAT", "REAL"};
constexpr std::string_view kFileAttributes[] = {"FILE", "INPUT", "OUTPUT", "PRINT", "RECORD", "STREAM"};
constexpr std::string_view kStorage[] = {"AUTOMATIC", "EXTERNAL", "INTERNAL", "STATIC"};
constexpr std::string_view kOthers[] = {"BIT",  "CHARACTER", "ENTRY",   "INITIAL",
                                        "LABEL", "RETURNS",  "VARYING"};

// Held only against a length written as a constant; one given by an expression is not checked.
constexpr long kMaxStringLength = 32767;

// Expects the full keyword, as keyword() returns it: BIN is not found here, BINARY is.
bool is_attribute(const std::string& w) {
  return among(kArithmetic, w) || among(kFileAttributes, w) || among(kStorage, w) ||
         among(kOthers, w);
}

// One of these classes of data at most for a name.
const char* data_class(const std::string& w) {
  // Words of one class may stand together: FIXED BINARY is arithmetic twice, but FIXED BIT is two
  // classes and so a conflict.
  if (among(kArithmetic, w)) return "arithmetic";
  if (among(kFileAttributes, w)) return "FILE";
  if (w == "RETURNS" || w == "ENTRY") return "ENTRY";
  for (const char* c : {"BIT", "CHARACTER", "LABEL"})
    if (w == c) return c;
  // Words such as STATIC, INITIAL or VARYING say nothing of the class.
  return nullptr;
}

// Rests on the order of Form's enumerators: the later one counts as worse.
Form worse(Form a, Form b) { return std::max(a, b); }

}  // namespace

void Parser::declare_statement() {
  // Steps over the keyword without checking it, so the caller must stand on DECLARE.
  next();
  do declaration();
  while (accept(","));
  expect(";");
}

void Parser::declaration() {
  if (at("(")) fail("factored attributes are not a form this translation writes");
  if (peek().kind != Tok::kName) fail("a name to declare expected before " + describe(peek()));
  Declaration d;
  d.name = name();
  // The site is that of the whole statement, so all names of one DECLARE share its line and text.
  d.site = site(statement_start_);
  const bool at_bounds = at("(");
  if (at_bounds) d.bounds = bounds();
  Attributes a;
  attributes(a, AttrContext::kDeclare);
  // Reported, not thrown, so that the name still reaches Scopes and the names after the comma are
  // read.
  if (std::string m = conflict(a); !m.empty()) report(statement_start_, d.name + ": " + m);
  if (!a.initial_names.empty() && !a.words.count("LABEL"))
    report(statement_start_, "INITIAL of " + d.name + " holds names, but it is not a LABEL");
  else
    for (const std::string& label : a.initial_names) use(UseKind::kLabelList, label);
  // Rules 2 and 7 of INITIAL (p.342).
  if (a.initial_factor && (a.words.count("STATIC") || a.words.count("EXTERNAL")))
    report(statement_start_, "the iteration factors of the STATIC " + d.name +
                                 "'s INITIAL must be unsigned decimal integer constants");
  // The count includes iteration factors: INITIAL((3)0) gives 3 values and is reported for a name
  // without bounds.
  if (!at_bounds && a.initial_values > 1)
    report(statement_start_, d.name + " is not an array: its INITIAL gives one value only");
  d.attributes = a.words;
  d.length = a.length;
  scopes_.declare(d);
}

// (bound [, bound]...) with bound: [lower:]upper or *.
std::vector<Form> Parser::bounds() {
  std::vector<Form> forms;
  expect("(");
  do forms.push_back(bound());
  while (accept(","));
  expect(")");
  return forms;
}

Form Parser::bound() {
  // A * stands alone: in (*:5) the colon is left over and bounds() fails on it.
  if (accept("*")) return Form::kStar;
  Form lower = expression().form;
  // With no colon, what was read as the lower bound is really the upper: (10) is the one
  // expression 10.
  if (!accept(":")) return lower;
  return worse(lower, expression().form);
}

void Parser::attributes(Attributes& a, AttrContext context) {
  // Stops at the first token that is not a name, leaving the comma, semicolon or parenthesis to
  // the caller. An empty list is accepted.
  while (peek().kind == Tok::kName) {
    const std::string word = keyword(peek());
    if (!is_attribute(word)) fail(describe(peek()) + " is not an attribute");
    // The set holds full keywords, so BIN BINARY is found to be the same attribute twice.
    if (!a.words.insert(word).second) fail("the attribute " + word + " is given twice");
    // Must come before attribute(), which looks for the parenthesis that follows the word.
    next();
    attribute(a, word, context);
  }
}

void Parser::attribute(Attributes& a, const std::string& word, AttrContext context) {
  const bool in_declare = context == AttrContext::kDeclare;
  if (context == AttrContext::kReturns && !among(kArithmetic, word) && word != "BIT" &&
      word != "CHARACTER" && word != "VARYING")
    fail("RETURNS holds arithmetic and string attributes only, not " + word);
  if (!in_declare && (among(kStorage, word) || word == "INITIAL"))
    fail(word + " cannot be given here");
  if (among(kArithmetic, word)) {
    // The precision may follow whichever arithmetic word it likes, FIXED(5) or DECIMAL(5);
    // precision() refuses a second one.
    if (at("(")) precision(a);
  } else if (word == "BIT" || word == "CHARACTER") {
    if (at("(")) a.length = length();
    if (context == AttrContext::kReturns && a.length == Form::kStar)
      fail("a length * is only for a parameter, not for a returned value");
  } else if (word == "LABEL") {
    if (at("(")) label_list();
  } else if (word == "ENTRY") {
    if (at("(")) entry_descriptors();
  } else if (word == "INITIAL") {
    a.initial_values = initial_list(a);
  } else if (word == "RETURNS") {
    // A separate set of attributes, so that the FIXED of a returned value neither repeats nor
    // contradicts a word of the name itself.
    Attributes value;
    expect("(");
    attributes(value, AttrContext::kReturns);
    expect(")");
    if (std::string m = conflict(value); !m.empty()) fail("RETURNS: " + m);
  }
}

// (number-of-digits [, scale-factor])
void Parser::precision(Attributes& a) {
  // A negative precision means that none was given yet, so FIXED(5) DECIMAL(7) fails here.
  if (a.precision >= 0) fail("the precision is given twice");
  expect("(");
  if (!at_unsigned_integer()) fail("a precision is an unsigned decimal integer constant");
  a.precision = std::stoi(std::string(next().text));
  if (accept(",")) {
    const bool minus = accept("-");
    if (!minus) accept("+");
    if (!at_unsigned_integer()) fail("a scale factor is a decimal integer constant");
    // Set even for a scale of 0, since conflict() asks whether a scale factor was written, not
    // what it is.
    a.scaled = true;
    a.scale = std::stoi(std::string(next().text)) * (minus ? -1 : 1);
  }
  expect(")");
}

// (length) of BIT or CHARACTER: a constant, an expression, or *.
Form Parser::length() {
  expect("(");
  if (accept("*")) {
    expect(")");
    return Form::kStar;
  }
  const bool constant = at_unsigned_integer();
  // Taken before expression() consumes the token. The number may only begin a longer expression,
  // so the limit below also asks for the form kUnsigned.
  const long value = constant ? std::stol(std::string(peek().text)) : 0;
  Form form = expression().form;
  expect(")");
  if (constant && form == Form::kUnsigned && value > kMaxStringLength)
    fail("a string is at most 32767 long");
  return form;
}

// LABEL (label-constant [, label-constant]...)
void Parser::label_list() {
  expect("(");
  do use(UseKind::kLabelList, name());
  while (accept(","));
  expect(")");
}

// ENTRY (descriptor [, descriptor]...): each the bounds and attributes of one parameter.
void Parser::entry_descriptors() {
  expect("(");
  // ENTRY() with nothing between the parentheses is accepted.
  if (accept(")")) return;
  do {
    // Read for their syntax only; the forms of a descriptor's bounds are dropped.
    if (at("(")) bounds();
    Attributes a;
    attributes(a, AttrContext::kDescriptor);
    if (std::string m = conflict(a); !m.empty()) fail(m);
  } while (accept(","));
  expect(")");
}

namespace {

// `factor` times `values`, neither more than kManyValues.
long times(long factor, long values) {
  // Also keeps the division below from dividing by zero.
  if (factor <= 0 || values <= 0) return 0;
  return factor >= kManyValues / values ? kManyValues : factor * values;
}

}  // namespace

// INITIAL (item [, item]...): the values it gives.
long Parser::initial_list(Attributes& a) {
  long values = 0;
  expect("(");
  // Capped after each item, so the sum cannot grow without limit however long the list is.
  do values = std::min(values + initial_item(a), kManyValues);
  while (accept(","));
  expect(")");
  return values;
}

// constant | (iteration) constant | (iteration) (item, ...) | (n) 'string', n a string
// repetition factor, the string one value: (2)(1)'A' is two values, (2)'A' one (rule 9).
long Parser::initial_item(Attributes& a) {
  if (!accept("(")) return initial_constant(a);
  const bool constant = at_unsigned_integer() && at(")", 1);
  // A factor that is not a plain constant has no value known here and counts as kManyValues.
  const long factor = constant ? std::stol(std::string(peek().text)) : kManyValues;
  expression();
  expect(")");
  // One parenthesis straight before a string is a repetition factor: (2)'A' is the single value
  // 'AA'.
  if (is_string(peek())) {
    if (!constant) fail("a string repetition factor is an unsigned decimal integer constant");
    next();
    return 1;
  }
  if (!constant) a.initial_factor = true;
  // In INITIAL((2)(1,2)) the inner list gives 2 values, and the factor makes them 4.
  if (at("(") && list_ahead()) return times(factor, initial_list(a));
  // The one other parenthesis allowed is a repetition factor with its string, the four tokens ( n
  // ) 'string'.
  if (at("(") && !(at_unsigned_integer(1) && at(")", 2) && is_string(peek(3))))
    fail("an iteration factor is followed by a constant, * or a list of items in parentheses");
  // For (2)(1)'A' the inner call reads (1)'A' as one value, and the factor 2 makes it two.
  return times(factor, at("(") ? initial_item(a) : initial_constant(a));
}

// * | [+|-] arithmetic constant [{+|-} imaginary constant] | string | bit string | label
// constant. A complex value is a real constant and an imaginary one (p.342).
long Parser::initial_constant(Attributes& a) {
  if (accept("*")) return 1;
  const bool signed_constant = accept("+") || accept("-");
  if (signed_constant && peek().kind != Tok::kNumber) fail("a constant expected after the sign");
  const Tok kind = peek().kind;
  // Names are only gathered here; declaration() decides whether they are labels, once all
  // attributes are known, as LABEL may come after INITIAL.
  if (kind == Tok::kName) a.initial_names.push_back(name());
  else if (kind == Tok::kNumber || kind == Tok::kString || kind == Tok::kBits) next();
  else fail("an INITIAL item expected before " + describe(peek()));
  // 1+2I is one complex value: the sign and the imaginary part are taken with the real constant.
  if (kind == Tok::kNumber && (at("+") || at("-")) && peek(1).kind == Tok::kNumber &&
      peek(1).text.back() == 'I') {
    next();
    next();
  }
  return 1;
}

// A parenthesis ahead that holds a list of items, not the iteration factor of the next item:
// after its close comes the end of the item. In (2)(1)'A' the second is a factor.
bool Parser::list_ahead() const {
  int depth = 0;
  // Looks ahead without moving the cursor, and gives up at the semicolon or the end of the text
  // when the parenthesis is not closed.
  for (std::size_t i = 0; peek(i).kind != Tok::kEnd && !at(";", i); ++i) {
    if (at("(", i)) ++depth;
    if (at(")", i) && --depth == 0) return at(",", i + 1) || at(")", i + 1);
  }
  return false;
}

// The first pair of attributes given together that cannot be, or a precision out of range.
std::string Parser::conflict(const Attributes& a) const {
  auto has = [&](const char* w) { return a.words.count(w) > 0; };
  static constexpr std::pair<const char*, const char*> kPairs[] = {
      {"FIXED", "FLOAT"},        {"BINARY", "DECIMAL"},     {"REAL", "COMPLEX"},
      {"STATIC", "AUTOMATIC"},   {"EXTERNAL", "INTERNAL"},  {"EXTERNAL", "AUTOMATIC"},
      {"INITIAL", "ENTRY"},      {"INITIAL", "FILE"},       {"INITIAL", "RETURNS"},
  };
  // The first pair in the table's order is the one named, though more may conflict.
  for (auto [x, y] : kPairs)
    if (has(x) && has(y)) return std::string(x) + " conflicts with " + y;
  const char* kind = nullptr;
  for (const std::string& w : a.words) {
    const char* c = data_class(w);
    if (!c) continue;
    // Compared as text, since equal string literals need not share an address.
    if (kind && std::string_view(kind) != c) return std::string(kind) + " conflicts with " + c;
    kind = c;
  }
  if (has("VARYING") && !has("BIT") && !has("CHARACTER")) return "VARYING is only for a string";
  if (has("LABEL") && has("INITIAL") && (has("STATIC") || has("EXTERNAL")))
    return "a STATIC label variable cannot have INITIAL";
  if (a.precision < 0) return "";
  // A scale factor without FLOAT implies fixed point: DECIMAL(7,2) is fixed, DECIMAL(7) floating.
  const bool fixed = has("FIXED") || (!has("FLOAT") && a.scaled);
  if (!fixed && a.scaled) return "a floating-point precision has no scale factor";
  const bool binary = has("BINARY");
  // Without BINARY the decimal limit holds: FIXED(16) is refused as over 15, while BINARY(40) is
  // floating and within 53.
  const int most = fixed ? (binary ? 31 : 15) : (binary ? 53 : 16);
  if (a.precision < 1 || a.precision > most)
    return std::string("the precision of ") + (fixed ? "FIXED " : "FLOAT ") +
           (binary ? "BINARY" : "DECIMAL") + " is 1 to " + std::to_string(most);
  if (a.scale < -128 || a.scale > 127) return "a scale factor is -128 to 127";
  return "";
}

}  // namespace fort2pli::pli
