// The statement parser: one function a statement form, over the tokens of a whole PUNLIST.
// Groups and blocks are parsed with their bodies, so that IF ... THEN DO; ... END; ELSE ...
// and END [label] find what they belong to; what a statement declares and uses goes to Scopes.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pli_scopes.h"
#include "pli_tokens.h"

namespace fort2pli::pli {

// A statement that is not of the form it began as: reported, and the rest of it skipped.
struct SyntaxError {
  std::string message;
};

// What contains the statement being parsed.
enum class Where { kTop, kBody, kIfUnit, kOnUnit };
// Where a list of attributes stands.
enum class AttrContext { kDeclare, kReturns, kDescriptor };
// Which transmission a format list serves.
enum class Direction { kInput, kOutput, kEither };

struct Attributes {
  std::set<std::string> words;
  Form length = Form::kNone;
  int precision = -1;
  bool scaled = false;
  int scale = 0;
  std::vector<std::string> initial_names;  // names among the INITIAL items
  long initial_values = 0;      // the values INITIAL gives, kManyValues when a factor is no constant
  bool initial_factor = false;  // an iteration factor of INITIAL is not an unsigned integer constant
};

inline constexpr long kManyValues = 1L << 40;  // more than any count of values that can be told

using Labels = std::vector<std::string>;

class Parser {
 public:
  Parser(std::string_view source, const std::vector<Token>& tokens,
         std::vector<PliProblem>& problems);
  void file();

 private:
  // The cursor (pli_parser.cc).
  const Token& peek(std::size_t ahead = 0) const;
  const Token& next();
  bool at(std::string_view text, std::size_t ahead = 0) const;
  bool accept(std::string_view text);
  void expect(std::string_view text);
  std::string name();
  bool at_unsigned_integer(std::size_t ahead = 0) const;
  [[noreturn]] void fail(const std::string& message) const;
  Site site(std::size_t start) const;
  void report(std::size_t start, const std::string& message);
  void skip_statement();
  template <class Body>
  bool guarded(std::size_t start, Body body);
  void use(UseKind kind, const std::string& name, std::vector<Shape> shapes = {}, int args = -1);

  // Statements and groups (pli_statements.cc).
  void statement(Where where);
  void statement_form(std::size_t start, Where where);
  Labels label_prefix();
  void define_labels(const Labels& labels, std::size_t start);
  void restrict_unit(const std::string& keyword, std::size_t start, Where where);
  void keyword_statement(const std::string& keyword, std::size_t start, const Labels& labels,
                         Where where);
  bool assignment_ahead();
  void assignment();
  std::string target();
  void group_body(std::size_t start, const Labels& labels, const char* what);
  bool end_ahead() const;
  std::string end_statement();
  void procedure(std::size_t start, const Labels& labels);
  void entry(std::size_t start, const Labels& labels);
  Labels parameters();
  void returns_only(const char* statement);
  void do_group(std::size_t start, const Labels& labels);
  bool do_header();
  void do_specification();
  void begin_block(std::size_t start, const Labels& labels, bool on_unit);
  void if_statement(std::size_t start);
  bool skip_to_then();
  void on_statement(std::size_t start);
  void on_condition();
  void goto_statement();
  void call_statement();
  void return_statement(std::size_t start);
  void display_statement();
  void close_statement();

  // DECLARE and attributes (pli_declare.cc).
  void declare_statement();
  void declaration();
  std::vector<Form> bounds();
  Form bound();
  void attributes(Attributes& a, AttrContext context);
  void attribute(Attributes& a, const std::string& word, AttrContext context);
  void precision(Attributes& a);
  Form length();
  void label_list();
  void entry_descriptors();
  long initial_list(Attributes& a);
  long initial_item(Attributes& a);
  long initial_constant(Attributes& a);
  bool list_ahead() const;
  std::string conflict(const Attributes& a) const;

  // GET, PUT and FORMAT (pli_stream.cc).
  void get_statement();
  void put_statement();
  std::vector<std::string> stream_options(bool input);
  bool data_specification(const std::string& keyword, bool input);
  void data_list(bool input);
  void data_names(bool input);
  void data_element(bool input);
  bool repetitive_ahead() const;
  void format_statement(std::size_t start, const Labels& labels);
  void format_list(Direction direction, int depth);
  void format_element(Direction direction, int depth);
  void format_item(Direction direction);
  void format_specifications(const std::string& item, std::size_t min, std::size_t max);

  // Expressions (pli_expressions.cc).
  Shape expression();
  Shape binary(std::size_t level);
  Shape unary();
  Shape primary();
  Shape reference();
  std::vector<Shape> argument_list(bool allow_empty);

  std::string_view src_;
  const std::vector<Token>& toks_;
  std::size_t pos_ = 0;
  std::vector<PliProblem>& problems_;
  Scopes scopes_;
  std::size_t statement_start_ = 0;  // the simple statement whose site the uses take
  std::vector<Labels> open_labels_;  // of each open group and block, innermost last
  std::string closing_;              // an END's label that closes groups around the innermost
  bool one_statement_on_unit_ = false;  // the statement is an ON-unit of its own
};

// Runs `body`, a statement's part; a syntax error in it is reported for the statement at
// `start` and the rest of that statement skipped. False after an error.
template <class Body>
bool Parser::guarded(std::size_t start, Body body) {
  try {
    body();
    return true;
  } catch (const SyntaxError& e) {
    report(start, e.message);
    skip_statement();
    return false;
  }
}

// A character or bit string constant.
inline bool is_string(const Token& t) { return t.kind == Tok::kString || t.kind == Tok::kBits; }

// A name's keyword meaning: abbreviations written out (DCL is DECLARE).
std::string keyword(const Token& t);
// A token as a message quotes it.
std::string describe(const Token& t);

}  // namespace fort2pli::pli
