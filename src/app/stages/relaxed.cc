#include "app/stages/relaxed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "app/stages/card_marks.h"
#include "driver/text.h"

namespace fort2pli {
namespace {

constexpr std::size_t kLabelField = 6;  // columns 1-6: label and continuation mark
constexpr std::size_t kNone = std::string_view::npos;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool is_comment_marker(char c) {
  return c == 'C' || c == 'c' || c == '*' || c == '!' || c == 'D' || c == 'd';
}

// The comment markers other than C, which a card in C passes as it is with: a table, looked up
// for nearly every card.
constexpr auto kOtherCommentMarkers = [] {
  std::array<bool, 256> marker{};
  for (int c = 0; c < 256; ++c) marker[c] = c != 'C' && is_comment_marker(static_cast<char>(c));
  return marker;
}();

bool has_lower(const char* p, std::size_t n) { return std::any_of(p, p + n, is_lower); }

bool only_blanks_and_tabs(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\t') return false;
  return true;
}

// The index of the first non-blank of [from, to) in `text`, or `to` (also when from > to).
std::size_t first_nonblank(const char* text, std::size_t from, std::size_t to) {
  while (from < to && text[from] == ' ') ++from;
  return std::min(from, to);
}

bool digits_and_blanks(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ' && !is_digit(p[i])) return false;
  return true;
}

// A statement number, a name, or "*": what the short input/output forms take as format.
bool is_short_form_format(std::string_view f) {
  if (f == "*") return true;
  if (f.empty()) return false;
  if (is_digit(f[0])) return std::all_of(f.begin(), f.end(), is_digit);
  return is_upper(f[0]) &&
         std::all_of(f.begin(), f.end(), [](char c) { return is_upper(c) || is_digit(c); });
}

// The short input/output statements and the long form each becomes.
struct ShortForm {
  std::string_view verb;
  std::string_view control;  // the new verb and the unit, up to the format
};
constexpr ShortForm kShortForms[] = {
    {"PRINT", "WRITE (6"}, {"TYPE", "WRITE (6"}, {"PUNCH", "WRITE (7"},
    {"READ", "READ (5"},   {"ACCEPT", "READ (5"},
};

// The characters the scan for a closing parenthesis stops at; it passes over the others.
constexpr auto kParenthesisScanStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'(', ')', '\'', 'H', 'h'}) stops[c] = true;
  return stops;
}();

// Whether one of the first six of the eight bytes at `p` is a control character (below a
// blank): a line end, a tab, a carriage return. All six at once, as one word.
bool control_in_first_six(const char* p) {
  if constexpr (std::endian::native != std::endian::little) return true;  // the byte loop decides
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  constexpr std::uint64_t kFirstSix = 0x0000FFFFFFFFFFFF;
  // The lowest byte below 0x20 sets its high bit (a higher one may also be set by its borrow).
  std::uint64_t below_blank = (x - kOnes * 0x20) & ~x & kHighs;
  return (below_blank & kFirstSix) != 0;
}

// Whether the card rules of --f77 may change a card of more than six columns that would
// otherwise go on straight from the deck (one in card characters): a job-control card, or an
// INCLUDE card in column 7. Most cards begin with a blank and have another letter in column 7.
[[gnu::always_inline]] inline bool f77_may_change(std::string_view card) {
  char first = card[0];
  if (first == '$' || first == '/') return is_job_control(card);
  return card[kLabelField] == 'I' && card.substr(kLabelField).starts_with("INCLUDE");
}

// The words the statement rules look for at the beginning of a statement.
constexpr std::string_view kRuleWords[] = {"PROGRAM", "PRINT", "PUNCH",  "IF",
                                           "GOTO",    "READ",  "WRITE", "TYPE", "ACCEPT"};
