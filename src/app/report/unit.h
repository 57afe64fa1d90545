// One program unit as the report shows it, what a deck's page counted, and where a finished
// unit goes: what the recorder, the page thread and the page writer hand each other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/report/tape.h"
#include "driver/observer.h"
#include "driver/records.h"
#include "driver/text.h"

namespace fort2pli::report {

using fort2pli::LineRange;
using fort2pli::SourceRun;

enum class MarkKind : std::uint8_t {
  kNotTranslated,      // a statement that was reported and left out of the PL/I
  kDiscardedAfterEnd,  // the card read with an END card and dropped with it
  kUnitLost,           // a unit the deck ends inside: it never reaches PUNLIST
  kInterrupted,        // the unit the translation was stopped in: it never reaches PUNLIST
};

// One program unit as the report shows it: its cards, what was said about them, and its PL/I
// lines with the map of the input lines that produced them. Filled by the translation, handed
// to the writer, then cleared for the next unit. Each sequence is a tape of records that keeps
// its memory from one unit to the next, so that a card or line costs no allocation, and that
// goes to a file once it outgrows its bound (spill_to), so that a unit of any length takes the
// same memory.
class Unit {
 public:
  struct Card {
    long line = 0;  // its input line
    // 0: a card of the deck; k: the k-th card a reader stage inserted after the card of `line`
    std::uint32_t inserted = 0;
    bool alone = false;         // an inserted card that continues no statement (a separator)
    bool has_original = false;  // a card a reader stage changed from `original`
    std::string_view text, original;
  };
  struct Diagnostic {
    long line;
    std::string_view message;
  };
  struct Mark {
    LineRange lines;
    MarkKind kind;
  };

  std::string name;     // the procedure's name, or empty when it has none (yet)
  long statements = 0;  // statements of the unit, for the share translated
  // The translation stopped in this unit, or just after it: the line of the last card it read
  // (0: none). -1: it did not stop here.
  long interrupted_at = -1;

  void spill_to(SpillPlace* place);  // where the tapes go past their bound (null: nowhere)
  void clear();
  std::uint64_t size_in_bytes() const;    // about: the texts and records, in memory or in files
  std::size_t capacity_in_bytes() const;  // the memory kept, with the room for more

  void add_card(long line, std::string_view text) {
    char* at = cards_.room(sizeof(CardHead) + text.size());
    CardHead head{line, static_cast<std::uint32_t>(text.size()), false};
    std::memcpy(at, &head, sizeof head);
    copy_line_bytes(at + sizeof head, text.data(), text.size());
    cards_.wrote(sizeof head + text.size());
    count_card(line);
  }
  void add_changed_card(long line, std::string_view text, std::string_view original);
  // The `inserted`-th card a reader stage inserted after the card of `line`.
  void add_inserted_card(long line, std::uint32_t inserted, bool alone, std::string_view text);
  void add_diagnostic(long line, std::string_view message);
  void add_mark(LineRange lines, MarkKind kind);
  // A PL/I line whose source the map (take_map) gives.
  void add_pli_line(std::string_view text) {
    char* at = pli_.room(sizeof(PliHead) + text.size());
    PliHead head{static_cast<std::uint32_t>(text.size()), false};
    std::memcpy(at, &head, sizeof head);
    copy_line_bytes(at + sizeof head, text.data(), text.size());
    pli_.wrote(sizeof head + text.size());
    ++pli_lines_;
  }
  // A PL/I line kept as a view of `text`, which must last until the unit has been written.
  void add_pli_line_view(std::string_view text) {
    char* at = pli_.room(sizeof(PliHead) + sizeof(const char*));
    PliHead head{static_cast<std::uint32_t>(text.size()), true};
    const char* data = text.data();
    std::memcpy(at, &head, sizeof head);
    std::memcpy(at + sizeof head, &data, sizeof data);
    pli_.wrote(sizeof head + sizeof data);
    ++pli_lines_;
  }
  // A PL/I line and its source (at most two ranges; none: mapped to nothing).
  void add_pli_line(std::string_view text, std::initializer_list<LineRange> from);
  // Runs of PRGLIST's lines told before the unit's end: kept ahead of those take_map gives.
  // `runs` is left empty.
  void add_early_runs(Records<SourceRun>& runs);
  // The map of the PL/I lines: the first `declist_lines` come from DECLIST and have the runs
  // `declist`, the `prglist_lines` after them those of PRGLIST. The runs are taken, each
  // swapped for the unit's own emptied records.
  void take_map(Records<SourceRun>* declist, std::size_t declist_lines,
                Records<SourceRun>* prglist, std::size_t prglist_lines);
  // Calls each(run, first, count) for every stretch of `count` PL/I lines from one source,
  // from line `first` on, in order: lines the map does not cover come with a run of no ranges.
  template <typename Each>
  void each_source(Each each) const;

