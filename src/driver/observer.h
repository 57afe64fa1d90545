// What a translation tells an observer that maps its output to its input (the translation
// report): every card, every statement, every diagnostic and every PUNLIST line with the input
// lines that produced it. Without an observer the translator does none of this work.
#pragma once

#include <cstddef>
#include <string_view>

namespace fort2pli {

// Input lines first..last, both included.
struct LineRange {
  long first = 0;
  long last = 0;
};

class TranslationObserver {
 public:
  virtual ~TranslationObserver() = default;
  // Every input line as read, cut to 80 columns. Events of a unit come before its unit_end.
  virtual void card(long line, std::string_view text) = 0;
  // A statement is done. `left_out`: it was reported and gave no PL/I at all.
  virtual void statement(LineRange cards, bool left_out) = 0;
  // A diagnostic of the listing, on the input line of the statement's last card.
  virtual void diagnostic(long line, std::string_view message) = 0;
  // The card read with an END card holds text and is dropped with it.
  virtual void discarded(long line) = 0;
  // A line written to PUNLIST (before it is folded at 120 columns), and where it came from.
  virtual void pli_line(std::string_view text, const LineRange* from, std::size_t count) = 0;
  // The unit is done: copied to PUNLIST, or (`written` false) abandoned at the end of the deck.
  // `name` is that of its SUBROUTINE or FUNCTION, empty for a main program.
  virtual void unit_end(std::string_view name, bool written) = 0;
};

}  // namespace fort2pli