constexpr std::size_t kLongestRuleWord =
    std::max_element(std::begin(kRuleWords), std::end(kRuleWords),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
        ->size();

constexpr bool is_rule_word(std::string_view word) {
  return std::find(std::begin(kRuleWords), std::end(kRuleWords), word) != std::end(kRuleWords);
}

// Their first letters, and for each first letter the second letters that follow it (a bit for
// each of A-Z): the two letters set nearly every other statement apart at once, the
// assignments to AMAT, TEMP, RESID... too.
constexpr auto kRuleWordInitials = [] {
  std::array<bool, 256> initial{};
  for (std::string_view word : kRuleWords) initial[static_cast<unsigned char>(word[0])] = true;
  return initial;
}();
constexpr auto kRuleWordSeconds = [] {
  std::array<std::uint32_t, 256> seconds{};
  for (std::string_view word : kRuleWords)
    seconds[static_cast<unsigned char>(word[0])] |= std::uint32_t{1} << (word[1] - 'A');
  return seconds;
}();

// Whether `text` begins with the first two letters of a rule word.
inline bool begins_as_rule_word(std::string_view text) {
  if (text.size() < 2) return false;
  unsigned second = static_cast<unsigned char>(text[1]) - 'A';
  return second < 26 && (kRuleWordSeconds[static_cast<unsigned char>(text[0])] >> second & 1);
}

bool begins_with_rule_word(std::string_view text) {
  return std::any_of(std::begin(kRuleWords), std::end(kRuleWords), [text](std::string_view word) {
    return word[1] == text[1] && text.starts_with(word);  // most words differ in their second letter
  });
}

// Whether the statement whose first card's field is `rest` (from its first non-blank) may begin
// with a word that a statement rule looks for: any other statement costs no more than this look
// at its first card.
inline bool may_begin_with_rule_word(std::string_view rest, bool continued) {
  // A shorter first card may hold the beginning of a word that goes on on the next card.
  if (continued && rest.size() < kLongestRuleWord) return true;
  return begins_as_rule_word(rest) && begins_with_rule_word(rest);
}

// The words that a statement rule rewrites when they follow a logical IF's condition.
constexpr std::string_view kWordsAfterCondition[] = {"GOTO", "READ",  "WRITE", "PRINT",
                                                     "TYPE", "PUNCH", "ACCEPT"};

// A statement is passed over by the first two letters of the rule words, and a logical IF by the
// first letters of the words after its condition: every word a rule rewrites must be one of them,
// and each must have a letter A-Z second, for its bit in kRuleWordSeconds.
static_assert(std::all_of(std::begin(kWordsAfterCondition), std::end(kWordsAfterCondition),
                          is_rule_word));
static_assert(std::all_of(std::begin(kShortForms), std::end(kShortForms),
                          [](const ShortForm& form) { return is_rule_word(form.verb); }));
static_assert(is_rule_word("PROGRAM") && is_rule_word("IF") && is_rule_word("GOTO") &&
              is_rule_word("READ") && is_rule_word("WRITE"));  // rewrite_statement's own
static_assert(std::all_of(std::begin(kRuleWords), std::end(kRuleWords),
                          [](std::string_view word) { return word[1] >= 'A' && word[1] <= 'Z'; }));

// Calls `found` with the index of each ")" of `text` in turn until it returns true; true then.
template <typename Found>
bool any_closing_parenthesis(std::string_view text, Found found) {
#if defined(__SSE2__)
  // 16 bytes at a time, each ")" a bit of a mask. The last 16 bytes overlap the ones before:
  // the bits of the bytes already looked at are shifted out.
  if (text.size() >= 16) {
    const __m128i close = _mm_set1_epi8(')');
    for (std::size_t block = 0; block < text.size(); block += 16) {
      std::size_t at = std::min(block, text.size() - 16);
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, close))) >> (block - at);
      for (; mask != 0; mask &= mask - 1)
        if (found(block + static_cast<std::size_t>(std::countr_zero(mask)))) return true;
    }
    return false;
  }
#endif
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == ')' && found(at)) return true;
  return false;
}

// Whether some ")" of the statement text `text` is followed, blanks skipped, by a word of
// kWordsAfterCondition. A logical IF is rewritten only where its condition's closing
// parenthesis is such a one: a statement without any is left alone, found without telling
// which parenthesis closes the condition, nor what is code.
bool rule_word_after_parenthesis(std::string_view text) {
  return any_closing_parenthesis(text, [text](std::size_t close) {
    std::size_t word = text.find_first_not_of(' ', close + 1);
    if (word == kNone || !kRuleWordInitials[static_cast<unsigned char>(text[word])]) return false;
    for (std::string_view w : kWordsAfterCondition)
      if (text.substr(word).starts_with(w)) return true;
    return false;
  });
}

