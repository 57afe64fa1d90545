// What a translation tells an observer that maps its output to its input (the translation
// report): every card, every statement left out, every diagnostic and every PUNLIST line, and
// at the end of each unit where its PUNLIST lines came from. Without an observer the translator
// does none of this work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/records.h"

namespace fort2pli {

// Input lines first..last, both included.
struct LineRange {
  long first = 0;
  long last = 0;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

// `lines` consecutive PUNLIST lines that came from the same input lines: those of `from[0]`,
// and of `from[1]` too when `ranges` is 2. With `ranges` 0 the lines are mapped to nothing.
// Most statements give one or two lines, so a unit's map is a run a statement, not a line.
struct SourceRun {
  std::uint32_t lines = 0;
  std::uint32_t ranges = 0;
  LineRange from[2];
};

// A unit is done: copied to PUNLIST, or (`written` false) abandoned at the end of the deck.
struct UnitDone {
  std::string_view name;  // of its SUBROUTINE or FUNCTION, empty for a main program
  bool written = false;
  long statements = 0;  // the statements the unit read, comments not counted
  // Where its PUNLIST lines came from: the first `declist_lines` lines told were copied from
  // DECLIST, the `prglist_lines` after them from PRGLIST. The runs of each work file cover its
  // items in order; lines past a file's runs are mapped to nothing, and runs past its lines
  // (a file whose items could not all be read back) are not the map of any line. The observer
  // may take the runs, swapping them for empty records of its own: the translator empties
  // them for the next unit in any case.
  Records<SourceRun>* declist = nullptr;
  Records<SourceRun>* prglist = nullptr;
  std::size_t declist_lines = 0, prglist_lines = 0;
  bool stopped = false;  // abandoned because the run was stopped, not because the deck ended
};

class TranslationObserver {
 public:
  virtual ~TranslationObserver() = default;
  // Every input line as read, cut to 80 columns. Events of a unit come before its unit_end.
  virtual void card(long line, std::string_view text) = 0;
  // A statement that was reported and gave no PL/I at all.
  virtual void left_out(LineRange cards) = 0;
  // A diagnostic of the listing, on the input line of the statement's last card.
  virtual void diagnostic(long line, std::string_view message) = 0;
  // The card read with an END card holds text and is dropped with it.
  virtual void discarded(long line) = 0;
  // A line written to PUNLIST (before it is folded at 120 columns); UnitDone says where it
  // came from. `lasting`: the text stays where it is until unit_end returns, so that an
  // observer done with the unit by then may keep the view instead of a copy.
  virtual void pli_line(std::string_view text, bool lasting) = 0;
  virtual void unit_end(const UnitDone& unit) = 0;
  // The runs of PRGLIST's items so far, told while a long unit goes on: an observer that keeps
  // them takes them all, leaving `runs` empty, so that the translator need not hold them; the
  // runs told with unit_end follow them. Left alone, they come with unit_end.
  virtual void source_runs(Records<SourceRun>& runs) { (void)runs; }
};

}  // namespace fort2pli
