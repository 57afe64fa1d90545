// Expressions: one operation per precedence level, from .OR. down to the primaries. Each
// returns the PL/I text of what it consumed, cut to 200 characters at every step.
#include "driver/translator.h"

namespace fort2pli {
namespace {

// The PL/I not sign is the single byte 0xAA.
constexpr char kNotSign = '\xAA';
constexpr char kNotEqual[] = {kNotSign, '=', '\0'};

// Every word that stands between two points, with its PL/I text where it has one of its own.
// After a number, a point followed by one of these words belongs to the word (1.EQ.2), not to
// the number: so the table is the whole list, not only the operators a level looks for.
struct DottedWord {
  std::string_view word, pli;
  bool relational;
};
constexpr DottedWord kDottedWords[] = {
    {"GT", ">", true},      {"GE", ">=", true},     {"LT", "<", true},  {"LE", "<=", true},
    {"EQ", "=", true},      {"NE", kNotEqual, true}, {"OR", "  |  ", false},
    {"AND", "  &  ", false}, {"NOT", "", false},     {"TRUE", "", false}, {"FALSE", "", false}};

const DottedWord* dotted_word(std::string_view word) {
  for (const DottedWord& w : kDottedWords)
    if (same(word, w.word)) return &w;
  return nullptr;
}

// The PL/I text of a relational operator word, or nothing for any other word.
std::string_view relational(std::string_view word) {
  const DottedWord* w = dotted_word(word);
  return w && w->relational ? w->pli : std::string_view();
}

bool is_sign(std::string_view token) { return same(token, "+") || same(token, "-"); }

}  // namespace

// A chain of operands joined by one dotted operator word: .OR. or .AND.
Text<200> Translator::logical_chain(std::string_view word, Text<200> (Translator::*operand)()) {
  Text<200> r = (this->*operand)();
  while (same(TOKEN, ".")) {
    SCAN(false);
    if (!same(TOKEN, word)) {
      GIVE_BACK();  // the word belongs to a level further up, or to no level
      return r;
    }
    SCAN(false);  // the closing point, not checked
    SCAN(false);
    r.append(dotted_word(word)->pli, (this->*operand)());
  }
  return r;
}

Text<200> Translator::EXPRESSION() { return logical_chain("OR", &Translator::LOGFAC); }

Text<200> Translator::LOGFAC() { return logical_chain("AND", &Translator::LOGNEG); }

Text<200> Translator::LOGNEG() {
  if (!same(TOKEN, ".")) return LOGPRIM();
  SCAN(false);
  if (!same(TOKEN, "NOT")) {
    GIVE_BACK();
    return LOGPRIM();
  }
  SCAN(false);
  SCAN(false);
  return join<200>(" ", std::string_view(&kNotSign, 1), " (", LOGPRIM(), ")");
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
    if (dotted_word(TOKEN)) {  // 1.EQ.2: the point begins an operator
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