// Builds a text in a buffer whose size the caller has made large enough.
class Builder {
 public:
  explicit Builder(char* out) : out_(out) {}
  void add(std::string_view s) {
    std::memcpy(out_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  void add_without_blanks(std::string_view s) {
    for (char c : s)
      if (c != ' ') out_[size_++] = c;
  }
  // One blank before the list, when there is one.
  void add_list(std::string_view list) {
    if (list.empty()) return;
    add(" ");
    add(list);
  }
  std::size_t size() const { return size_; }

 private:
  char* out_;
  std::size_t size_ = 0;
};

}  // namespace

// ---- Reading ----

RelaxedReader::RelaxedReader(DeckReader& raw, const F77Settings* f77)
    : deck_(raw), raw_(&raw), f77_(f77 != nullptr) {
  if (f77) includes_ = std::make_unique<Includes>(raw, *f77);
}

bool RelaxedReader::changed() const {
  if (streamed_) return false;
  const Card& c = card();
  return c.inserted || (c.is_rewritten && (c.size != c.original_size ||
                                            std::memcmp(c.rewritten, c.original, c.size) != 0));
}

const RelaxedReader::Card RelaxedReader::kBeforeFirst{};


// ---- Cards handed on straight from the deck ----

// Finds the lines after the one read last that lie whole in memory and pass as they are, up to
// kRunLines of them, and notes what passes_as_it_is notes of each: they are then handed on
// one by one, neither looked at nor looked for again. Stops at the first line that is not
// whole in memory or does not pass, which then takes the way of every card.
void RelaxedReader::plan_run() {
  if (f77_)
    plan_run_for<true>();
  else
    plan_run_for<false>();
}

template <bool F77>
void RelaxedReader::plan_run_for() {
  std::string_view rest = lines().ahead();
  run_size_ = run_at_ = 0;
  while (run_size_ < kRunLines) {
    std::size_t size = whole_line_size(rest);
    // A carriage return before the line end is the deck reader's to take off.
    if (size == kNone || (size > 0 && rest[size - 1] == '\r')) return;
    std::string_view line(rest.data(), size), after(rest.data() + size + 1, rest.size() - size - 1);
    if (!passes_as_it_is_for<F77>(line, after)) return;
    run_sizes_[run_size_++] = static_cast<std::uint8_t>(size);
    rest = after;
  }
}

// What the deck shows of the line whose bytes, as far as they are in memory, begin `next`.
// Always inline: it is asked for nearly every statement card, and its common case is short.
[[gnu::always_inline]] inline RelaxedReader::NextLine RelaxedReader::next_line_shows(std::string_view next) {
  // The common line: six characters, none of them a line end, tab or carriage return.
  if (next.size() >= 8 && !control_in_first_six(next.data())) {
    if (next[5] == ' ' || next[5] == '0' || is_comment_marker(next[0]))
      return NextLine::kNoContinuation;
    return NextLine::kContinuation;
  }
  return next_line_shows_closely(next);
}

RelaxedReader::NextLine RelaxedReader::next_line_shows_closely(std::string_view next) {
  if (next.empty()) return NextLine::kUnknown;  // the deck's end, or a read to come
  if (is_comment_marker(next[0])) return NextLine::kNoContinuation;
  // A tab in columns 1-6 may make a continuation card (tab format); a carriage return there is
  // left to the card rules.
  auto control = [](char c) { return static_cast<unsigned char>(c) < ' '; };
  std::size_t n = std::min(next.size(), kLabelField);
  for (std::size_t i = 0; i < n; ++i) {
    if (next[i] == '\n') return NextLine::kNoContinuation;  // a line of at most 5 columns
    if (control(next[i])) return NextLine::kUnknown;
  }
  if (n < kLabelField) return NextLine::kUnknown;
  return next[5] == ' ' || next[5] == '0' ? NextLine::kNoContinuation : NextLine::kContinuation;
}

// Whether `line` goes on unchanged, needing nothing after it: a comment card in C; a
// statement in card characters from column 7 that no statement rule rewrites, with the
// continuation cards that the deck shows to follow it, all in card characters; an END card
// with the empty line after it, its separator. `after` holds the bytes after the line that are
// in memory. Notes what the next card's kind depends on. Inline in plan_run, since nearly
// every line of a deck in card form takes this way. With --f77 (F77), no card that its rules
// change passes, nor an END card.
template <bool F77>
inline bool RelaxedReader::passes_as_it_is_for(std::string_view line, std::string_view after) {
  if (clean_continuations_ > 0) {  // seen in the deck as its statement's first card went on
    --clean_continuations_;
    return true;
  }
  if (line.size() <= kLabelField || line[0] == 'C') return short_or_comment_passes(line);
  if (line[kLabelField] == ' ' || kOtherCommentMarkers[static_cast<unsigned char>(line[0])] ||
      (last_was_statement_card_ && line[5] != ' ' && line[5] != '0') || !in_card_characters(line) ||
      (F77 && f77_may_change(line)))
    return false;
  std::size_t field_end = std::min(line.size(), kFieldEnd);
  bool end = line[kLabelField] == 'E' && holds_end_alone(line.data(), kLabelField, field_end);
  // With --f77 an END card takes the way of every card, for fill() to see it.
  if (end ? F77 || !separator_follows(after) : !statement_passes<F77>(line, field_end, after))
    return false;
  last_was_statement_card_ = true;
  last_was_end_ = end;
  return true;
}

bool RelaxedReader::passes_as_it_is(std::string_view line, std::string_view after) {
  return f77_ ? passes_as_it_is_for<true>(line, after) : passes_as_it_is_for<false>(line, after);
}

// An empty line passes as the separator after an END card, a comment card in C always.
bool RelaxedReader::short_or_comment_passes(std::string_view line) {
  if (line.empty() ? !last_was_end_ : line[0] != 'C') return false;
  last_was_statement_card_ = last_was_end_ = false;
  return true;
}

bool RelaxedReader::separator_follows(std::string_view after) {
  return !after.empty() && after[0] == '\n';  // else a separator card to insert, maybe
}

// Whether the statement of the first card `line` (not END) passes: with no continuation card
// after it, or with continuation cards in card characters, seen whole in memory, and no rule
// that may rewrite it. Notes how many continuation cards pass with it.
template <bool F77>
[[gnu::always_inline]] inline bool RelaxedReader::statement_passes(std::string_view line,
                                                                    std::size_t field_end,
                                                                    std::string_view after) {
  NextLine shown = next_line_shows(after);
  // Most statements begin otherwise than any rule word, and their first card holds more than
  // any rule word: no rule looks at them, whatever follows. (A shorter first card may begin
  // one that goes on on the next card.)
  std::string_view rest(line.data() + kLabelField, field_end - kLabelField);
  bool plain = rest.size() >= kLongestRuleWord && !begins_as_rule_word(rest);
  if (shown == NextLine::kNoContinuation) return plain || rules_leave_alone(line);
  int continuations = 0;
  if (shown == NextLine::kUnknown || !clean_continuations_follow<F77>(after, continuations)) return false;
  if (!plain && may_begin_with_rule_word(rest, true) &&
      !continued_if_left_alone(line, after, continuations))
    return false;
  clean_continuations_ = continuations;
  return true;
}

bool RelaxedReader::no_continuation_follows() const {
  return next_line_shows(lines().ahead()) == NextLine::kNoContinuation;
}

// Whether the deck shows in memory every continuation card that follows the line read last,
// each of them whole and in card characters (the first of them is known to be one); `count`
// is how many there are.
template <bool F77>
bool RelaxedReader::clean_continuations_follow(std::string_view next, int& count) {
  count = 0;
  for (NextLine shown = NextLine::kContinuation;; shown = next_line_shows(next)) {
    if (shown != NextLine::kContinuation) return shown == NextLine::kNoContinuation;
    std::size_t size = whole_line_size(next);
    if (size == kNone || !in_card_characters(next.substr(0, size)) ||
        (F77 && is_job_control(next.substr(0, size))))  // an INCLUDE card continues nothing
      return false;
    ++count;
    next.remove_prefix(size + 1);
  }
}

// The size of the first line of `bytes` when they hold it whole with its line end, up to 80
// columns, else kNone: a longer line is left to the card reader.
std::size_t RelaxedReader::whole_line_size(std::string_view bytes) {
  const void* found = std::memchr(bytes.data(), '\n', std::min(bytes.size(), kColumns + 1));
  if (!found) return kNone;
  return static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
}

// Whether the statement rules leave the statement of the one card `line` as it is. A statement
// that may be an IF, READ or WRITE one is looked at as the rules look at it; one that may begin
// with another of their words takes the way of every card.
bool RelaxedReader::rules_leave_alone(std::string_view line) {
  // Most statements begin with a letter no rule word begins with (the statement begins in
  // column 7).
  if (!kRuleWordInitials[static_cast<unsigned char>(line[kLabelField])]) return true;
  std::string_view rest(line.data() + kLabelField, std::min(line.size(), kFieldEnd) - kLabelField);
  if (!may_begin_with_rule_word(rest, false)) return true;
  if (rest[0] == 'I') return !rule_word_after_parenthesis(rest);
  if (rest[0] != 'R' && rest[0] != 'W') return false;
  if (!std::memchr(rest.data(), '*', rest.size())) {
    // READ (u,f) or WRITE (u,f): a control list is rewritten only for a star in it.
    std::size_t open = rest.find_first_not_of(' ', rest[0] == 'R' ? 4 : 5);
    if (open != std::string_view::npos && rest[open] == '(') return true;
  }
  joined_size_ = 0;
  join_field(line.data(), line.size());
  code_tracker_ = LiteralTracker(f77_);
  coded_ = 0;
  return rewrite_statement() == 0;
}

// A statement that begins with IF and goes on over the `count` continuation cards in memory
// after `line`, all in card characters: whether the rules leave it alone, looked at joined as
// the rules look at it.
bool RelaxedReader::continued_if_left_alone(std::string_view line, std::string_view next,
                                            int count) {
  if (line[kLabelField] != 'I' || line[kLabelField + 1] != 'F') return false;
  joined_size_ = 0;
  join_field(line.data(), line.size());
  for (int i = 0; i < count; ++i) {
    std::size_t size = whole_line_size(next);
    join_field(next.data(), size);
    next.remove_prefix(size + 1);
  }
  return !rule_word_after_parenthesis(std::string_view(joined_, joined_size_));
}

bool RelaxedReader::next_line(std::string_view& line, bool& overlong) {
  // The lines of a run go on first: while it lasts nothing waits and nothing is read ahead.
  if (run_at_ < run_size_) {
    line = streamed_line_ = lines().take_line(run_sizes_[run_at_++]);
    overlong = false;
    streamed_ = true;
    return true;
  }
  return next_card(line, overlong);
}

// Every card that is not the next line of a run. Kept out of next_line, whose way for a run's
// lines then needs no registers saved.
[[gnu::noinline]] bool RelaxedReader::next_card(std::string_view& line, bool& overlong) {
  if (delivered_ == count_) {
    // Nothing waits to be delivered, and no card has been read ahead: the next lines of the
    // deck may go on as they are.
    if (!have_ahead_ && !at_end_ && !passing_long_statement_) {
      plan_run();
      if (run_at_ < run_size_) return next_line(line, overlong);
      // The next line is not whole in memory, or does not pass as it is.
      if (!read_line(line, overlong)) {
        at_end_ = true;
      } else if (passes_as_it_is(line, lines().ahead())) {
        streamed_ = true;
        streamed_line_ = line;
        return true;
      } else {
        take_line(line, overlong);  // it becomes the card read ahead
      }
    }
    if (!fill()) return false;
  }
  const Card& c = cards_[delivered_++];
  current_ = &c;
  streamed_ = false;
  line = std::string_view(c.text(), c.size);
  overlong = c.overlong;
  if (includes_) includes_->delivered(c.line);
  if (rewrites_ && changed()) rewrites_->card_rewritten(c.line, original());
  return true;
}

// Makes the next cards ready: a comment or separator card alone, a statement with its
// continuation cards (rewritten as a whole), or the next card of a statement past the bound.
// Leaves the cards delivered last as they are when the deck has ended.
bool RelaxedReader::fill() {
  if (!have_ahead_ && !read_card()) return false;
  std::swap(cards_, ahead_);  // the card read ahead begins the next cards; no copy
  delivered_ = 0;
  count_ = 1;
  have_ahead_ = false;
  if (passing_long_statement_) {
    if (cards_[0].kind == Kind::kContinuation) return true;
    passing_long_statement_ = false;
  }
  if (cards_[0].kind != Kind::kFirst) return true;
  // A statement that the deck shows to end with its first card needs no card read ahead, so
  // the cards after it may be handed on straight from the deck.
  if (!cards_[0].end && no_continuation_follows()) {
    apply_statement_rules();
    return true;
  }
  while (read_card() && ahead_[0].kind == Kind::kContinuation) {
    if (count_ == kMaxStatementCards) {
      pass_long_statement();
      return true;
    }
    cards_[count_++] = ahead_[0];
    have_ahead_ = false;
  }
  if (count_ == 1 && cards_[0].end) {
    if (includes_) includes_->unit_end_at(cards_[0].line);
    if (!have_ahead_ || ahead_[0].kind != Kind::kSeparator) insert_separator();
  } else {
    apply_statement_rules();
  }
  return true;
}

// Reads the next card of the deck into ahead_[0] and applies the card rules to it.
bool RelaxedReader::read_card() {
  std::string_view line;
  bool overlong = false;
  if (at_end_ || !read_line(line, overlong)) {
    at_end_ = true;
    return false;
  }
  take_line(line, overlong);
  return true;
}

// The next line of the deck, the lines of its INCLUDE files in their places.
bool RelaxedReader::read_line(std::string_view& line, bool& overlong) {
  if (!includes_) return raw_->next_line(line, overlong);
  return read_included_line(line, overlong);
}

// An included file that ends, or cannot be read on, gives way to the file that included it.
bool RelaxedReader::read_included_line(std::string_view& line, bool& overlong) {
  for (;;) {
    try {
      if (raw_->next_line(line, overlong)) return true;
    } catch (const EnvError& fault) {
      if (raw_ == &deck_) throw;  // the deck's own fault ends the run
      includes_->read_failed(fault);
    }
    if (!includes_->close()) return false;
    raw_ = &includes_->reader();
  }
}

// The line of the deck read last becomes the card read ahead, the card rules applied.
void RelaxedReader::take_line(std::string_view line, bool overlong) {
  Card& c = ahead_[0];
  // A card of all 80 columns, the common one with a sequence field, is copied in line.
  if (line.size() == kColumns)
    std::memcpy(c.original, line.data(), kColumns);
  else
    std::memcpy(c.original, line.data(), line.size());
  c.original_size = static_cast<std::uint8_t>(line.size());
  c.overlong = overlong;
  c.inserted = false;
  c.end = false;
  c.line = raw_->line_number();
  if (!take_unchanged(c)) rewrite_card(c);
  last_was_statement_card_ = c.kind == Kind::kFirst || c.kind == Kind::kContinuation;
  last_was_end_ = c.end;
  have_ahead_ = true;
}

// Nearly every card of a deck in card form is a comment card in C or a statement card in card
// characters whose statement begins in column 7: the card rules change neither, and all there
// is to learn of it is its kind. False for any other card, and for every card of a statement
// past the bound, which rewrite_card tracks.
bool RelaxedReader::take_unchanged(Card& c) {
  c.size = c.original_size;
  c.is_rewritten = false;
  if (c.size == 0 || passing_long_statement_) return false;
  if (c.original[0] == 'C') {
    c.kind = Kind::kComment;
    return true;
  }
  if (c.size <= kLabelField || c.original[kLabelField] == ' ' || is_comment_marker(c.original[0]) ||
      !in_card_characters(std::string_view(c.original, c.size)) ||
      (f77_ && f77_may_change(std::string_view(c.original, c.size))))
    return false;
  if (last_was_statement_card_ && c.original[5] != ' ' && c.original[5] != '0') {
    c.kind = Kind::kContinuation;
    return true;
  }
  c.kind = Kind::kFirst;
  tracker_ = LiteralTracker(f77_);
  tracked_ = 0;
  c.field_start = kLabelField;
  c.end = holds_end_alone(c.original, kLabelField, c.field_end());
  return true;
}

// The card rules: comment markers, blank cards, tab format, other tabs, lower case. A card
// that none of them changes stays its own original, uncopied.
void RelaxedReader::rewrite_card(Card& c) {
  c.size = c.original_size;
  c.is_rewritten = false;
  if (c.size > 0 && (is_comment_marker(c.original[0]) ||
                     (f77_ && is_job_control(std::string_view(c.original, c.size))))) {
    if (c.original[0] != 'C') c.edit()[0] = 'C';
    c.kind = Kind::kComment;
    return;
  }
  // A statement in column 7, the common card, settles it at once.
  bool blank = !(c.size > kLabelField && c.original[kLabelField] != ' ' &&
                 c.original[kLabelField] != '\t') &&
               only_blanks_and_tabs(c.original, c.size);
  if (blank && !last_was_end_) {
    c.edit()[0] = 'C';
    c.size = 1;
    c.kind = Kind::kComment;
    return;
  }
  CardMarks marks = in_card_characters(std::string_view(c.original, c.size)) ? CardMarks{}
                                                           : card_marks_bytewise(c.original, c.size);
  if (marks.tab) expand_tabs(c);
  if (blank) {
    c.kind = Kind::kSeparator;  // the separator of the END card before it
    return;
  }
  if (f77_ && take_include(c)) return;
  const char* text = c.text();
  bool continues = last_was_statement_card_ && c.size > 5 && text[5] != ' ' && text[5] != '0';
  c.kind = continues ? Kind::kContinuation : Kind::kFirst;
  if (c.kind == Kind::kFirst) {
    tracker_ = LiteralTracker(f77_);
    tracked_ = 0;
  }
  // Most cards have no lower case, and only a statement past the bound tracks every card.
  if (marks.lower || passing_long_statement_) raise_case(c, marks.lower);
  if (c.kind == Kind::kFirst) {
    c.field_start = static_cast<std::uint8_t>(first_nonblank(c.text(), kLabelField, c.field_end()));
    c.end = holds_end_alone(c.text(), c.field_start, c.field_end());
  }
}

// Tab format: "10<tab>X=1" puts the label in columns 1-5 and X=1 in column 7 on, and
// "<tab>1X" makes a continuation card. Every other tab is one blank. The card stays at most 80
// columns: what the tab moves past column 80 lies beyond the statement field in any case.
void RelaxedReader::expand_tabs(Card& c) {
  const char* in = c.original;
  char* text = c.rewritten;
  std::size_t n = c.original_size, at = 0, out = 0;
  std::size_t t = static_cast<std::size_t>(static_cast<const char*>(std::memchr(in, '\t', n)) - in);
  if (t < kLabelField && digits_and_blanks(in, t)) {
    std::memcpy(text, in, t);
    std::memset(text + t, ' ', kLabelField - t);
    at = t + 1;
    if (at < n && in[at] >= '1' && in[at] <= '9') text[5] = in[at++];
    out = kLabelField;
  }
  std::size_t rest = std::min(n - at, kColumns - out);
  std::memcpy(text + out, in + at, rest);
  out += rest;
  for (char* p = text; (p = static_cast<char*>(std::memchr(p, '\t', text + out - p)));) *p = ' ';
  c.size = static_cast<std::uint8_t>(out);
  c.is_rewritten = true;
}

// Columns 1-6 hold no string; in the statement field the strings and Hollerith constants of
// the statement so far decide, so the tracker is brought up to date, but only for a card that
// has lower case at all (`lower`): on the others the rule changes nothing.
void RelaxedReader::raise_case(Card& c, bool lower) {
  std::size_t end = std::min<std::size_t>(c.size, kFieldEnd);
  if (lower) {
    char* text = c.edit();
    for (std::size_t i = 0; i < std::min(end, kLabelField); ++i) text[i] = to_upper(text[i]);
  }
  // Past the bound the earlier cards of the statement are gone: every card is tracked at once.
  bool needed = passing_long_statement_ ||
                (lower && end > kLabelField && has_lower(c.text() + kLabelField, end - kLabelField));
  if (!needed) return;
  int position = c.kind == Kind::kFirst ? 0 : count_;  // where the card goes in cards_
  if (!passing_long_statement_)
    for (; tracked_ < position; ++tracked_) track(cards_[tracked_]);
  track(c);
  tracked_ = position + 1;
}

// Feeds the card's statement field, padded to 66 columns, to the tracker and raises the case
// of its code.
void RelaxedReader::track(Card& c) {
  std::size_t end = std::min<std::size_t>(c.size, kFieldEnd);
  char* text = c.edit();
  for (std::size_t i = kLabelField; i < end; ++i)
    if (!tracker_.literal(text[i])) text[i] = to_upper(text[i]);
  tracker_.blanks(kFieldEnd - std::max(end, kLabelField));
}

// An INCLUDE card becomes a comment card as it stood, with a C in column 1, and the cards of
// the file it names come after it.
bool RelaxedReader::take_include(Card& c) {
  std::optional<std::string> name = include_name(std::string_view(c.text(), c.size));
  if (!name) return false;
  c.is_rewritten = false;
  c.size = c.original_size;
  c.edit()[0] = 'C';
  c.kind = Kind::kComment;
  if (includes_->open(*name, c.line)) raw_ = &includes_->reader();
  return true;
}

bool RelaxedReader::holds_end_alone(const char* text, std::size_t word, std::size_t end) {
  return end - word >= 3 && text[word] == 'E' && text[word + 1] == 'N' && text[word + 2] == 'D' &&
         first_nonblank(text, word + 3, end) == end;
}

// A statement longer than the bound: its cards so far go out with the card rules only, and so
// do its further continuation cards, one at a time. The tracker is brought up to date first,
// since from here on each card is tracked as it is read.
void RelaxedReader::pass_long_statement() {
  bool ahead_tracked = tracked_ > count_;
  for (; tracked_ < count_; ++tracked_) track(cards_[tracked_]);
  if (!ahead_tracked) track(ahead_[0]);
  passing_long_statement_ = true;
}

void RelaxedReader::insert_separator() {
  Card& s = cards_[count_++];
  s.size = s.original_size = 0;
  s.is_rewritten = true;
  s.kind = Kind::kSeparator;
  s.end = s.overlong = false;
  s.inserted = true;
  s.line = cards_[0].line;
}

// ---- Statement rules ----

void RelaxedReader::apply_statement_rules() {
  const Card& first = cards_[0];
  std::string_view rest(first.text() + first.field_start, first.field_end() - first.field_start);
  if (!may_begin_with_rule_word(rest, count_ > 1)) return;
  join_statement();
  std::size_t length = rewrite_statement();
  if (length > 0) cut_anew(length);
}

// The statement fields of the cards, padded to 66 columns each. Which of their characters are
// code (outside strings and Hollerith constants) is found out as far as it is asked.
void RelaxedReader::join_statement() {
  joined_size_ = 0;
  for (int i = 0; i < count_; ++i) join_field(cards_[i].text(), cards_[i].size);
  code_tracker_ = LiteralTracker(f77_);
  coded_ = 0;
}

// Appends the statement field of the card `text`, padded to 66 columns.
void RelaxedReader::join_field(const char* text, std::size_t size) {
  char* to = joined_ + joined_size_;
  std::size_t n = size > kLabelField ? std::min(size, kFieldEnd) - kLabelField : 0;
  std::memcpy(to, text + kLabelField, n);
  std::memset(to + n, ' ', kFieldWidth - n);
  joined_size_ += kFieldWidth;
}

bool RelaxedReader::is_code(std::size_t at) {
  for (; coded_ <= at; ++coded_) code_[coded_] = !code_tracker_.literal(joined_[coded_]);
  return code_[at];
}

std::size_t RelaxedReader::skip_blanks(std::size_t at) const {
  while (at < joined_size_ && joined_[at] == ' ') ++at;
  return at;
}

bool RelaxedReader::word_at(std::size_t at, std::string_view word) const {
  // Most statements begin with another letter: that settles it without a comparison.
  return at < joined_size_ && joined_[at] == word[0] && joined_size_ - at >= word.size() &&
         std::memcmp(joined_ + at, word.data(), word.size()) == 0;
}

// What tells a statement from an assignment to a variable named like its keyword.
bool RelaxedReader::equals_outside_parentheses() {
  return first_outside_parentheses('=', 0, joined_size_) != joined_size_;
}

// The parenthesis that closes the one at `open`, or kNone. Only code before `open` is expected:
// a keyword, blanks, or a logical IF's condition.
std::size_t RelaxedReader::closing_parenthesis(std::size_t open) {
  // Most parentheses enclose no string or Hollerith constant (no quote, no digit before an H):
  // a plain scan finds the closing one without asking what is code.
  int depth = 0;
  for (std::size_t i = open; i < joined_size_; ++i) {
    char c = joined_[i];
    if (!kParenthesisScanStops[static_cast<unsigned char>(c)]) continue;
    if (c == '\'' || ((c == 'H' || c == 'h') && is_digit(joined_[i - 1])))
      return closing_code_parenthesis(open);
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return i;
  }
  return kNone;
}

std::size_t RelaxedReader::closing_code_parenthesis(std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < joined_size_; ++i) {
    if (!is_code(i)) continue;
    if (joined_[i] == '(') ++depth;
    else if (joined_[i] == ')' && --depth == 0) return i;
  }
  return kNone;
}

