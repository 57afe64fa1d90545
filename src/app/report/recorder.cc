#include "app/report/recorder.h"

namespace fort2pli::report {

void PageRecorder::card_of_note(long line, std::string_view text) {
  if (!unit_has_text_ && text.find_first_not_of(' ') != std::string_view::npos)
    unit_has_text_ = true;
  if (!originals_.empty() && originals_.front().first == line) {
    unit_.add_changed_card(line, text, originals_.front().second);
    originals_.erase(originals_.begin());
    return;
  }
  unit_.add_card(line, text);
}

void PageRecorder::card_rewritten(long line, std::string_view original) {
  originals_.emplace_back(line, original);
}

void PageRecorder::left_out(LineRange cards) { unit_.add_mark(cards, MarkKind::kNotTranslated); }

void PageRecorder::diagnostic(long line, std::string_view message) {
  unit_.add_diagnostic(line, message);
}

void PageRecorder::discarded(long line) {
  unit_.add_mark({line, line}, MarkKind::kDiscardedAfterEnd);
}

void PageRecorder::unit_end(const UnitDone& done) {
  // The deck ending after a unit's separator card leaves an empty unit: nothing to show.
  if (!done.written && unit_.cards().empty()) return;
  unit_.name = done.written && done.name.empty() ? std::string_view("main program") : done.name;
  unit_.statements = done.statements;
  unit_.take_map(done.declist, done.declist_lines, done.prglist, done.prglist_lines);
  if (!done.written && unit_has_text_)
    unit_.add_mark({unit_.cards().front().line, unit_.cards().back().line}, MarkKind::kUnitLost);
  page_.take(unit_);
  unit_has_text_ = false;
}

}  // namespace fort2pli::report
