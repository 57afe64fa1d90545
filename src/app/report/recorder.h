// Builds the units of a report page from what a translation tells.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/report/unit.h"
#include "app/stages/rewrites.h"
#include "driver/observer.h"

namespace fort2pli::report {

// Builds the units of a page from what a translation tells, and hands each to the page writer
// (or the thread that writes the page) when it is done: the translation's observer for a report,
// and the observer of the rewrites of a reader stage before it.
class PageRecorder final : public TranslationObserver, public RewriteObserver {
 public:
  // A unit's texts past memory's bound go to the files of `spill` (null: they are held).
  explicit PageRecorder(UnitSink& page, SpillPlace* spill = nullptr)
      : page_(page), keeps_views_(page.done_on_taking()), spill_(spill) {
    unit_.spill_to(spill_);
  }

  void card(long line, std::string_view text) override {
    if (unit_has_text_ && originals_.empty()) [[likely]]
      return unit_.add_card(line, text);
    card_of_note(line, text);
  }
  void left_out(LineRange cards) override;
  void diagnostic(long line, std::string_view message) override;
  void discarded(long line) override;
  void pli_line(std::string_view text, bool lasting) override {
    if (lasting && keeps_views_)
      unit_.add_pli_line_view(text);  // the page is written before the text goes
    else
      unit_.add_pli_line(text);
  }
  void unit_end(const UnitDone& done) override;
  void source_runs(Records<SourceRun>& runs) override { unit_.add_early_runs(runs); }

  // The card of input line `line`, still to come, read `original` before a reader stage
  // rewrote it, or was inserted after the card of that line: the page shows the rewritten card
  // with its original below it, and an inserted card as added.
  void card_rewritten(long line, std::string_view original) override;

 private:
  // The unit's first text, or a rewritten card: out of line, as for the appends of Unit.
  [[gnu::noinline]] void card_of_note(long line, std::string_view text);
  void hand_over();

  UnitSink& page_;
  bool keeps_views_;  // the page takes each unit whole before the translation goes on
  SpillPlace* spill_;
  Unit unit_;
  bool unit_has_text_ = false;  // a card of the unit is not blank
  std::vector<std::pair<long, std::string>> originals_;  // of cards still to come
  long last_line_ = 0;  // of the last card told, in a unit before this one
  long inserted_after_ = 0;     // the line of the last inserted card
  std::uint32_t inserted_ = 0;  // the cards inserted after that line so far
};

}  // namespace fort2pli::report