// The first comma in [from, to) outside parentheses, or `to`.
std::size_t RelaxedReader::comma_between(std::size_t from, std::size_t to) {
  return first_outside_parentheses(',', from, to);
}

// The first `wanted` of the code in [from, to) outside parentheses, or `to`.
std::size_t RelaxedReader::first_outside_parentheses(char wanted, std::size_t from,
                                                     std::size_t to) {
  int depth = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (!is_code(i)) continue;
    char c = joined_[i];
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (c == wanted && depth == 0) return i;
  }
  return to;
}

bool RelaxedReader::all_code(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (!is_code(i) || joined_[i] == '\'') return false;
  return true;
}

std::string_view RelaxedReader::joined(std::size_t from, std::size_t to) const {
  return std::string_view(joined_ + from, to - from);
}

// PROGRAM, GOTO and the short input/output forms. Returns the length of the new statement text
// in rewritten_ (trailing blanks dropped), or 0 when the statement stays as it is.
std::size_t RelaxedReader::rewrite_statement() {
  std::size_t start = skip_blanks(0);
  if (start == joined_size_) return 0;
  if (word_at(start, "PROGRAM")) {
    std::size_t name = skip_blanks(start + 7);
    if (name < joined_size_ && is_upper(joined_[name]) && !equals_outside_parentheses())
      make_comment_cards();
    return 0;
  }
  // GOTO and the input/output forms also stand after a logical IF's condition.
  std::size_t at = start;
  if (word_at(at, "IF")) {
    std::size_t open = skip_blanks(at + 2);
    if (open < joined_size_ && joined_[open] == '(') {
      std::size_t close = closing_parenthesis(open);
      if (close == kNone) return 0;
      at = skip_blanks(close + 1);
    }
  }
  std::size_t length = 0;
  if (word_at(at, "GOTO"))
    length = rewrite_goto(at);
  else
    length = rewrite_input_output(at);
  while (length > 0 && rewritten_[length - 1] == ' ') --length;
  // The new text is at most 6 characters longer, so one more card always holds it.
  if (length > joined_size_ + kFieldWidth) return 0;
  return length;
}

