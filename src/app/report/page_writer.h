// Writes the page of one deck: a self-contained HTML page that shows every card beside the PL/I
// it became, linked line to line.
//
// The page is written unit by unit as the translation goes: the writer holds nothing but the
// unit it is given and a handful of counts. What is known only at the end (the counts and the
// diagnostics by message) is written at the end and placed at the top by the style sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/report/html.h"
#include "app/report/unit.h"
#include "driver/files.h"

namespace fort2pli::report {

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
  // writer holds no more of the page than its buffer (128 KiB, or one longer piece) in any case:
  // it need not be told.
  void flush() { sink_.flush(); }

 private:
  // What is said of the unit's lines, in their order, as far as the card rows have shown it.
  struct Said {
    Unit::Diagnostics diagnostics;
    Unit::Marks marks;
  };
  long first_line_said(const Said& said) const;
  bool write_bare_card(long line, std::string_view text);
  void write_card(Said& said, const Unit::Card* card);
  void write_card_id(const Unit::Card& card);
  void write_pli_lines(const Unit& unit);
  void write_card_text(std::string_view text);
  void write_diagnostics_list(const Unit& unit);
  void count(const Unit::Mark& mark);
  void count(const Unit::Diagnostic& diagnostic);
  void write_interruption();
  void write_summary();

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
    // A full sink is copied into the output's buffer, twice its size, which writes the page out
    // in whole buffers.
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
  bool listed_ = false;  // a diagnostic or mark is in the diagnostics list
  // Scratch of write_unit, kept to reuse its memory: the marks that cover the current card,
  // and those that begin on it.
  std::vector<Unit::Mark> active_marks_, began_marks_;
  DecimalText card_numbers_;    // of the cards, which go up one at a time
  DecimalText source_numbers_;  // of the PL/I lines' sources, which mostly go up one at a time
};

}  // namespace fort2pli::report
