// The translation report: one self-contained HTML page that shows every card of a deck beside
// the PL/I it became, linked line to line, and an index page for a batch of decks.
//
// The page is written unit by unit as the translation goes: the writer holds nothing but the
// unit it is given and a handful of counts. What is known only at the end (the counts and the
// diagnostics by message) is written at the end and placed at the top by the style sheet.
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

#include "app/run/translation.h"
#include "driver/files.h"
#include "driver/observer.h"
#include "driver/records.h"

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

// Copies to `out` (room for all of `text`) the bytes at the front of `text` that append_escaped
// copies as they are (printable ASCII other than & < > "), and returns how many there are: all
// of them, for nearly every card and PL/I line. Bytes of `out` past that count are unspecified.
std::size_t copy_plain(char* out, std::string_view text);

// Copies all of `text` to `out` (room for all of it) and tells whether copy_plain would have
// copied all of it.
bool copy_all_plain(char* out, std::string_view text);

// Numbers as decimal text, for line numbers: a few hundred thousand of them a page, most of them
// the one before or one more (the cards' numbers, the PL/I lines of one statement), so the last
// one is kept as text and counted up in place.
class DecimalText {
 public:
  static constexpr std::size_t kMost = 24;  // a sign and 19 digits, rounded up
  // `n` as text: kMost bytes at data() may be copied, of which size() are the digits.
  void set(long n) {
    bool same = length_ > 0 && n == last_;
    bool next = length_ > 0 && n > 0 && n == last_ + 1;
    if (!same && !(next && count_up())) format(n);
    last_ = n;
  }
  const char* data() const { return digits_; }
  std::size_t size() const { return length_; }

 private:
  bool count_up();  // adds one to the digits; false when that needs one more digit
  void format(long n);
  long last_ = 0;
  char digits_[kMost] = {};
  std::size_t length_ = 0;  // 0: none yet
};

// Writes the page of one deck to `out`: the head at construction, then each unit, then the end.
// Errors of `out` are thrown as EnvError by Output itself.
class PageWriter final : public UnitSink {
 public:
  PageWriter(Output& out, std::string_view deck_name);
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  void write_unit(const Unit& unit);
  void take(Unit& unit) override {  // written at once
    write_unit(unit);
    unit.clear();
  }
  bool done_on_taking() const override { return true; }
  // Writes the counts and the end of the page and flushes `out`; the totals are for the index.
  const DeckTotals& finish();
  // Hands what the units so far made of the page to `out`, which writes it out as it fills. The
  // writer holds at most 128 KiB of the page: it need not be told.
  void flush() { sink_.flush(); }

 private:
  long first_line_said(const Unit& unit) const;
  bool write_bare_card(long line, std::string_view text);
  void write_card(const Unit& unit, const Unit::Card* card, const Unit::Original* original);
  void write_pli_lines(const Unit& unit);
  void write_card_text(std::string_view text);
  void write_diagnostics_list(const Unit& unit);
  void write_summary();
  void count(const Unit& unit);

  // The page's bytes on their way to the output: short pieces are copied in place, literals
  // with no call at all, so that a row costs a few copies and no allocation.
  class Sink {
   public:
    explicit Sink(Output& out);
    template <std::size_t N>
    void put(const char (&literal)[N]) {
      room(N - 1);
      std::memcpy(at(), literal, N - 1);
      used_ += N - 1;
    }
    void put(std::string_view s) {
      room(s.size());
      copy_line_bytes(at(), s.data(), s.size());  // most are short: a row's start, a card
      used_ += s.size();
    }
    void put(char c) {
      room(1);
      buf_[used_++] = c;
    }
    void number(long n);
    void escaped(std::string_view text) {  // as append_escaped writes it
      // Cards and PL/I lines are printable ASCII but for rare bytes: copied as they are checked.
      room(text.size() + kLongestReference);
      if (copy_all_plain(at(), text))
        used_ += text.size();
      else
        escaped_from(text, copy_plain(at(), text));
    }
    // Room for `n` bytes, to be written at the pointer returned and kept by commit(end), where
    // `end` is past the last byte written; without commit they are not part of the page.
    char* reserve(std::size_t n) {
      room(n);
      return at();
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }
    void flush();                         // hands everything to the output

