// Bounded texts: every text variable of the translator has a maximum length.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace fort2pli {

class Token;

namespace detail {
// Moves n bytes of up to twice the size of Word as two Words that may overlap, both read
// before either is written.
template <typename Word>
inline void move_two_words(char* to, const char* from, std::size_t n) {
  Word first, last;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, from + n - sizeof last, sizeof last);
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + n - sizeof last, &last, sizeof last);
}
}  // namespace detail

// memmove for the short pieces texts are built from (a token, an operator, a blank): up to 16
// bytes in a few moves. Left to itself the compiler turns a copy of a length it cannot know
// into a loop of one byte a turn.
inline void move_bytes(char* to, const char* from, std::size_t n) {
  if (n > 16)
    std::memmove(to, from, n);
  else if (n >= 8)
    detail::move_two_words<std::uint64_t>(to, from, n);
  else if (n >= 4)
    detail::move_two_words<std::uint32_t>(to, from, n);
  else if (n >= 2)
    detail::move_two_words<std::uint16_t>(to, from, n);
  else if (n == 1)
    *to = *from;
}

// memcpy for a line: up to 128 bytes in at most eight moves of 16 that may overlap, the rest by
// the library. Left to itself the compiler copies a line of a bounded length with a string
// instruction, which is slow to start on lines this short.
inline void copy_line_bytes(char* to, const char* from, std::size_t n) {
  if (n <= 16) return move_bytes(to, from, n);
  struct Sixteen {
    std::uint64_t low, high;
  };
  if (n <= 32) return detail::move_two_words<Sixteen>(to, from, n);
  if (n <= 64) {
    detail::move_two_words<Sixteen>(to, from, 32);
    return detail::move_two_words<Sixteen>(to + n - 32, from + n - 32, 32);
  }
  if (n <= 128) {  // a card of the listing: 72
    for (std::size_t at = 0; at < 64; at += 32) detail::move_two_words<Sixteen>(to + at, from + at, 32);
    for (std::size_t at = n - 64; at < n; at += 32) detail::move_two_words<Sixteen>(to + at, from + at, 32);
    return;
  }
  std::memcpy(to, from, n);
}

// Blank-padded comparison: the shorter text is compared as if padded with blanks, so the
// empty text equals a text of blanks.
inline bool same(std::string_view a, std::string_view b) {
  // A plain loop, not memcmp: the texts are a few characters long, too short to pay for a call
  // (and memcmp is undefined on an empty view's null data). With a literal on one side the
  // compiler knows the bound of the loop.
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return a.find_first_not_of(' ', n) == std::string_view::npos &&
         b.find_first_not_of(' ', n) == std::string_view::npos;
}

// A text of at most N characters. Assigning or appending beyond the limit keeps the leading
// characters and drops the rest, silently.
template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t capacity = N;

  Text() = default;
  // Texts convert freely, cut to the receiving limit.
  Text(std::string_view s) { assign(s); }  // NOLINT
  Text(const char* s) { assign(s); }       // NOLINT
  template <std::size_t M>
  Text(const Text<M>& other) {  // NOLINT
    assign(other.view());
  }
  // A copy moves the characters in use, not the whole buffer.
  Text(const Text& other) { assign(other.view()); }
  Text& operator=(const Text& other) { return assign(other.view()); }
  Text& operator=(std::string_view s) { return assign(s); }
  Text& operator=(const char* s) { return assign(s); }
  template <std::size_t M>
  Text& operator=(const Text<M>& other) {
    return assign(other.view());
  }
  // A copy of the current token, kept past the next one.
  Text(const Token& token);  // NOLINT
  Text& operator=(const Token& token);

  Text& assign(std::string_view s) {
    len_ = std::min(s.size(), N);
    move_bytes(buf_, s.data(), len_);
    return *this;
  }
  Text& operator+=(std::string_view s) {
    if (len_ > N) __builtin_unreachable();  // told to the compiler, which warns of moves beyond N
    std::size_t n = std::min(s.size(), N - len_);
    move_bytes(buf_ + len_, s.data(), n);
    len_ += n;
    return *this;
  }
  Text& operator+=(char c) {
    if (len_ < N) buf_[len_++] = c;
    return *this;
  }
  // Appends several pieces, each cut in turn (the same as cutting their concatenation).
  template <typename... Pieces>
  Text& append(const Pieces&... pieces) {
    ((*this += std::string_view(pieces)), ...);
    return *this;
  }

  std::string_view view() const {
    if (len_ > N) __builtin_unreachable();  // told to the compiler, which warns of moves beyond N
    return {buf_, len_};
  }
  operator std::string_view() const { return view(); }  // NOLINT
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  char operator[](std::size_t i) const { return buf_[i]; }
  char back() const { return buf_[len_ - 1]; }
  void clear() { len_ = 0; }
  void pop_back() {
    if (len_ > 0) --len_;
  }
  // Removes the first n characters (all of them when there are fewer).
  void remove_prefix(std::size_t n) {
    n = std::min(n, len_);
    std::memmove(buf_, buf_ + n, len_ - n);
    len_ -= n;
  }

 private:
  friend class PliOut;
  std::size_t len_ = 0;
  char buf_[N];
};