  std::uint64_t cards() const { return cards_told_; }
  long first_line() const;                       // of the first card, when there is one
  long last_line() const { return last_line_; }  // of the last card, when there is one
  std::uint64_t pli_lines() const { return pli_lines_; }

 private:
  // The records of the tapes.
  struct CardHead {  // followed by the text, then a CardNote if `noted`
    std::int64_t line;
    std::uint32_t size;
    std::uint32_t noted;
  };
  struct CardNote {  // of a card a reader stage changed or inserted; followed by the original
    std::uint32_t original_size, inserted, flags;
  };
  static constexpr std::uint32_t kHasOriginal = 1, kAlone = 2;
  struct PliHead {  // followed by the text, or a pointer to it
    std::uint32_t size;
    std::uint32_t view;
  };
  struct DiagnosticHead {  // followed by the message
    std::int64_t line;
    std::uint64_t size;
  };

 public:
  // The cards, in order.
  class CardReader {
   public:
    explicit CardReader(const Unit& unit) : tape_(unit.cards_) {}
    bool next(Card& card) {  // false after the last
      const char* p = tape_.need(sizeof(CardHead));
      if (!p) return false;
      CardHead head;
      std::memcpy(&head, p, sizeof head);
      if (head.noted) return next_noted(card, head);
      p = tape_.need(sizeof head + head.size);
      if (!p) return false;  // the rest of the tape was lost
      card = {head.line, 0, false, false, std::string_view(p + sizeof head, head.size), {}};
      tape_.skip(sizeof head + head.size);
      return true;
    }

   private:
    bool next_noted(Card& card, const CardHead& head);
    TapeReader tape_;
  };
  // The PL/I lines, in order.
  class PliReader {
   public:
    explicit PliReader(const Unit& unit) : tape_(unit.pli_) {}
    std::string_view next() {  // the next line; empty where the tape was lost
      PliHead head;
      const char* p = tape_.need(sizeof head);
      if (!p) return {};
      std::memcpy(&head, p, sizeof head);
      if (head.view) return next_view(head);
      p = tape_.need(sizeof head + head.size);
      if (!p) return {};
      tape_.skip(sizeof head + head.size);
      return {p + sizeof head, head.size};
    }

   private:
    std::string_view next_view(const PliHead& head);
    TapeReader tape_;
  };
  template <typename Item, typename Late>
  class InLineOrder;
  using Diagnostics = InLineOrder<Diagnostic, std::pair<long, std::string>>;
  using Marks = InLineOrder<Mark, Mark>;
  Diagnostics diagnostics() const;  // in the order of their lines, in the order told on one
  Marks marks() const;              // the same, by their first lines

 private:
  void count_card(long line) {
    last_line_ = line;
    ++cards_told_;
  }
  void add_noted_card(long line, std::string_view text, const CardNote& note,
                      std::string_view original);
  template <typename Count>
  std::uint64_t bytes_counted(Count count) const;

  Tape cards_, diagnostics_, marks_, pli_;
  // What the translation tells in the order of the lines nearly always; what comes out of it
  // (the mark of a unit lost, told at its end) waits here, in line order.
  std::vector<std::pair<long, std::string>> late_diagnostics_;
  std::vector<Mark> late_marks_;
  long last_diagnostic_line_ = std::numeric_limits<long>::min();
  long last_mark_line_ = std::numeric_limits<long>::min();
  std::uint64_t cards_told_ = 0, pli_lines_ = 0;
  long last_line_ = 0;
  struct MapPart {  // the lines of one work file and their runs
    Records<SourceRun> runs;
    std::size_t lines = 0;
  };
  MapPart map_[2];   // DECLIST's lines, then PRGLIST's
  Tape early_runs_;  // PRGLIST's runs told before the unit's end, as SourceRun records
};

// The diagnostics or marks of a unit in the order of their lines: those of the tape, told in
// that order, merged with those told out of it. On one line, those told first come first.
template <typename Item, typename Late>
class Unit::InLineOrder {
 public:
  InLineOrder(const Tape& tape, const std::vector<Late>& late) : tape_(tape), late_(late) {
    on_tape_ = read();
    choose();
  }
  const Item* peek() const { return current_; }  // null after the last
  void pop() {
    if (current_ == &from_tape_) {
      tape_.skip(record_size_);
      on_tape_ = read();
    } else {
      ++next_late_;
    }
    choose();
  }