   private:
    // Larger than the output's own buffer, so that a full sink goes to the file without being
    // copied once more on the way.
    static constexpr std::size_t kSize = 1 << 17;
    static constexpr std::size_t kLongestReference = 6;  // &quot;
    char* at() { return buf_.data() + used_; }
    void room(std::size_t n) {
      if (buf_.size() - used_ < n) make_room(n);
    }
    void make_room(std::size_t n);
    void escaped_from(std::string_view text, std::size_t plain);

    Output& out_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    std::string scratch_;
    DecimalText numbers_;
  };

  Output& out_;
  Sink sink_;
  std::string deck_name_;
  DeckTotals totals_;
  long unit_number_ = 0;
  // Scratch of write_unit, kept to reuse its memory: the unit's diagnostics and marks in the
  // order of their lines, how far the card rows have shown them, the marks that cover the
  // current card, and the row being written.
  std::vector<std::uint32_t> diagnostic_order_, mark_order_;
  std::size_t next_diagnostic_ = 0, next_mark_ = 0;
  std::vector<const Unit::Mark*> active_marks_;
  DecimalText card_numbers_;    // of the cards, which go up one at a time
  DecimalText source_numbers_;  // of the PL/I lines' sources, which mostly go up one at a time
};

// Builds the units of a page from what a translation tells, and hands each to the page writer
// (or the thread that writes the page) when it is done: the translation's observer for a report.
class PageRecorder : public TranslationObserver {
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

  // For a reader that rewrites cards before the translator reads them (the relaxed reader):
  // the card of input line `line`, still to come, read `original` before it was rewritten.
  // The page shows the rewritten card with its original below it.
  void card_rewritten(long line, std::string_view original);

 private:
  // The unit's first text, or a rewritten card: out of line, as for the appends of Unit.
  [[gnu::noinline]] void card_of_note(long line, std::string_view text);

  UnitSink& page_;
  bool keeps_views_;  // the page takes each unit whole before the translation goes on
  Unit unit_;
  bool unit_has_text_ = false;  // a card of the unit is not blank
  std::vector<std::pair<long, std::string>> originals_;  // of cards still to come
};

// Translates as run_translation does, and writes the page of the deck to `page_path` as it
// goes; the page's counts go to `totals`. A page that cannot be written is a fault of the
// translation, found before the translation begins when the file cannot be created. When
// `deck` is the relaxed card reader, the page shows every card it changed with its original.
Translation run_translation_with_page(LineSource& deck, Output& listing, Output& messages,
                                      const Options& options, const std::string& page_path,
                                      DeckTotals& totals);

// One row of the batch index: a deck with its page's totals, or the fault that stopped it.
struct IndexRow {
  std::string name;  // the deck's folder name: its page is NAME/report.html
  DeckTotals totals;
  std::string fault;  // empty: translated
};

// Writes the index page of a batch: one row a deck, sortable by any column, and a totals row.
void write_index(Output& out, std::string_view title, const std::vector<IndexRow>& rows);

// How append_escaped writes a substitute for a byte.
enum class Substitutes : std::uint8_t {
  kMarked,  // in an element that says which byte it stands for: for the text of the page
  kPlain,   // the character alone: for attribute values and the page's title
};

// `text` as HTML text or attribute value, appended to `out`. Markup characters become
// references. Valid UTF-8 is copied; a byte that is not part of valid UTF-8 is shown as U+FFFD,
// except 0xAA, the not sign of the PL/I this translator writes, shown as U+00AC (¬). Control
// characters are shown as their Unicode control pictures (NUL as U+2400, tab as U+2409, DEL as
// U+2421), and the C1 controls U+0080-U+009F as U+FFFD. Each substitute takes one column, as
// the byte did on the card.
void append_escaped(std::string& out, std::string_view text,
                    Substitutes substitutes = Substitutes::kMarked);

}  // namespace fort2pli::report