// Where an expression level writes its PL/I text: the end of a text of its caller's, which all
// the levels of one expression append to in turn instead of each returning a text of its own.
// Every level cuts what it writes at 200 characters from where it began, as the text it used
// to return was cut: a level's limit is its start plus 200, or its caller's limit when that
// comes first, and the text's own limit above all.
class PliOut {
 public:
  static constexpr std::size_t kLevelCut = 200;

  // Writes at the end of `text`.
  template <std::size_t N>
  PliOut(Text<N>& text)  // NOLINT
      : buf_(text.buf_), len_(&text.len_), start_(text.len_), limit_(N) {}

  // A level that begins where the text now ends.
  PliOut level() const { return PliOut(buf_, len_, *len_, std::min(limit_, *len_ + kLevelCut)); }
  // A handle: writing changes the text, not the handle, so a level's `out` can be const.
  const PliOut& operator+=(std::string_view s) const {
    std::size_t end = *len_;
    std::size_t n = std::min(s.size(), end < limit_ ? limit_ - end : 0);
    move_bytes(buf_ + end, s.data(), n);
    *len_ = end + n;
    return *this;
  }
  template <typename... Pieces>
  const PliOut& append(const Pieces&... pieces) const {
    ((*this += std::string_view(pieces)), ...);
    return *this;
  }
  // What this level has written so far.
  std::string_view written() const { return std::string_view(buf_ + start_, *len_ - start_); }
  // Where the text now ends, and what has been written since it ended at `end`.
  std::size_t end() const { return *len_; }
  std::string_view since(std::size_t end) const {
    return std::string_view(buf_ + end, *len_ - end);
  }
  // Forgets what this level has written.
  void erase() const { *len_ = start_; }
  // Puts `s` in front of what this level wrote; what then lies past the limit is lost.
  void prepend(std::string_view s) const {
    std::size_t n = std::min(s.size(), limit_ - start_);
    std::size_t keep = std::min(*len_ - start_, limit_ - start_ - n);
    std::memmove(buf_ + start_ + n, buf_ + start_, keep);
    std::memcpy(buf_ + start_, s.data(), n);
    *len_ = start_ + n + keep;
  }

 private:
  PliOut(char* buf, std::size_t* len, std::size_t start, std::size_t limit)
      : buf_(buf), len_(len), start_(start), limit_(limit) {}

  char* buf_;          // the caller's text
  std::size_t* len_;   // its length, which every level moves on
  std::size_t start_;  // where this level began
  std::size_t limit_;  // where its text is cut
};