 private:
  static long line_of(const Diagnostic& d) { return d.line; }
  static long line_of(const Mark& m) { return m.lines.first; }
  bool read();  // the next record of the tape into from_tape_
  void choose() {
    bool late = next_late_ < late_.size();
    if (late) late_item(late_[next_late_]);
    if (late && on_tape_) late = line_of(from_late_) < line_of(from_tape_);
    current_ = late ? &from_late_ : on_tape_ ? &from_tape_ : nullptr;
  }
  void late_item(const std::pair<long, std::string>& d) { from_late_ = {d.first, d.second}; }
  void late_item(const Mark& m) { from_late_ = m; }

  TapeReader tape_;
  const std::vector<Late>& late_;
  std::size_t next_late_ = 0, record_size_ = 0;
  bool on_tape_ = false;
  Item from_tape_{}, from_late_{};
  const Item* current_ = nullptr;
};

template <>
inline bool Unit::Diagnostics::read() {
  const char* p = tape_.need(sizeof(DiagnosticHead));
  if (!p) return false;
  DiagnosticHead head;
  std::memcpy(&head, p, sizeof head);
  record_size_ = sizeof head + static_cast<std::size_t>(head.size);
  p = tape_.need(record_size_);
  if (!p) return false;
  from_tape_ = {static_cast<long>(head.line),
                std::string_view(p + sizeof head, static_cast<std::size_t>(head.size))};
  return true;
}

template <>
inline bool Unit::Marks::read() {
  const char* p = tape_.need(sizeof(Mark));
  if (!p) return false;
  std::memcpy(&from_tape_, p, sizeof(Mark));
  record_size_ = sizeof(Mark);
  return true;
}

inline Unit::Diagnostics Unit::diagnostics() const {
  return Diagnostics(diagnostics_, late_diagnostics_);
}

inline Unit::Marks Unit::marks() const { return Marks(marks_, late_marks_); }

template <typename Each>
void Unit::each_source(Each each) const {
  std::size_t line = 0, total = static_cast<std::size_t>(pli_lines_);
  for (int part = 0; part < 2; ++part) {
    std::size_t end = std::min(total, line + map_[part].lines);
    auto cover = [&](const SourceRun& run) {  // false once the part's lines are covered
      if (line == end) return false;
      std::size_t count = std::min<std::size_t>(run.lines, end - line);
      each(run, line, count);
      line += count;
      return true;
    };
    bool more = true;
    if (part == 1) {
      TapeReader early(early_runs_);
      SourceRun run;
      for (const char* p; more && (p = early.need(sizeof run)); early.skip(sizeof run)) {
        std::memcpy(&run, p, sizeof run);
        more = cover(run);
      }
    }
    for (std::size_t i = 0; more && i < map_[part].runs.size(); ++i) more = cover(map_[part].runs[i]);
    if (line < end) each(SourceRun{}, line, end - line);
    line = end;
  }
  if (line < total) each(SourceRun{}, line, total - line);
}

// How often one diagnostic message was given, and where first.
struct MessageCount {
  std::string message;
  long count = 0;
  long first_line = 0;
};

// What a deck's page counted: shown at the top of the page and in the batch index.
struct DeckTotals {
  long cards = 0;
  long units = 0;       // units written to PUNLIST
  long units_lost = 0;  // units the deck ended inside
  long statements = 0;
  long not_translated = 0;   // statements reported and left out
  long cards_discarded = 0;  // cards dropped after an END card
  long diagnostics = 0;
  std::vector<MessageCount> by_message;  // in the order the messages first came
  // The translation was stopped at the card of this line (0: before the first card); -1: it
  // was not stopped.
  long interrupted_at = -1;
};

// Where a finished unit goes: it is taken (its contents moved out), and `unit` is left empty.
class UnitSink {
 public:
  virtual ~UnitSink() = default;
  virtual void take(Unit& unit) = 0;
  // Whether take() is done with the unit when it returns: the unit may then hold views of
  // texts that last until then.
  virtual bool done_on_taking() const { return false; }
};

}  // namespace fort2pli::report