std::size_t RelaxedReader::rewrite_goto(std::size_t at) {
  std::size_t target = skip_blanks(at + 4);
  if (target == joined_size_) return 0;
  char c = joined_[target];
  if (!(is_digit(c) || c == '(' || is_upper(c)) || equals_outside_parentheses()) return 0;
  Builder out(rewritten_);
  out.add(joined(0, at));
  out.add("GO TO ");
  out.add(joined(target, joined_size_));
  return out.size();
}

std::size_t RelaxedReader::rewrite_input_output(std::size_t at) {
  for (std::string_view verb : {std::string_view("READ"), std::string_view("WRITE")}) {
    if (!word_at(at, verb)) continue;
    std::size_t open = skip_blanks(at + verb.size());
    if (open < joined_size_ && joined_[open] == '(') return rewrite_unit_star(at, verb, open);
  }
  for (const ShortForm& form : kShortForms)
    if (word_at(at, form.verb)) return rewrite_short_form(at, form.verb, form.control);
  return 0;
}

// READ (u,*) and WRITE (u,*) become READ (u) and WRITE (u).
std::size_t RelaxedReader::rewrite_unit_star(std::size_t at, std::string_view verb,
                                             std::size_t open) {
  // Most statements have no star after the verb at all: no control list to look for.
  if (!std::memchr(joined_ + open, '*', joined_size_ - open)) return 0;
  std::size_t close = closing_parenthesis(open);
  if (close == kNone) return 0;
  // Most control lists have no star: they are left as they are without asking what is code.
  if (!std::memchr(joined_ + open, '*', close - open)) return 0;
  std::size_t comma = comma_between(open + 1, close);
  if (comma == close || comma_between(comma + 1, close) != close) return 0;
  std::string_view unit = joined(open + 1, comma), format = joined(comma + 1, close);
  std::size_t star = format.find_first_not_of(' ');
  if (star == kNone || format[star] != '*' || format.find_first_not_of(' ', star + 1) != kNone)
    return 0;
  if (unit.find_first_not_of(' ') == kNone || !all_code(open + 1, comma) ||
      equals_outside_parentheses())
    return 0;
  Builder out(rewritten_);
  out.add(joined(0, at));
  out.add(verb);
  out.add(" (");
  out.add_without_blanks(unit);
  out.add(")");
  out.add_list(list_from(close + 1));
  return out.size();
}

