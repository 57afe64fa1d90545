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
  explicit PageRecorder(UnitSink& page) : page_(page), keeps_views_(page.done_on_taking()) {}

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

  // The card of input line `line`, still to come, read `original` before a reader stage
  // rewrote it: the page shows the rewritten card with its original below it.
  void card_rewritten(long line, std::string_view original) override;

 private:
  // The unit's first text, or a rewritten card: out of line, as for the appends of Unit.
  [[gnu::noinline]] void card_of_note(long line, std::string_view text);

  UnitSink& page_;
  bool keeps_views_;  // the page takes each unit whole before the translation goes on
  Unit unit_;
  bool unit_has_text_ = false;  // a card of the unit is not blank
  std::vector<std::pair<long, std::string>> originals_;  // of cards still to come
};

}  // namespace fort2pli::report
