// Where a string or a Hollerith constant begins and ends: the one home of that knowledge, for
// every reader of statement text that must tell literal text from code.
//
// A statement's characters are fed one at a time, in order, across its cards' statement fields
// (each padded to 66 columns, so that a constant running on to the next card counts its blanks).
// Inside an apostrophe string '' stands for one apostrophe; a Hollerith constant is a count nH
// and the n characters after the H.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/text.h"

namespace fort2pli {

class LiteralTracker {
 public:
  // With `quotes`, FORTRAN 77's "..." is a string too ("" inside for one quote).
  explicit LiteralTracker(bool quotes = false) : quotes_(quotes) {}

  // Takes the next character of the statement; true when it is literal text: a character
  // inside a string (not its apostrophes) or one of a Hollerith constant's n characters.
  bool literal(char c) {
    switch (mode_) {
      case Mode::kCode:
        return code(c);
      case Mode::kString:
        if (c == delimiter_) mode_ = Mode::kStringQuote;
        return c != delimiter_;
      case Mode::kStringQuote:
        if (c == delimiter_) {  // '' inside a string: one apostrophe, and the string goes on
          mode_ = Mode::kString;
          return false;
        }
        mode_ = Mode::kCode;
        before_ = delimiter_;
        return code(c);
      case Mode::kHollerith:
        if (--count_ == 0) mode_ = Mode::kCode;
        if (c != ' ') before_ = c;
        return true;
    }
    return false;
  }

  // Whether the characters taken so far end in code: outside every literal, or at the
  // character after a string's closing apostrophe.
  bool in_code() const { return mode_ == Mode::kCode; }

  // Takes n blanks, as n calls of literal(' ') would.
  void blanks(std::size_t n) {
    if (n == 0) return;
    literal(' ');
    --n;
    // After the first, a blank changes nothing but the count of a Hollerith constant.
    if (mode_ == Mode::kHollerith) {
      std::int64_t taken = std::min<std::int64_t>(static_cast<std::int64_t>(n), count_);
      count_ -= taken;
      if (count_ == 0) mode_ = Mode::kCode;
    }
  }

 private:
  enum class Mode : std::uint8_t { kCode, kString, kStringQuote, kHollerith };

  // A digit run counts a Hollerith constant when no letter, digit or period stands before it
  // (blanks skipped) and H follows it directly: so X1H and 2.5H do not, nor do the digits of
  // 1 2H. Lower case counts as the letters it stands for.
  bool code(char c) {
    constexpr std::int64_t kCountLimit = std::int64_t{1} << 50;  // more than any deck holds
    if (is_digit(c)) {
      if (!in_digits_) {
        in_digits_ = true;
        digits_may_count_ = !(is_letter(before_) || is_digit(before_) || before_ == '.');
        count_ = 0;
      }
      count_ = std::min(count_ * 10 + (c - '0'), kCountLimit);
      before_ = c;
      return false;
    }
    bool hollerith = (c == 'H' || c == 'h') && in_digits_ && digits_may_count_ && count_ > 0;
    in_digits_ = false;
    if (hollerith)
      mode_ = Mode::kHollerith;  // count_ holds the number of its characters
    else if (c == '\'' || (c == '"' && quotes_)) {
      mode_ = Mode::kString;
      delimiter_ = c;
    }
    if (c != ' ') before_ = c;
    return false;
  }
  static bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }

  Mode mode_ = Mode::kCode;
  bool quotes_ = false;
  char delimiter_ = '\'';         // of the string being read
  bool in_digits_ = false;         // the character before was a digit of a run
  bool digits_may_count_ = false;  // that run may be a Hollerith count
  std::int64_t count_ = 0;         // the run's value, then the Hollerith characters left
  char before_ = 0;                // the last non-blank character
};

// The length of the apostrophe string at the front of `text`, which begins with its opening
// apostrophe: to its closing apostrophe included ('' inside is one apostrophe, not the end), or
// all of `text` when none closes it.
inline std::size_t string_length(std::string_view text) {
  LiteralTracker tracker;
  tracker.literal('\'');
  for (std::size_t i = 1; i < text.size(); ++i) {
    tracker.literal(text[i]);
    if (tracker.in_code()) return i;
  }
  return text.size();
}

// Whether the parentheses that `rest` goes on inside (it begins just after their "(") hold one
// of the characters `wanted` of their own: outside strings and inner parentheses.
inline bool parentheses_hold(std::string_view rest, std::string_view wanted) {
  int depth = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '\'') {
      i += string_length(rest.substr(i)) - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth-- == 0) return false;
    } else if (depth == 0 && wanted.find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace fort2pli
