// One program unit as the report shows it, what a deck's page counted, and where a finished
// unit goes: what the recorder, the page thread and the page writer hand each other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
};

// One program unit as the report shows it: its cards, what was said about them, and its PL/I
// lines with the map of the input lines that produced them. Filled by the translation, handed
// to the writer, then cleared for the next unit; the texts share one pool, so once the buffers
// have grown a unit costs no allocation per card or line.
class Unit {
 public:
  struct Card {
    long line;
    std::uint32_t text_at, text_size;
  };
  // The text a rewriting stage changed the card from: the page shows it below the card.
  struct Original {
    std::uint32_t card;  // the index of the card
    std::uint32_t text_at, text_size;
  };
  struct Diagnostic {
    long line;
    std::uint32_t message_at, message_size;
  };
  struct Mark {
    LineRange lines;
    MarkKind kind;
  };
  struct PliLine {
    const char* view;  // the text where it lies, or null: at text_at in the unit's pool
    std::uint32_t text_at, text_size;
  };

  std::string name;     // the procedure's name, or empty when it has none (yet)
  long statements = 0;  // statements of the unit, for the share translated

  void clear();
  std::size_t size_in_bytes() const;  // about: the texts and the records of them
  std::size_t capacity_in_bytes() const;  // the same, with the room kept for more
  void add_card(long line, std::string_view text) {
    if (!pool_.fits(text) || cards_.full()) return add_card_making_room(line, text);
    cards_.append_unchecked(
        {line, pool_.keep_fitting(text), static_cast<std::uint32_t>(text.size())});
  }
  void add_changed_card(long line, std::string_view text, std::string_view original);
  void add_diagnostic(long line, std::string_view message);
  void add_mark(LineRange lines, MarkKind kind);
  // A PL/I line whose source the map (take_map) gives.
  void add_pli_line(std::string_view text) {
    if (!pool_.fits(text) || pli_.full()) return add_pli_line_making_room(text);
    pli_.append_unchecked(
        {nullptr, pool_.keep_fitting(text), static_cast<std::uint32_t>(text.size())});
  }
  // A PL/I line kept as a view of `text`, which must last until the unit has been written.
  void add_pli_line_view(std::string_view text) {
    if (pli_.full()) return add_pli_line_view_making_room(text);
    pli_.append_unchecked({text.data(), 0, static_cast<std::uint32_t>(text.size())});
  }
  // A PL/I line and its source (at most two ranges; none: mapped to nothing).
  void add_pli_line(std::string_view text, std::initializer_list<LineRange> from);
  // The map of the PL/I lines: the first `declist_lines` come from DECLIST and have the runs
  // `declist`, the `prglist_lines` after them those of PRGLIST. The runs are taken, each
  // swapped for the unit's own emptied records.
  void take_map(Records<SourceRun>* declist, std::size_t declist_lines,
                Records<SourceRun>* prglist, std::size_t prglist_lines);
  // Calls each(run, first, count) for every stretch of `count` PL/I lines from one source,
  // from line `first` on, in order: lines the map does not cover come with a run of no ranges.
  template <typename Each>
  void each_source(Each each) const;

  const Records<Card>& cards() const { return cards_; }
  const std::vector<Original>& originals() const { return originals_; }  // in card order
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  const std::vector<Mark>& marks() const { return marks_; }
  const Records<PliLine>& pli_lines() const { return pli_; }
  std::string_view text(const Card& c) const { return piece(c.text_at, c.text_size); }
  std::string_view text(const Original& o) const { return piece(o.text_at, o.text_size); }
  std::string_view message(const Diagnostic& d) const {
    return piece(d.message_at, d.message_size);
  }
  std::string_view text(const PliLine& p) const {
    return p.view ? std::string_view(p.view, p.text_size) : piece(p.text_at, p.text_size);
  }

 private:
  std::uint32_t keep(std::string_view s) { return pool_.keep(s); }
  std::string_view piece(std::uint32_t at, std::uint32_t size) const {
    return pool_.piece(at, size);
  }

  // The texts one after the other, in a buffer of its own, so that a card or line is kept with a
  // few moves of its bytes (most are at most 128) and no call.
  class Pool {
   public:
    Pool() = default;
    Pool(Pool&& other) noexcept { *this = std::move(other); }
    Pool& operator=(Pool&& other) noexcept {
      bytes_ = std::move(other.bytes_);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      return *this;
    }
    std::uint32_t keep(std::string_view s) {
      if (capacity_ - size_ < s.size()) grow(s.size());
      auto at = static_cast<std::uint32_t>(size_);
      if (!s.empty()) std::memcpy(bytes_.get() + size_, s.data(), s.size());
      size_ += s.size();
      return at;
    }
    // Whether keep_fitting may keep `s`: a text of a card's or line's length, with room for it.
    bool fits(std::string_view s) const {
      return s.size() <= kShort && capacity_ - size_ >= s.size();
    }
    std::uint32_t keep_fitting(std::string_view s) {
      auto at = static_cast<std::uint32_t>(size_);
      copy_line_bytes(bytes_.get() + size_, s.data(), s.size());
      size_ += s.size();
      return at;
    }
    std::string_view piece(std::uint32_t at, std::uint32_t size) const {
      return {bytes_.get() + at, size};
    }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }

   private:
    static constexpr std::size_t kShort = 128;  // copy_line_bytes copies it in moves of its own
    void grow(std::size_t more);
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
  };
  // Out of line, so that the appends in line save no registers for the calls they hardly make.
  [[gnu::noinline]] void add_card_making_room(long line, std::string_view text);
  [[gnu::noinline]] void add_pli_line_making_room(std::string_view text);
  [[gnu::noinline]] void add_pli_line_view_making_room(std::string_view text);

  template <typename Count>
  std::size_t bytes_counted(Count count) const;

  Pool pool_;
  Records<Card> cards_;
  std::vector<Original> originals_;
  std::vector<Diagnostic> diagnostics_;
  std::vector<Mark> marks_;
  Records<PliLine> pli_;
  struct MapPart {  // the lines of one work file and their runs
    Records<SourceRun> runs;
    std::size_t lines = 0;
  };
  MapPart map_[2];  // DECLIST's lines, then PRGLIST's
};

template <typename Each>
void Unit::each_source(Each each) const {
  std::size_t line = 0, total = pli_.size();
  for (const MapPart& part : map_) {
    std::size_t end = std::min(total, line + part.lines);
    for (const SourceRun& run : part.runs) {
      if (line == end) break;
      std::size_t count = std::min<std::size_t>(run.lines, end - line);
      each(run, line, count);
      line += count;
    }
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
