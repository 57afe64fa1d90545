// The PL/I lines the translation writes, as text of PL/I rather than of FORTRAN: where their
// strings lie, how a line too long is broken without breaking a string, and how a statement its
// 200-character cut left inside a string is closed.
//
// In PL/I text only apostrophe strings ('' inside stands for one apostrophe, and a bit string
// has its B after the closing one) and comments are not code. There are no Hollerith constants,
// so the FORTRAN reader of literals.h does not apply: it would take the 3H of the name A_3H for
// the count of a Hollerith constant and lose its place.
#pragma once

#include <cstddef>
#include <string_view>

#include "driver/text.h"

namespace fort2pli {

// What a string that cannot fit on a line of its own becomes where the line is full.
enum class LongString {
  kPieces,  // it ends a piece there and goes on as the next after " || ": pieces of an expression
  kRunsOn,  // it runs on to the next line, as a PL/I constant may: an INITIAL item, say
};

// Where one line of a long text ends. The line holds text[begin, at); a blank or comma at `at`
// begins the next line.
struct LineBreak {
  std::size_t at = 0;
  bool piece = false;     // `at` is inside a string, which the line ends a piece of
  bool bits = false;      // of a bit string, whose pieces end in 'B
  std::size_t code = 0;   // a place at or before `at` outside every string and comment
};

struct LineRoom {
  std::size_t begin = 0;        // where the line's text begins
  std::size_t code = 0;         // a place at or before `begin` outside every string and comment
  std::size_t first_break = 0;  // the first place where the line may end, past its indentation
  std::size_t room = 0;         // the characters of the text the line can hold
  std::size_t string_room = 0;  // the longest string a line of its own can hold
  LongString long_string = LongString::kPieces;
};

// The end of a line that cannot hold the rest of `text`. Where the line is full, a string it
// would cut is written on the next line, the line ending before it (at the blank or comma
// before it, if there is one), or, when it cannot fit on a line of its own, in part: the line
// ends with the characters that fit, as a piece of it or running on ('' is never parted).
// Otherwise the line ends at the last blank or comma outside the strings, at or before the
// place where it is full, and where it is full when there is none.
LineBreak break_line(std::string_view text, const LineRoom& line);

// An executable line holds 71 characters: columns 1 to 71, column 72 being left free.
inline constexpr std::size_t kStatementLineMost = 71;

// Writes the executable line `text`, which begins with its indentation, as lines of at most 71
// characters, each after the first indented by `indent`. Strings are never broken: a string
// too long for a line is written as pieces 'ABC' || 'DEF', each a whole constant.
template <class Write>
void fold_statement_line(std::string_view text, std::string_view indent, Write&& write) {
  // The indentation is at most 30 columns (BlockStack::kIndentMax): a line always has room.
  constexpr std::string_view kPieceLead = " || '";  // before the next piece of a string
  const Text<kStatementLineMost> piece_lead = join<kStatementLineMost>(indent, kPieceLead);
  LineRoom line{0, 0, indent.size() + 1, kStatementLineMost, kStatementLineMost - indent.size() - 1,
                LongString::kPieces};
  std::string_view lead;  // what the line holds before its text: nothing on the first line
  for (;;) {
    if (text.size() - line.begin <= line.room)
      return write(join<kStatementLineMost>(lead, text.substr(line.begin)).view());
    const LineBreak b = break_line(text, line);
    const std::string_view close = !b.piece ? "" : b.bits ? "'B" : "'";
    write(join<kStatementLineMost>(lead, text.substr(line.begin, b.at - line.begin), close).view());
    lead = b.piece ? piece_lead.view() : indent;
    line.begin = b.at;
    line.code = b.code;
    line.first_break = b.at + 1;
    line.room = kStatementLineMost - lead.size();
  }
}

// Writes `text` as lines of at most `most` characters, breaking no string that fits on a line:
// a longer one runs on from one line to the next. For the lines of a file that are never
// folded, but cut where they outgrow the file's width.
template <class Write>
void split_long_line(std::string_view text, std::size_t most, Write&& write) {
  LineRoom line{0, 0, 1, most, most - 1, LongString::kRunsOn};
  while (text.size() - line.begin > most) {
    const LineBreak b = break_line(text, line);
    write(text.substr(line.begin, b.at - line.begin));
    line.begin = b.at;
    line.code = b.code;
    line.first_break = b.at + 1;
  }
  write(text.substr(line.begin));
}

// Closes a statement line its 200-character cut left inside a string: the string, the
// parentheses still open, and the statement with ";", all within the 200 characters. The last
// characters of the string make the room (the code before it too, when even the empty string
// would not fit). False, the line untouched, when it does not end inside a string.
bool close_cut_string(Text<200>& line);

}  // namespace fort2pli
