// The tokenizer. What is not in the 60-character set is reported and, for lower-case letters,
// still read as part of a name so that the statement around it can be checked as well.
#include "pli_tokens.h"

#include <cstdio>

namespace fort2pli::pli {
namespace {

// Splits PL/I source into tokens in one pass from left to right and collects problems beside them
// instead of stopping. Scanner::run() alternates between skip_separators() and token(), where
// scan() picks a reader by the first character. They share the position, the line number and the
// spaced_ flag, which tells whether a separator came before the next token. A Scanner serves for
// one run, because run() moves its result out.
constexpr char kNot = '\xAA';
constexpr std::size_t kMaxName = 31;
constexpr std::size_t kTextWidth = 60;

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alphabetic(char c) { return is_upper(c) || c == '$' || c == '#' || c == '@'; }
bool is_name_char(char c) { return is_alphabetic(c) || is_lower(c) || is_digit(c) || c == '_'; }
// A tab is not included, so outside comments and strings it reaches symbol() and is reported as
// X'09'. A line end is handled apart because it also counts lines.
bool is_white(char c) { return c == ' ' || c == '\f' || c == '\r'; }

class Scanner {
 public:
  explicit Scanner(std::string_view source) : src_(source) {}

  Tokens run() {
    while (skip_separators()) token();
    // The closing kEnd token gives the parser's loops a definite place to stop, even for empty
    // source.
    out_.tokens.push_back({Tok::kEnd, {}, line_, pos_, true});
    return std::move(out_);
  }

 private:
  // Past the end this gives a null character, which belongs to no character class here, so
  // lookahead needs no bounds checks.
  char at(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }

  // Reports at the current line_, so a caller that has already passed line ends must set it back
  // first. The text shown is the whole line that holds the offset.
  void problem(std::size_t offset, std::string message) {
    std::size_t begin = src_.rfind('\n', offset);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    std::size_t end = src_.find('\n', offset);
    out_.problems.push_back({line_, std::move(message),
                             folded_text(src_, begin, end == std::string_view::npos ? src_.size() : end)});
  }

  // Blanks, line ends and comments; false at the end of the source.
  bool skip_separators() {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (is_white(c)) {
        ++pos_;
      } else if (c == '/' && at(pos_ + 1) == '*') {
        comment();
      } else {
        return true;
      }
      spaced_ = true;
    }
    return false;
  }

  void comment() {
    std::size_t start = pos_;
    int first_line = line_;
    std::size_t close = src_.find("*/", pos_ + 2);
    std::size_t end = close == std::string_view::npos ? src_.size() : close + 2;
    for (std::size_t i = pos_; i < end; ++i)
      if (src_[i] == '\n') ++line_;
    pos_ = end;
    if (close == std::string_view::npos) {
      int last = line_;
      // The problem belongs to the line where the comment opens, but the later count is put back
      // for the end token.
      line_ = first_line;
      problem(start, "comment is not closed");
      line_ = last;
    }
  }

  void token() {
    std::size_t start = pos_;
    // Saved before scanning because a string may run over several lines.
    int line = line_;
    Tok kind = scan();
    out_.tokens.push_back({kind, src_.substr(start, pos_ - start), line, start, spaced_});
    spaced_ = false;
  }

  Tok scan() {
    char c = src_[pos_];
    if (is_alphabetic(c) || is_lower(c)) return name();
    if (is_digit(c) || (c == '.' && is_digit(at(pos_ + 1)))) return number();
    if (c == '\'') return string();
    return symbol();
  }

  Tok name() {
    std::size_t start = pos_;
    bool lower = false;
    while (is_name_char(at(pos_))) lower |= is_lower(src_[pos_++]);
    if (lower) problem(start, "lower-case letters are not in the PL/I (F) character set");
    if (pos_ - start > kMaxName) problem(start, "a name is at most 31 characters long");
    return Tok::kName;
  }

  void digits() {
    while (is_digit(at(pos_))) ++pos_;
  }

  // digits [. digits] [E [+|-] digits] [I], or . digits [...]. An E not followed by its digits is
  // left for the next token: in "10E(12,4)" it is a format item.
  Tok number() {
    digits();
    if (at(pos_) == '.') {
      ++pos_;
      digits();
    }
    if (at(pos_) == 'E') {
      // The exponent is taken only if a digit follows. "1E+5" is one token, while "2E+A" gives 2,
      // E, + and A.
      std::size_t e = pos_ + 1;
      if (at(e) == '+' || at(e) == '-') ++e;
      if (is_digit(at(e))) {
        pos_ = e;
        digits();
      }
    }
    // An imaginary constant ends in I (p.30).
    if (at(pos_) == 'I' && !is_name_char(at(pos_ + 1))) ++pos_;
    return Tok::kNumber;
  }

  Tok string() {
    std::size_t start = pos_++;
    int first_line = line_;
    for (;;) {
      if (pos_ >= src_.size()) {
        line_ = first_line;
        problem(start, "character string is not closed");
        return Tok::kString;
      }
      char c = src_[pos_++];
      if (c == '\n') ++line_;
      if (c != '\'') continue;
      // A doubled quote stands for one quote inside the string, so 'IT''S' is a single token.
      if (at(pos_) != '\'') break;
      ++pos_;
    }
    // A B directly after the quote makes a bit string unless it starts a longer name: '01'BX is a
    // character string and then the name BX.
    if (at(pos_) != 'B' || is_name_char(at(pos_ + 1))) return Tok::kString;
    ++pos_;
    // The bound leaves out the closing quote and the B. For '01'B at offset 0, pos_ is 5 and only
    // offsets 1 and 2 are checked.
    for (std::size_t i = start + 1; i + 2 < pos_; ++i)
      if (src_[i] != '0' && src_[i] != '1') {
        problem(start, "a bit string holds only the digits 0 and 1");
        break;
      }
    return Tok::kBits;
  }

  Tok symbol() {
    // Pairs are tried before single characters, or "<=" would be split into two tokens.
    static constexpr std::string_view kPairs[] = {"**", "||", "<=", ">=", "\xAA=", "\xAA<", "\xAA>"};
    for (std::string_view pair : kPairs)
      if (src_.substr(pos_, 2) == pair) {
        pos_ += 2;
        return Tok::kSymbol;
      }
    static constexpr std::string_view kSingles = "+-*/(),.;:=<>&|%?";
    char c = src_[pos_++];
    if (kSingles.find(c) == std::string_view::npos && c != kNot) {
      char hex[8];
      // Without the cast, a byte above X'7F' could be negative as a char and print with leading F
      // digits.
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
      problem(pos_ - 1, std::string("the character X'") + hex +
                            "' is not in the PL/I (F) character set");
    }
    return Tok::kSymbol;
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool spaced_ = true;
  Tokens out_;
};

}  // namespace

Tokens tokenize(std::string_view source) { return Scanner(source).run(); }

// Runs of blanks become one and those at the ends are dropped, so "  A   = B " gives "A = B". At
// 60 characters the text is cut and "..." added, so the result has at most 63.
std::string folded_text(std::string_view source, std::size_t begin, std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end && i < source.size(); ++i) {
    char c = source[i];
    bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\r' || c == '\t';
    if (blank && (text.empty() || text.back() == ' ')) continue;
    text += blank ? ' ' : c;
    if (text.size() >= kTextWidth) {
      text += "...";
      return text;
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace fort2pli::pli
