// Expressions by the PL/I priorities: | lowest, then &, the comparisons, ||, infix + -, * /,
// and tightest ** with the prefix operators, these two from right to left.
#include <algorithm>
#include <initializer_list>

#include "pli_parser.h"

namespace fort2pli::pli {
namespace {

const std::initializer_list<std::string_view> kInfix[] = {
    {"|"},
    {"&"},
    {"=", "<", ">", "<=", ">=", "\xAA=", "\xAA<", "\xAA>"},
    {"||"},
    {"+", "-"},
    {"*", "/"},
};
constexpr std::size_t kLevels = std::size(kInfix);

bool infix_at(const Token& t, std::size_t level) {
  const auto& ops = kInfix[level];
  return t.kind == Tok::kSymbol && std::find(ops.begin(), ops.end(), t.text) != ops.end();
}

}  // namespace

Shape Parser::expression() { return binary(0); }

Shape Parser::binary(std::size_t level) {
  if (level == kLevels) return unary();
  Shape left = binary(level + 1);
  while (infix_at(peek(), level)) {
    next();
    binary(level + 1);
    left = Shape{};
  }
  return left;
}

Shape Parser::unary() {
  if (at("+") || at("-") || at("\xAA")) {
    const bool sign = !at("\xAA");
    next();
    Shape operand = unary();
    return sign && operand.form == Form::kUnsigned ? Shape{Form::kSigned, "", ""} : Shape{};
  }
  Shape base = primary();
  if (!accept("**")) return base;
  unary();
  return Shape{};
}

// A constant, a string (with a repetition factor), a reference, or a parenthesised expression.
Shape Parser::primary() {
  const Token& t = peek();
  if (t.kind == Tok::kNumber) {
    const bool integer = at_unsigned_integer();
    next();
    return Shape{integer ? Form::kUnsigned : Form::kExpression, "", ""};
  }
  if (is_string(t)) {
    next();
    return Shape{};
  }
  if (t.kind == Tok::kName) return reference();
  if (!accept("(")) fail("an operand expected before " + describe(t));
  if (at_unsigned_integer() && at(")", 1) && is_string(peek(2))) {
    next();
    next();
    next();
    return Shape{};
  }
  expression();
  expect(")");
  return Shape{};
}

// name [(arguments)]: a variable, an element of an array, or a function reference.
Shape Parser::reference() {
  std::string n = name();
  if (!at("(")) return Shape{Form::kExpression, n, n};
  std::vector<Shape> args = argument_list(true);
  const int count = static_cast<int>(args.size());
  use(UseKind::kReference, n, std::move(args), count);
  return Shape{Form::kExpression, "", n};
}

// (expression [, expression]...); () only where a function may have no arguments.
std::vector<Shape> Parser::argument_list(bool allow_empty) {
  std::vector<Shape> args;
  expect("(");
  if (allow_empty && accept(")")) return args;
  do args.push_back(expression());
  while (accept(","));
  expect(")");
  return args;
}

}  // namespace fort2pli::pli
