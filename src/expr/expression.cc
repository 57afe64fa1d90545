// Expressions: the precedence levels from .OR. down to the primaries. Each appends the PL/I
// text of what it consumed to its caller's, cut to 200 characters at every step (see PliOut).
// A level below another begins at the end of the other's text, so its own 200 characters reach
// at least as far as the other's limit: only EXPRESSION, which begins within a text that is no
// level's, and FACTOR, which writes in front of its own text, need a level of their own to cut
// exactly where every level did.
#include <cstdint>

#include "driver/translator.h"

namespace fort2pli {
namespace {

// The PL/I not sign is the single byte 0xAA.
constexpr char kNotSign = '\xAA';
constexpr char kNotEqual[] = {kNotSign, '=', '\0'};

// Every word that stands between two points, with its PL/I text where it has one of its own.
// After a number, a point followed by one of these words belongs to the word (1.EQ.2), not to
// the number: so the table is the whole list, not only the operators a level looks for.
enum class Dotted : std::uint8_t { kRelational, kJoin, kOther };
struct DottedWord {
  std::string_view word, pli;
  Dotted kind;
};
constexpr DottedWord kDottedWords[] = {
    {"GT", ">", Dotted::kRelational},   {"GE", ">=", Dotted::kRelational},
    {"LT", "<", Dotted::kRelational},   {"LE", "<=", Dotted::kRelational},
    {"EQ", "=", Dotted::kRelational},   {"NE", kNotEqual, Dotted::kRelational},
    {"OR", "  |  ", Dotted::kJoin},     {"AND", "  &  ", Dotted::kJoin},
    {"NOT", "", Dotted::kOther},        {"TRUE", "", Dotted::kOther},
    {"FALSE", "", Dotted::kOther}};

const DottedWord* dotted_word(std::string_view word) {
  if (word.size() < 2 || !is_upper(word[0])) return nullptr;  // most often the digits of a number
  for (const DottedWord& w : kDottedWords)
    if (same(word, w.word)) return &w;
  return nullptr;
}

bool is(const DottedWord* w, Dotted kind) { return w && w->kind == kind; }

bool is_sign(std::string_view token) { return same(token, "+") || same(token, "-"); }

}  // namespace

// The levels from .OR. down to * and / only append to the same text (none of them cuts or
// writes in front of what it wrote), so they run as loops of one function: each turn of the
// outer loop is an operand of .AND. or .OR., each turn of the inner one an arithmetic operand
// of a relational operator. A point that follows an operand is looked at once: the word after
// it is relational, .AND., .OR. or none, and only a word of none goes back to the caller, as it
// went back up through every level.
void Translator::EXPRESSION(const PliOut& out) {
  PliOut r = out.level();
  for (;;) {
    bool negated = LOGNEG(r);
    bool point = false;  // the operand ended at a point, and TOKEN is the word after it
    const DottedWord* word = nullptr;
    std::string_view left;  // FORTRAN 77: the operand before the relational operator before
    for (;;) {
      std::size_t start = r.end();
      ARITHEXPR(r);
      if (f77 && !left.empty()) compare_operands(left, r.since(start));
      if (!same(TOKEN, ".")) break;
      SCAN(false);
      word = dotted_word(TOKEN);
      if (!is(word, Dotted::kRelational)) {
        point = true;
        break;
      }
      if (f77) left = r.since(start);
      SCAN(false);  // the closing point, not checked
      SCAN(false);
      r.append(" ", word->pli, " ");
    }
    if (negated) r += ")";
    if (!point) return;
    if (!is(word, Dotted::kJoin)) {
      GIVE_BACK();  // the word belongs to no level: the point ends the expression
      return;
    }
    r += word->pli;
    SCAN(false);  // the closing point, not checked
    SCAN(false);
  }
}

// A .NOT. in front of an operand: its text opens, and the caller closes it after the operand.
bool Translator::LOGNEG(const PliOut& r) {
  if (!same(TOKEN, ".")) return false;
  SCAN(false);
  if (!same(TOKEN, "NOT")) {
    GIVE_BACK();
    return false;
  }
  SCAN(false);
  SCAN(false);
  r.append(" ", std::string_view(&kNotSign, 1), " (");
  return true;
}

// Terms joined by + and -, and factors joined by * and /: neither level writes anything but its
// operators between the factors, so one loop does both.
void Translator::ARITHEXPR(const PliOut& r) {
  if (is_sign(TOKEN)) {
    r += TOKEN;
    SCAN(false);
  }
  for (;;) {
    FACTOR(r);
    char op = TOKEN.size() == 1 ? TOKEN[0] : '\0';
    if (op == '/' && f77 && !STMT_TEXT.empty() && STMT_TEXT.front() == '/') {
      r += " || ";  // FORTRAN 77's concatenation, A // B
      SCAN(false);
    } else if (op == '*' || op == '/')
      r += TOKEN;
    else if (op == '+' || op == '-')
      r.append(" ", TOKEN, " ");
    else
      return;
    SCAN(false);
  }
}

void Translator::FACTOR(const PliOut& out) {
  PliOut r = out.level();
  PRIMARY(r);
  // Only two asterisks standing next to each other in the source are an exponentiation.
  while (same(TOKEN, "*") && !STMT_TEXT.empty() && STMT_TEXT.front() == '*') {
    r.prepend("(");
    r += "**";
    SCAN(false);
    SCAN(false);
    PRIMARY(r);
    r += ")";
  }
}

void Translator::PRIMARY(const PliOut& r) {
  if (same(TOKEN, "(")) {
    SCAN(false);
    r += "(";
    EXPRESSION(r);
    r += ")";
    SCAN(false);  // the closing parenthesis, not checked
    return;
  }
  bool digit = !TOKEN.empty() && is_digit(TOKEN[0]);
  // FORTRAN 77: the statement or a list ends where an operand should begin; a string, an
  // apostrophe or a quote where a name would begin, a count before H where a number would.
  if (!digit && !same(TOKEN, ".")) {
    if (f77 && (TOKEN.empty() || char_class(TOKEN[0]) != kUpper)) {
      if (TOKEN.empty() || same(TOKEN, ")") || same(TOKEN, ",")) return operand_missing(r);
      if (string_constant(r)) return;
    }
    REFERENCE(r, false);
    return;
  }
  if (digit) {
    if (f77 && !STMT_TEXT.empty() && char_class(STMT_TEXT.front()) == kUpper &&
        string_constant(r))
      return;
    return NUMBER(r);
  }
  SCAN(false);
  if (!same(TOKEN, "TRUE") && !same(TOKEN, "FALSE")) {
    GIVE_BACK();
    return NUMBER(r);
  }
  std::string_view bit = same(TOKEN, "TRUE") ? "1" : "0";
  SCAN(false);
  SCAN(false);
  r.append("'", bit, "'B");
}

// X = A +, F(A +): the statement or a list ends where an operand should stand. Told once a
// statement; an assignment that has one is left out, and any other statement gets a 0 in its
// place, so that its structure, a logical IF's or a block's, stays whole.
void Translator::operand_missing(const PliOut& r) {
  r += "0";
  if (stmt.operands_missing++ == 0) ERROR("OPERAND MISSING");
}

void Translator::NUMBER(const PliOut& r) {
  if (same(TOKEN, ".")) {
    r += ".";
    SCAN(false);
    r += TOKEN;
    SCAN(false);
  } else {
    r += TOKEN;
    SCAN(false);
    if (!same(TOKEN, ".")) return;
    SCAN(false);
    if (dotted_word(TOKEN)) {  // 1.EQ.2: the point begins an operator
      GIVE_BACK();
      return;
    }
    r += ".";
    if (!TOKEN.empty() && is_digit(TOKEN[0])) {
      r += TOKEN;
      SCAN(false);
    }
  }
  if (!same(TOKEN, "D") && !same(TOKEN, "E")) return;
  r += "E";
  SCAN(false);
  if (is_sign(TOKEN)) {
    r += TOKEN;
    SCAN(false);
  }
  r += TOKEN;
  SCAN(false);
}

}  // namespace fort2pli