// PRINT f, list and the like: the verb, the control list without blanks, the list.
std::size_t RelaxedReader::rewrite_short_form(std::size_t at, std::string_view verb,
                                              std::string_view control) {
  std::size_t from = at + verb.size();
  std::size_t comma = comma_between(from, joined_size_);
  if (!all_code(from, comma)) return 0;
  char format[kMaxStatementCards * kFieldWidth];
  Builder f(format);
  f.add_without_blanks(joined(from, comma));
  std::string_view f_text(format, f.size());
  if (!is_short_form_format(f_text) || equals_outside_parentheses()) return 0;
  Builder out(rewritten_);
  out.add(joined(0, at));
  out.add(control);
  if (f_text != "*") {
    out.add(",");
    out.add(f_text);
  }
  out.add(")");
  if (comma < joined_size_) out.add_list(list_from(comma + 1));
  return out.size();
}

// The rest of the statement from `from` on, without its leading blanks.
std::string_view RelaxedReader::list_from(std::size_t from) const {
  return joined(skip_blanks(from), joined_size_);
}

void RelaxedReader::make_comment_cards() {
  for (int i = 0; i < count_; ++i) {
    cards_[i].edit()[0] = 'C';
    cards_[i].kind = Kind::kComment;
  }
}

// The new statement text, 66 columns to a card. The first card keeps its label field, every
// card of the statement its columns 1-6 and 73-80; continuation cards "     1" are added when
// the text needs more cards, and a card the text no longer reaches keeps an empty field.
void RelaxedReader::cut_anew(std::size_t length) {
  int pieces = static_cast<int>((length + kFieldWidth - 1) / kFieldWidth);
  int total = std::max(pieces, count_);
  for (int i = 0; i < total; ++i) {
    Card& c = cards_[i];
    if (i >= count_) {
      std::memcpy(c.rewritten, "     1", kLabelField);
      c.is_rewritten = true;
      c.size = kLabelField;
      c.original_size = 0;
      c.kind = Kind::kContinuation;
      c.end = c.overlong = false;
      c.inserted = true;
      c.line = cards_[count_ - 1].line;
    }
    char* text = c.edit();
    char sequence[kColumns - kFieldEnd];
    std::size_t sequence_size = c.size > kFieldEnd ? c.size - kFieldEnd : 0;
    std::memcpy(sequence, text + kFieldEnd, sequence_size);
    if (c.size < kLabelField) std::memset(text + c.size, ' ', kLabelField - c.size);
    std::size_t offset = static_cast<std::size_t>(i) * kFieldWidth;
    std::size_t piece = offset < length ? std::min(length - offset, kFieldWidth) : 0;
    std::memcpy(text + kLabelField, rewritten_ + offset, piece);
    std::size_t size = kLabelField + piece;
    if (sequence_size > 0) {
      std::memset(text + size, ' ', kFieldEnd - size);
      std::memcpy(text + kFieldEnd, sequence, sequence_size);
      size = kFieldEnd + sequence_size;
    } else {
      while (size > kLabelField && text[size - 1] == ' ') --size;
    }
    c.size = static_cast<std::uint8_t>(size);
  }
  count_ = total;
}

// ---- Printing the rewritten deck ----

void print_deck(RelaxedReader& deck, Output& out, Output& messages) {
  std::string_view card;
  bool overlong = false;
  while (deck.next_line(card, overlong)) {
    if (overlong) {
      InputPlace place = deck.place_of(deck.line_number());
      messages.write(std::string(place.file) + ":" + std::to_string(place.line) +
                     ": line longer than 80 columns; columns 81 on ignored\n");
    }
    out.write(card);
    out.write(!card.empty() && card.back() == '\r' ? "\r\n" : "\n");
  }
}

}  // namespace fort2pli
