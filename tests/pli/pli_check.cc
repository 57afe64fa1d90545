// check_pli, and the cursor of its parser over the tokens with its error reporting.
#include "pli_parser.h"

#include <algorithm>

namespace fort2pli::pli {
namespace {

// Runs the recogniser and gives its parser a cursor over the token vector. check_pli tokenizes the
// text, lets Parser::file go through the tokens, then sorts and thins the problems. Faults go two
// ways: report notes a problem and returns, so that parsing goes on, while fail throws a
// SyntaxError and leaves the statement half read. The other parse methods look with peek or at and
// move on only through next.
struct Abbreviation {
  std::string_view brief, full;
};

constexpr Abbreviation kAbbreviations[] = {
    {"AUTO", "AUTOMATIC"}, {"BIN", "BINARY"},     {"CHAR", "CHARACTER"}, {"COL", "COLUMN"},
    {"CONV", "CONVERSION"}, {"CPLX", "COMPLEX"},  {"DCL", "DECLARE"},    {"DEC", "DECIMAL"},
    {"EXT", "EXTERNAL"},   {"FOFL", "FIXEDOVERFLOW"}, {"INIT", "INITIAL"}, {"INT", "INTERNAL"},
    {"OFL", "OVERFLOW"},   {"PROC", "PROCEDURE"}, {"STRG", "STRINGRANGE"}, {"SUBRG", "SUBSCRIPTRANGE"},
    {"UFL", "UNDERFLOW"},  {"VAR", "VARYING"},    {"ZDIV", "ZERODIVIDE"},
};

}  // namespace

std::string describe(const Token& t) {
  if (t.kind == Tok::kEnd) return "the end of the text";
  return "'" + std::string(t.text) + "'";
}

std::string keyword(const Token& t) {
  if (t.kind != Tok::kName) return std::string(t.text);
  // Only where the grammar asks for a keyword is a name looked up here; name() gives it as
  // written, so a variable called DEC keeps that spelling.
  for (const Abbreviation& a : kAbbreviations)
    if (t.text == a.brief) return std::string(a.full);
  return std::string(t.text);
}

Parser::Parser(std::string_view source, const std::vector<Token>& tokens,
               std::vector<PliProblem>& problems)
    : src_(source), toks_(tokens), problems_(problems), scopes_(problems) {}

const Token& Parser::peek(std::size_t ahead) const {
  // Clamped to the last token, so a look too far ahead sees that token again. The vector must hold
  // at least one token, or size() - 1 wraps round.
  return toks_[std::min(pos_ + ahead, toks_.size() - 1)];
}

const Token& Parser::next() {
  const Token& t = peek();
  // The last token is returned but never passed, so a loop over next() must itself test for kEnd,
  // as skip_statement does.
  if (pos_ + 1 < toks_.size()) ++pos_;
  return t;
}

// A symbol as written, or a name by its keyword meaning.
bool Parser::at(std::string_view text, std::size_t ahead) const {
  const Token& t = peek(ahead);
  if (t.kind == Tok::kSymbol) return t.text == text;
  // The full keyword must be asked for: at("DECLARE") matches DCL too, but at("DCL") matches
  // neither.
  return t.kind == Tok::kName && keyword(t) == text;
}

bool Parser::accept(std::string_view text) {
  // Nothing is consumed on a mismatch, so callers can try one alternative after another.
  if (!at(text)) return false;
  next();
  return true;
}

void Parser::expect(std::string_view text) {
  if (!accept(text)) fail("'" + std::string(text) + "' expected before " + describe(peek()));
}

std::string Parser::name() {
  if (peek().kind != Tok::kName) fail("a name expected before " + describe(peek()));
  return std::string(next().text);
}

bool Parser::at_unsigned_integer(std::size_t ahead) const {
  const Token& t = peek(ahead);
  return t.kind == Tok::kNumber &&
         std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Parser::fail(const std::string& message) const { throw SyntaxError{message}; }

// The statement that begins at token `start`, up to its semicolon.
Site Parser::site(std::size_t start) const {
  const Token& first = toks_[start];
  std::size_t end = src_.size();
  for (std::size_t i = start; i < toks_.size(); ++i)
    if (toks_[i].kind == Tok::kSymbol && toks_[i].text == ";") {
      // One past the semicolon, so that the text includes it; a statement without one runs to the
      // end of the source.
      end = toks_[i].offset + 1;
      break;
    }
  return {first.line, folded_text(src_, first.offset, end)};
}

void Parser::report(std::size_t start, const std::string& message) {
  Site s = site(start);
  problems_.push_back({s.line, message, s.text});
}

void Parser::skip_statement() {
  while (peek().kind != Tok::kEnd)
    if (next().text == ";") return;
}

void Parser::use(UseKind kind, const std::string& name, std::vector<Shape> shapes, int args) {
  Use u{kind, name, args, std::move(shapes), "", site(statement_start_), {}};
  scopes_.use(std::move(u));
}

std::vector<PliProblem> check_pli(std::string_view punlist) {
  Tokens t = tokenize(punlist);
  std::vector<PliProblem> problems = std::move(t.problems);
  Parser(punlist, t.tokens, problems).file();
  // Stable, so that problems of one line keep the order they were found in, the tokenizer's first.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const PliProblem& a, const PliProblem& b) { return a.line < b.line; });
  // One report of a fault that a statement repeats (the same built-in misused twice in it).
  auto same = [](const PliProblem& a, const PliProblem& b) {
    return a.line == b.line && a.message == b.message && a.text == b.text;
  };
  // Only neighbours are compared: of A, B, A on one line all three stay.
  problems.erase(std::unique(problems.begin(), problems.end(), same), problems.end());
  return problems;
}

}  // namespace fort2pli::pli
