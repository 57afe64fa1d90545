#include "app/report/recorder.h"

namespace fort2pli::report {

namespace {

// Whether the card continues the statement before it, as the translator reads cards: neither a
// comment nor blank or "0" in column 6.
bool continues(std::string_view card) {
  return card.size() > 5 && card[0] != 'C' && card[5] != ' ' && card[5] != '0';
}

}  // namespace

// A reader stage tells of a card it changed or inserted just before the translator reads it;
// an inserted card has the line of the card before it, which no card of the deck shares.
void PageRecorder::card_of_note(long line, std::string_view text) {
  if (!unit_has_text_ && text.find_first_not_of(' ') != std::string_view::npos)
    unit_has_text_ = true;
  long last = unit_.cards() > 0 ? unit_.last_line() : last_line_;
  if (!originals_.empty() && originals_.front().first == line) {
    if (line == last) {
      inserted_ = line == inserted_after_ ? inserted_ + 1 : 1;
      inserted_after_ = line;
      unit_.add_inserted_card(line, inserted_, !continues(text), text);
    } else {
      unit_.add_changed_card(line, text, originals_.front().second);
    }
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
  if (unit_.cards() > 0) last_line_ = unit_.last_line();
  if (done.stopped) unit_.interrupted_at = last_line_;
  // The deck ending after a unit's separator card leaves an empty unit: nothing to show, but
  // for a stop, which the page tells.
  if (!done.written && unit_.cards() == 0) {
    if (done.stopped) hand_over();
    return;
  }
  unit_.name = done.written && done.name.empty() ? std::string_view("main program") : done.name;
  unit_.statements = done.statements;
  unit_.take_map(done.declist, done.declist_lines, done.prglist, done.prglist_lines);
  if (!done.written && unit_has_text_)
    unit_.add_mark({unit_.first_line(), unit_.last_line()},
                   done.stopped ? MarkKind::kInterrupted : MarkKind::kUnitLost);
  hand_over();
}

// The page takes the unit and leaves an emptied one, which goes on where this one spilled.
void PageRecorder::hand_over() {
  page_.take(unit_);
  unit_.spill_to(spill_);
  unit_has_text_ = false;
}

}  // namespace fort2pli::report
