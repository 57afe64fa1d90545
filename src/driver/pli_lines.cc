#include "driver/pli_lines.h"

#include <algorithm>
#include <array>

namespace fort2pli {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '$' || c == '@';
}

// A string or a comment of PL/I text: [begin, end), end the text's size when it is not closed.
struct Literal {
  std::size_t begin = kNone, end = kNone;
  bool comment = false;
  bool closed = false;
};

// The string that opens at text[start], an apostrophe: to just past its closing apostrophe,
// and past the B of a bit string; to the text's end when the text ends inside it.
Literal string_at(std::string_view text, std::size_t start) {
  for (std::size_t i = start + 1;;) {
    const std::size_t quote = text.find('\'', i);
    if (quote == kNone) return {start, text.size(), false, false};
    if (quote + 1 < text.size() && text[quote + 1] == '\'') {  // '' inside
      i = quote + 2;
      continue;
    }
    std::size_t end = quote + 1;
    const bool bits = end < text.size() && text[end] == 'B' &&
                      !(end + 1 < text.size() && is_name_character(text[end + 1]));
    return {start, end + (bits ? 1 : 0), false, true};
  }
}

// The first string or comment that begins at or after `from`, a place in code; begin kNone
// when there is none.
Literal next_literal(std::string_view text, std::size_t from) {
  for (std::size_t i = from; (i = text.find_first_of("'/", i)) != kNone; ++i) {
    if (text[i] == '\'') return string_at(text, i);
    if (i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      return close == kNone ? Literal{i, text.size(), true, false} : Literal{i, close + 2, true, true};
    }
  }
  return {};
}

// Where a string's characters end: at its closing apostrophe, or at the text's end.
std::size_t content_end(std::string_view text, const Literal& string) {
  if (!string.closed) return string.end;
  return string.end - (text[string.end - 1] == 'B' ? 2 : 1);
}

// The last place between two characters of a string, from `from` (one such place) up to `end`,
// that is at most `limit`: the two apostrophes of '' are never parted.
std::size_t last_character_end(std::string_view text, std::size_t from, std::size_t end,
                               std::size_t limit) {
  std::size_t at = from;
  while (at < end) {
    std::size_t next = at + (text[at] == '\'' ? 2 : 1);  // '' is one character of the string
    if (next > limit) break;
    at = next;
  }
  return at;
}

// The last blank or comma in text[from, to), or kNone.
std::size_t last_break_place(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = std::min(to, text.size()); i-- > from;)
    if (text[i] == ' ' || text[i] == ',') return i;
  return kNone;
}

// Whether an operand may come next after `code`: it ends (blanks aside) with an operator, an
// opening parenthesis, a comma or an equals sign.
bool expects_operand(std::string_view code) {
  const std::size_t last = code.find_last_not_of(' ');
  return last != kNone && std::string_view("(,=&|+-*/<>^\xAA").find(code[last]) != kNone;
}

}  // namespace

LineBreak break_line(std::string_view text, const LineRoom& line) {
  const std::size_t full = line.begin + line.room;  // the line holds text[begin, full)
  // The strings and comments from a place in code up to where the line is full: the last blank
  // or comma outside the strings, and the string or comment the full line would cut.
  std::size_t blank = kNone, blank_code = kNone, full_code = full;
  Literal cut;  // a string
  for (std::size_t from = line.code;;) {
    const Literal l = next_literal(text, from);
    const std::size_t in_code =
        last_break_place(text, std::max(from, line.first_break), std::min(l.begin, full + 1));
    if (in_code != kNone) blank = blank_code = in_code;
    if (l.begin >= full) break;
    if (l.comment) {  // its blanks break a line as those of code do
      const std::size_t in_comment =
          last_break_place(text, std::max(l.begin, line.first_break), std::min(l.end, full + 1));
      if (in_comment != kNone) blank = in_comment, blank_code = l.begin;
      if (l.end > full) {
        full_code = l.begin;
        break;
      }
    } else if (l.end > full) {
      cut = l;
      full_code = l.begin;
      break;
    }
    from = l.end;
  }
  if (cut.begin != kNone) {
    if (cut.begin < line.begin || cut.end - cut.begin > line.string_room) {
      // A string too long for a line of its own: the line ends with the characters of it that
      // fit, if one at least does, as a piece of it or running on.
      const bool pieces = line.long_string == LongString::kPieces;
      const bool bits = cut.closed && text[cut.end - 1] == 'B';
      const std::size_t close = !pieces ? 0 : bits ? 2 : 1;
      const std::size_t first = std::max(cut.begin + 1, line.begin);
      const std::size_t at = last_character_end(text, first, content_end(text, cut), full - close);
      if (at > first) return {at, pieces, pieces && bits, cut.begin};
    }
    // Before the string, at the blank or comma before it if there is one.
    if (blank != kNone && blank + 1 == cut.begin) return {blank, false, false, blank_code};
    if (cut.begin >= line.first_break) return {cut.begin, false, false, cut.begin};
  }
  if (blank != kNone) return {blank, false, false, blank_code};
  return {full, false, false, full_code};
}

bool close_cut_string(Text<200>& line) {
  const std::string_view text = line;
  constexpr std::size_t kMost = Text<200>::capacity;
  // The parentheses open at each place in code up to the string the line ends inside; -1 at a
  // place inside a string or a comment.
  std::array<short, kMost + 1> open_at;
  open_at.fill(-1);
  short depth = 0;
  std::size_t from = 0;
  Literal l;
  for (;; from = l.end) {
    l = next_literal(text, from);
    for (std::size_t i = from; i < std::min(l.begin, text.size()); ++i) {
      open_at[i] = std::max<short>(depth, 0);
      depth = static_cast<short>(depth + (text[i] == '(') - (text[i] == ')'));
    }
    if (l.begin == kNone || (l.comment && !l.closed)) return false;
    if (!l.comment && !l.closed) break;
  }
  const std::size_t open = l.begin;
  open_at[open] = std::max<short>(depth, 0);
  // After the text kept: the string's close (' or ''), the parentheses still open and ";".
  auto room_after = [&](std::size_t place, std::size_t close) {
    const std::size_t after = close + static_cast<std::size_t>(open_at[place]) + 1;
    return after <= kMost ? kMost - after : 0;
  };
  Text<200> closed;
  std::size_t at = open;
  if (open + 1 <= room_after(open, 1)) {
    closed.append(text.substr(0, last_character_end(text, open + 1, text.size(), room_after(open, 1))),
                  "'");
  } else {
    // No room for even the empty string where it opens: the code before it gives way, to the
    // last place in code where an empty string and the closing fit and an operand may stand
    // (after an operator, a parenthesis or a comma), or else to the last place where they fit.
    auto fits_at = [&](std::size_t place) { return open_at[place] >= 0 && place <= room_after(place, 2); };
    std::size_t last = open;
    while (last > 0 && !fits_at(last)) --last;
    for (at = last; at > 0 && !(fits_at(at) && expects_operand(text.substr(0, at))); --at) {
    }
    if (at == 0) at = last;
    closed.append(text.substr(0, at), "''");
  }
  for (short i = 0; i < open_at[at]; ++i) closed += ')';
  closed += ';';
  line = closed;
  return true;
}

}  // namespace fort2pli
