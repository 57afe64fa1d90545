// The card reader of --relaxed: a stage between the deck and the translator that rewrites a deck
// punched or typed for another system into the card form the translator reads. It applies nine
// rules in this order (the manual page tells them in full):
//
//   card rules, one card at a time:
//     1 comment markers c * ! D d in column 1 become C
//     2 a card of blanks and tabs becomes the comment card "C", except right after an END card
//     3 a tab in columns 1-6 after digits and blanks ends the label field (tab format)
//     4 every other tab becomes one blank
//     5 lower case becomes upper case in columns 1-72, outside strings and Hollerith constants
//   statement rules, on a statement's first card and its continuation cards joined:
//     6 PROGRAM name becomes comment cards
//     7 GOTO becomes GO TO
//     8 PRINT, TYPE, PUNCH, READ and ACCEPT f, list become the long forms; (u,*) becomes (u)
//   and one card of look-ahead:
//     9 a blank separator card follows every END card
//
// Memory stays flat: a statement is held only up to kMaxStatementCards cards, and no card
// allocates.
//
// A deck in card form needs none of this, and costs little: a card in card characters that no
// rule changes, and after which the bytes of the deck already in memory show no continuation
// card (or only continuation cards in card characters), goes to the translator straight from
// the deck reader, neither copied nor waiting for a card read ahead. The lines after it that lie
// whole in memory are looked at in one go, up to the first that does not pass so, and then
// handed on in turn. Every other card takes the way above.
//
// Constructed for --f77, the reader also takes two card rules of FORTRAN 77 decks, before the
// rules above see the card: a job-control card (// in columns 1-2, $ in column 1) becomes a
// comment card, and an INCLUDE card becomes a comment card followed by the cards of the file
// it names, read by the same rules (includes.h). Such cards, and END cards (whose positions
// tell the includes what messages may still name), then take the way of every card. The look
// for them is made for --f77 alone: without it, a run of lines that go on straight from the
// deck costs one test more, not one a line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/stages/includes.h"
#include "app/stages/rewrites.h"
#include "driver/files.h"
#include "driver/literals.h"

namespace fort2pli {

class RelaxedReader final : public LineSource, public RewritingStage {
 public:
  // With `f77`, the card rules of FORTRAN 77 decks too.
  explicit RelaxedReader(DeckReader& raw, const F77Settings* f77 = nullptr);
  RelaxedReader(const RelaxedReader&) = delete;
  RelaxedReader& operator=(const RelaxedReader&) = delete;

  // The next rewritten card, at most 80 columns. False at the end of the deck. `overlong` is
  // what the raw reader said of the original line (false for an inserted card).
  bool next_line(std::string_view& line, bool& overlong) override;
  // The line of the original deck that holds the card delivered last; for an inserted card
  // (a separator, or a continuation card that a longer rewritten statement needs) the line of
  // the card before it. Once a file is included, its position (includes.h), which place_of
  // turns into the file and its line.
  long line_number() const override { return streamed_ ? raw_->line_number() : card().line; }
  const std::string& name() const override { return deck_.name(); }
  InputPlace place_of(long line) const override {
    return includes_ ? includes_->place_of(line) : InputPlace{deck_.name(), line};
  }
  void stop_on(const StopFlag* stop) override {
    if (includes_) includes_->stop_on(stop);
    else deck_.stop_on(stop);
  }
  // Only a card that takes the way of the rules may have changed: a card handed on straight
  // from the deck is never told.
  void tell_rewrites_to(RewriteObserver* observer) override { rewrites_ = observer; }

  // The original text of the card delivered last (empty for an inserted card), and whether the
  // card delivered differs from it.
  std::string_view original() const {
    return streamed_ ? streamed_line_ : std::string_view(card().original, card().original_size);
  }
  bool changed() const;
  bool inserted() const { return !streamed_ && card().inserted; }

  // The statement rules look at statements of at most this many cards: the first card and 19
  // continuation cards, as many as FORTRAN IV allows (the translator keeps the first 500
  // characters of a statement, which 8 cards hold). A longer statement gets the card rules
  // only: its cards are handed on as they come, so that no statement fills memory.
  static constexpr int kMaxStatementCards = 20;

  static constexpr std::size_t kColumns = 80;
  static constexpr std::size_t kFieldWidth = 66;  // the statement field, columns 7-72
  static constexpr std::size_t kFieldEnd = 72;

 private:
  enum class Kind : std::uint8_t { kComment, kSeparator, kFirst, kContinuation };

  struct Card {
    char original[kColumns];
    char rewritten[kColumns];  // the card as the rules changed it, when they did
    std::uint8_t size = 0;
    std::uint8_t original_size = 0;
    bool is_rewritten = false;  // else the card is its original, as most cards are
    std::uint8_t field_start = 0;  // of a first card: its first non-blank from column 7 on
    Kind kind = Kind::kComment;
    bool end = false;  // a first card whose statement field holds END alone
    bool overlong = false;
    bool inserted = false;
    long line = 0;

    const char* text() const { return is_rewritten ? rewritten : original; }
    std::size_t field_end() const { return std::min<std::size_t>(size, kFieldEnd); }
    // The card's text, to be changed in place: a card that was its original becomes a copy.
    char* edit() {
      if (!is_rewritten) {
        std::memcpy(rewritten, original, kColumns);
        is_rewritten = true;
      }
      return rewritten;
    }
  };

  const Card& card() const { return *current_; }
  static const Card kBeforeFirst;

