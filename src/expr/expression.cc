// Expressions: one operation per precedence level, from .OR. down to the primaries. Each
// returns the PL/I text of what it consumed, cut to 200 characters at every step.
#include "driver/translator.h"

namespace fort2pli {

// The PL/I not sign is the single byte 0xAA.
static constexpr std::string_view kNot = "\xAA";

// A chain of operands joined by one dotted operator word: .OR. or .AND.
Text<200> Translator::logical_chain(std::string_view word, std::string_view pli,
                                    Text<200> (Translator::*operand)()) {
  Text<200> r = (this->*operand)();
  while (same(TOKEN, ".")) {
    SCAN(false);
    if (!same(TOKEN, word)) {
      GIVE_BACK();  // the word belongs to a level further up, or to no level
      return r;
    }
    SCAN(false);  // the closing point, not checked
    SCAN(false);
    r.append(pli, (this->*operand)());
  }
  return r;
}

Text<200> Translator::EXPRESSION() { return logical_chain("OR", "  |  ", &Translator::LOGFAC); }

Text<200> Translator::LOGFAC() { return logical_chain("AND", "  &  ", &Translator::LOGNEG); }

Text<200> Translator::LOGNEG() {
  if (!same(TOKEN, ".")) return LOGPRIM();
  SCAN(false);
  if (!same(TOKEN, "NOT")) {
    GIVE_BACK();
    return LOGPRIM();
  }
  SCAN(false);
  SCAN(false);
  return join<200>(" ", kNot, " (", LOGPRIM(), ")");
}

// The PL/I text of a relational operator word, or nothing for any other word.
static std::string_view relational(std::string_view word) {
  static constexpr std::string_view kWords[][2] = {
      {"GT", ">"}, {"GE", ">="}, {"LT", "<"}, {"LE", "<="}, {"EQ", "="}, {"NE", "\xAA="}};
  for (const auto& w : kWords)
    if (same(word, w[0])) return w[1];
  return {};
}

Text<200> Translator::LOGPRIM() {
  Text<200> r = ARITHEXPR();
  while (same(TOKEN, ".")) {
    SCAN(false);
    std::string_view op = relational(TOKEN);
    if (op.empty()) {
      GIVE_BACK();
      return r;
    }
    SCAN(false);
    SCAN(false);
    r.append(" ", op, " ", ARITHEXPR());
  }
  return r;
}

static bool is_sign(std::string_view token) { return same(token, "+") || same(token, "-"); }

Text<200> Translator::ARITHEXPR() {
  Text<200> r;
  if (is_sign(TOKEN)) {
    r = TOKEN;
    SCAN(false);
  }
  r += TERM();
  while (is_sign(TOKEN)) {
    r.append(" ", TOKEN, " ");
    SCAN(false);
    r += TERM();
  }
  return r;
}

Text<200> Translator::TERM() {
  Text<200> r = FACTOR();
  while (same(TOKEN, "*") || same(TOKEN, "/")) {
    r += TOKEN;
    SCAN(false);
    r += FACTOR();
  }
  return r;
}

Text<200> Translator::FACTOR() {
  Text<200> r = PRIMARY();
  // Only two asterisks standing next to each other in the source are an exponentiation.
  while (same(TOKEN, "*") && !STMT_TEXT.empty() && STMT_TEXT.front() == '*') {
    r = join<200>("(", r, "**");
    SCAN(false);
    SCAN(false);
    r.append(PRIMARY(), ")");
  }
  return r;
}

Text<200> Translator::PRIMARY() {
  if (same(TOKEN, "(")) {
    SCAN(false);
    Text<200> r = join<200>("(", EXPRESSION(), ")");
    SCAN(false);  // the closing parenthesis, not checked
    return r;
  }
  bool digit = !TOKEN.empty() && is_digit(TOKEN[0]);
  if (!digit && !same(TOKEN, ".")) {
    VARIABLE(false);
    return Text<200>(VAR_TEXT);
  }
  if (digit) return NUMBER();
  SCAN(false);
  if (!same(TOKEN, "TRUE") && !same(TOKEN, "FALSE")) {
    GIVE_BACK();
    return NUMBER();
  }
  LOGICAL_DIGIT = same(TOKEN, "TRUE") ? '1' : '0';
  SCAN(false);
  SCAN(false);
  return join<200>("'", std::string_view(&LOGICAL_DIGIT, 1), "'B");
}

// Words after a point that make the point part of a dotted operator, not of the number.
static bool ends_integer(std::string_view word) {
  static constexpr std::string_view kWords[] = {"GT",    "GE", "EQ", "LT",  "LE", "TRUE",
                                                "FALSE", "NE", "AND", "OR", "NOT"};
  for (std::string_view w : kWords)
    if (same(word, w)) return true;
  return false;
}

Text<200> Translator::NUMBER() {
  Text<200> r;
  if (same(TOKEN, ".")) {
    r = ".";
    SCAN(false);
    r += TOKEN;
    SCAN(false);
  } else {
    r = TOKEN;
    SCAN(false);
    if (!same(TOKEN, ".")) return r;
    SCAN(false);
    if (ends_integer(TOKEN)) {
      GIVE_BACK();
      return r;
    }
    r += ".";
    if (!TOKEN.empty() && is_digit(TOKEN[0])) {
      r += TOKEN;
      SCAN(false);
    }
  }
  if (!same(TOKEN, "D") && !same(TOKEN, "E")) return r;
  r += "E";
  SCAN(false);
  if (is_sign(TOKEN)) {
    r += TOKEN;
    SCAN(false);
  }
  r += TOKEN;
  SCAN(false);
  return r;
}

}  // namespace fort2pli