// Builds a text of at most N characters from pieces.
template <std::size_t N, typename... Pieces>
Text<N> join(const Pieces&... pieces) {
  Text<N> t;
  t.append(pieces...);
  return t;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Which words of a table a token can be, from its length and its first character: sets of
// places in the table, one bit each, so that a token is compared with no word of another length
// or first letter. For tables of at most 64 words of fewer than 16 characters.
class WordIndex {
 public:
  static constexpr std::size_t kLongest = 16;

  template <typename Table, typename WordOf>
  WordIndex(const Table& table, WordOf word_of) : WordIndex(table, std::extent_v<Table>, word_of) {
    static_assert(std::extent_v<Table> <= 64, "one bit a word");
  }
  // The first `n` words of `table`, at most 64.
  template <typename Table, typename WordOf>
  WordIndex(const Table& table, std::size_t n, WordOf word_of) {
    for (std::size_t i = 0; i < n && i < 64; ++i) {
      std::string_view word = word_of(table[i]);
      by_length_[word.size()] |= std::uint64_t{1} << i;
      by_first_[static_cast<unsigned char>(word[0])] |= std::uint64_t{1} << i;
    }
  }
  std::uint64_t candidates(std::string_view token) const {
    if (token.empty() || token.size() >= kLongest) return 0;
    return by_length_[token.size()] & by_first_[static_cast<unsigned char>(token[0])];
  }
  // The place of the next candidate of `set`, which it removes.
  static std::size_t take_next(std::uint64_t& set) {
    std::size_t i = static_cast<std::size_t>(std::countr_zero(set));
    set &= set - 1;
    return i;
  }

 private:
  std::uint64_t by_length_[kLongest] = {};
  std::uint64_t by_first_[256] = {};
};

// The classes of characters the scanner tells apart, one table lookup a character.
enum CharClass : unsigned char { kOther = 0, kBlank = 1, kDigit = 2, kUpper = 4, kBreak = 8 };
inline constexpr struct CharClasses {
  unsigned char of[256] = {};
  constexpr CharClasses() {
    of[static_cast<unsigned char>(' ')] = kBlank;
    for (char c = '0'; c <= '9'; ++c) of[static_cast<unsigned char>(c)] = kDigit;
    for (char c = 'A'; c <= 'Z'; ++c) of[static_cast<unsigned char>(c)] = kUpper;
    of[static_cast<unsigned char>('_')] = kBreak;  // in a name of FORTRAN 77, as in PL/I
  }
} kCharClasses;
inline unsigned char char_class(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }

// The current token: at most 72 characters (a string whole), seen where the scanner found them
// in the statement text, so that handing out a token copies nothing. Text added to it that does not follow it
// there (a "#", or letters after a token cut at 72) makes it a copy of its own.
class Token {
 public:
  static constexpr std::size_t kMax = 72;

  // The token is `s`, cut to 72 characters, where `s` stands.
  void take(std::string_view s) { view_ = std::string_view(s.data(), std::min(s.size(), kMax)); }
  // The token is the string `s` whole, where it stands: a string is not cut at 72 characters.
  void take_string(std::string_view s) { view_ = s; }
  Token& operator=(std::string_view s) {  // a copy: `s` may not outlive the token
    own_ = s;
    view_ = own_.view();
    return *this;
  }
  Token& operator+=(std::string_view s) {
    if (s.empty()) return *this;
    if (view_.data() + view_.size() == s.data() && view_.data() != own_.view().data()) {
      view_ = std::string_view(view_.data(), std::min(view_.size() + s.size(), kMax));
    } else {
      own_ = view_;
      own_ += s;
      view_ = own_.view();
    }
    return *this;
  }
  void clear() { view_ = std::string_view(kNothing, 0); }

  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }  // NOLINT
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  char operator[](std::size_t i) const { return view_[i]; }

 private:
  // An empty token is seen somewhere too: copying from a null pointer, even nothing, is undefined.
  static constexpr char kNothing[] = "";
  std::string_view view_{kNothing, 0};
  Text<kMax> own_;
};

template <std::size_t N>
Text<N>::Text(const Token& token) {
  assign(token.view());
}
template <std::size_t N>
Text<N>& Text<N>::operator=(const Token& token) {
  return assign(token.view());
}

// Two texts that hold no blank, compared blank-padded: their lengths and bytes, in a loop too
// short to pay for a call of memcmp.
inline bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A token holds no blank: compared with a word that holds none, it is compared as a word.
inline bool same(const Token& token, std::string_view word) { return same_word(token.view(), word); }

}  // namespace fort2pli

namespace fort2pli {

// A text of at most N characters that is consumed from the front, as the scanner consumes the
// statement text, and that can take characters back in front (the give-back step).
template <std::size_t N>
class FrontText {
 public:
  static constexpr std::size_t capacity = N;

  FrontText& operator=(std::string_view s) {
    start_ = kRoom;
    len_ = std::min(s.size(), N);
    std::memmove(buf_ + start_, s.data(), len_);
    return *this;
  }
  FrontText& operator+=(std::string_view s) {
    std::size_t n = std::min(s.size(), N - len_);
    if (start_ + len_ + n > kRoom + N) {
      std::memmove(buf_ + kRoom, buf_ + start_, len_);
      start_ = kRoom;
    }
    std::memmove(buf_ + start_ + len_, s.data(), n);
    len_ += n;
    return *this;
  }
  // Puts `s` in front; what then lies beyond N characters is lost at the end.
  void prepend(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    if (n > start_) {  // no room in front: move the text to the back of the buffer first
      std::size_t keep = std::min(len_, N - n);
      std::memmove(buf_ + kRoom + N - keep, buf_ + start_, keep);
      start_ = kRoom + N - keep;
      len_ = keep;
    }
    start_ -= n;
    std::memmove(buf_ + start_, s.data(), n);
    len_ = std::min(len_ + n, N);
  }
  void remove_prefix(std::size_t n) {
    n = std::min(n, len_);
    start_ += n;
    len_ -= n;
  }
  std::string_view view() const { return {buf_ + start_, len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  char front() const { return buf_[start_]; }
  void clear() { len_ = 0; start_ = kRoom; }

 private:
  static constexpr std::size_t kRoom = 128;  // room in front for give-backs without moving
  char buf_[kRoom + N];
  std::size_t start_ = kRoom;
  std::size_t len_ = 0;
};

}  // namespace fort2pli