  // Cards handed on straight from the deck
  bool next_card(std::string_view& line, bool& overlong);
  // F77: made for --f77 (f77_), whose card rules cards must also pass. Each is made for
  // both, so that the lines of a run are not asked which.
  void plan_run();
  template <bool F77>
  void plan_run_for();
  bool passes_as_it_is(std::string_view line, std::string_view after);
  template <bool F77>
  bool passes_as_it_is_for(std::string_view line, std::string_view after);
  bool short_or_comment_passes(std::string_view line);
  static bool separator_follows(std::string_view after);
  template <bool F77>
  bool statement_passes(std::string_view line, std::size_t field_end, std::string_view after);
  enum class NextLine : std::uint8_t { kNoContinuation, kContinuation, kUnknown };
  static NextLine next_line_shows(std::string_view next);
  static NextLine next_line_shows_closely(std::string_view next);
  bool no_continuation_follows() const;
  template <bool F77>
  static bool clean_continuations_follow(std::string_view next, int& count);
  static std::size_t whole_line_size(std::string_view bytes);
  bool rules_leave_alone(std::string_view line);
  bool continued_if_left_alone(std::string_view line, std::string_view next, int count);

  // Card rules
  bool fill();
  bool read_card();
  bool read_line(std::string_view& line, bool& overlong);
  bool read_included_line(std::string_view& line, bool& overlong);
  bool take_include(Card& c);
  void take_line(std::string_view line, bool overlong);
  bool take_unchanged(Card& c);
  void rewrite_card(Card& c);
  void expand_tabs(Card& c);
  void raise_case(Card& c, bool lower);
  void track(Card& c);
  static bool holds_end_alone(const char* text, std::size_t field_start, std::size_t field_end);
  void pass_long_statement();
  void insert_separator();

  // Statement rules
  void apply_statement_rules();
  void join_statement();
  void join_field(const char* text, std::size_t size);
  std::size_t rewrite_statement();
  std::size_t rewrite_goto(std::size_t at);
  std::size_t rewrite_input_output(std::size_t at);
  std::size_t rewrite_unit_star(std::size_t at, std::string_view verb, std::size_t open);
  std::size_t rewrite_short_form(std::size_t at, std::string_view verb, std::string_view control);
  void make_comment_cards();
  void cut_anew(std::size_t length);

  // Looking at the joined statement
  bool is_code(std::size_t at);
  std::size_t skip_blanks(std::size_t at) const;
  bool word_at(std::size_t at, std::string_view word) const;
  bool equals_outside_parentheses();
  std::size_t closing_parenthesis(std::size_t open);
  std::size_t closing_code_parenthesis(std::size_t open);
  std::size_t comma_between(std::size_t from, std::size_t to);
  std::size_t first_outside_parentheses(char wanted, std::size_t from, std::size_t to);
  bool all_code(std::size_t from, std::size_t to);
  std::string_view joined(std::size_t from, std::size_t to) const;
  std::string_view list_from(std::size_t from) const;

  // The lines to come of the file read now, as far as they are in memory.
  BufferedLines lines() const { return BufferedLines(*raw_); }

  DeckReader& deck_;
  DeckReader* raw_;  // the deck, or the INCLUDE file read now, which numbers lines by position
  std::unique_ptr<Includes> includes_;  // with --f77
  bool f77_ = false;
  RewriteObserver* rewrites_ = nullptr;
  // The cards ready to be delivered (a statement, or one card), and the card read ahead in
  // ahead_[0]. The two buffers change places when the card read ahead begins the next cards.
  Card buffers_[2][kMaxStatementCards + 1];
  Card* cards_ = buffers_[0];
  Card* ahead_ = buffers_[1];
  int count_ = 0, delivered_ = 0;
  const Card* current_ = &kBeforeFirst;  // the card delivered last, unless it was streamed
  // The card delivered last came straight from the deck: it is the raw reader's line, which
  // stays as it is until the next card is asked for.
  bool streamed_ = false;
  std::string_view streamed_line_;
  int clean_continuations_ = 0;  // continuation cards to come, seen in card characters
  // The lines after the one read last that were seen whole in memory and pass as they are:
  // their sizes, handed on in turn from run_at_ on.
  static constexpr int kRunLines = 64;
  std::uint8_t run_sizes_[kRunLines];
  int run_size_ = 0, run_at_ = 0;
  bool have_ahead_ = false;
  bool at_end_ = false;
  bool passing_long_statement_ = false;  // delivering the cards of a statement past the bound
  bool last_was_statement_card_ = false;
  bool last_was_end_ = false;

  // Lower case is raised only on cards that have it, so the string state of a statement is
  // brought up to date only then: the first `tracked_` cards of the statement have been fed to
  // `tracker_`.
  LiteralTracker tracker_;
  int tracked_ = 0;

  // The statement being rewritten: its fields joined, which characters are code (known for the
  // first `coded_`), the new text.
  char joined_[kMaxStatementCards * kFieldWidth];
  std::size_t joined_size_ = 0;
  bool code_[kMaxStatementCards * kFieldWidth];
  std::size_t coded_ = 0;
  LiteralTracker code_tracker_;
  char rewritten_[kMaxStatementCards * kFieldWidth + 16];
};

// Writes every card of `deck` to `out`, one a line: the deck the translator reads. A card that
// ends with a carriage return gets one more, which the card reader takes off again. A line of
// the deck longer than 80 columns is reported on `messages` as a translation reports it.
void print_deck(RelaxedReader& deck, Output& out, Output& messages);

}  // namespace fort2pli
