// The scanner: assembles statements from their cards and hands out their tokens.
#include <cstdint>
#include <cstring>

#include "driver/literals.h"
#include "driver/translator.h"

namespace fort2pli {

// The length of the token at the front of `text`, which begins with a non-blank character: a
// run of digits, a run of letters, or one other character.
static std::size_t token_length(std::string_view text) {
  unsigned char run = char_class(text[0]);
  if (run != kDigit && run != kUpper) return 1;
  std::size_t n = 1;
  while (n < text.size() && char_class(text[n]) == run) ++n;
  return n;
}

// The first character of [at, end) that is not a blank, or `end`. The blanks that fill a card
// to column 72 are passed eight at a time.
static const char* skip_blanks(const char* at, const char* end) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  if (at == end || char_class(*at) != kBlank) return at;  // most tokens follow one blank or none
  if (++at == end || char_class(*at) != kBlank) return at;
  for (std::uint64_t eight; end - at >= 8; at += 8) {
    std::memcpy(&eight, at, sizeof eight);
    if (eight != kEightBlanks) break;
  }
  while (at < end && char_class(*at) == kBlank) ++at;
  return at;
}

// The number of blanks at the front of `text`.
static std::size_t blanks_before(std::string_view text) {
  const char* begin = text.data();
  return static_cast<std::size_t>(skip_blanks(begin, begin + text.size()) - begin);
}

std::string_view peek_token(std::string_view& rest) {
  rest.remove_prefix(blanks_before(rest));
  if (rest.empty()) return {};
  std::string_view token = rest.substr(0, token_length(rest));
  rest.remove_prefix(token.size());
  return token.substr(0, Token::kMax);
}

void Translator::next_token() {
  std::string_view text = STMT_TEXT;
  const char* at = text.data();
  const char* end = at + text.size();
  at = skip_blanks(at, end);
  if (at == end) {
    TOKEN.clear();
    STMT_TEXT.clear();
    return;
  }
  // A run of digits, a run of letters, or one other character.
  const char* past = at + 1;
  unsigned char run = char_class(*at);
  if (run == kDigit || run == kUpper)
    while (past < end && char_class(*past) == run) ++past;
  TOKEN.take(std::string_view(at, static_cast<std::size_t>(past - at)));  // cut to 72
  STMT_TEXT.remove_prefix(static_cast<std::size_t>(past - text.data()));
}

// Appends the text of the continuation cards, reading one card past them. The deck may end
// there: when the statement is an END, its unit is then lost for want of that card.
inline void Translator::read_continuation_cards() {
  long first_line = card.image_line;
  try {
    for (;;) {
      CARD();
      if (card.CARD_COL1 == 'C') {
        if (f77 && hold_comment()) continue;
        return;
      }
      if (card.CARD_CONT == '0' || card.CARD_CONT == ' ') return;
      if (f77 && f77_unit.held_comments.size() > f77_unit.comments_listed) list_held_comments();
      if (f77 && STMT_TEXT.size() + card.CARD_TEXT.size() > STMT_TEXT.capacity) stmt.text_cut = true;
      STMT_TEXT += card.CARD_TEXT;
      if (observer) source.statement.last = card.image_line;
    }
  } catch (const EndOfInput&) {
    if (first_card_ends_unit()) pending_end_line = first_line;
    throw;
  }
}

void Translator::begin_statement() {
  if (f77 && stmt.lines_before == lines_disked) keep_label_and_unit();
  for (;;) {
    close_ended_loops();
    if (f77 && !f77_unit.held_comments.empty()) write_held_comments();
    if (observer) map_statement_ends();
    if (!card.CARD_AHEAD) CARD();
    fresh_statement();
    stmt.lines_before = lines_disked;
    STMT_TEXT = card.CARD_TEXT;
    if (observer) map_statement_begins(card.CARD_COL1 == 'C', card.image_line);
    if (card.CARD_COL1 != 'C') break;
    COMMENT();
    card.CARD_AHEAD = false;
  }
  if (card.CARD_COL1 != ' ' || !same(card.CARD_LABEL, "")) LABEL();
  read_continuation_cards();
  if (f77 && !stmt.LABEL_PREFIX.empty()) define_label();  // its diagnostic after its cards
  card.CARD_AHEAD = true;
}

std::string_view take_string(std::string_view& rest) {
  if (rest.empty() || rest.front() != '\'') return {};
  std::string_view string = rest.substr(0, string_length(rest));
  rest.remove_prefix(string.size());
  return string;
}

// The apostrophe a token of its own, the text after it right behind it in the statement text:
// the token grows over the string it opens.
void Translator::take_string_token() {
  std::string_view rest = STMT_TEXT;
  if (!same(TOKEN, "'") || TOKEN.view().data() + 1 != rest.data()) return;
  std::string_view from(TOKEN.view().data(), rest.size() + 1);
  std::string_view string = take_string(from);
  TOKEN.take_string(string);
  STMT_TEXT.remove_prefix(string.size() - 1);
}

// Loops that ended at the previous statement are closed before anything else is written.
void Translator::close_loops_ended() {
  if (f77) return close_numbered_loops();
  for (; stmt.END_COUNT > 0; --stmt.END_COUNT) {
    DISK("END;");
    unit.BLOCKS.close_innermost();
  }
}

// FORTRAN 77 lets comment cards stand among a statement's cards: one is held, and written
// after the statement, unless the statement is the unit's END (whose next card is discarded)
// or too many are held already.
bool Translator::hold_comment() {
  constexpr std::size_t kHeldMost = 256;
  if (f77_unit.held_comments.size() == kHeldMost || first_card_ends_unit()) return false;
  f77_unit.held_comments.push_back({card.image_line, card.CARD_IMAGE});
  card.held = true;  // listed once it is known where the statement ends
  return true;
}

// The comments held but not listed, in the listing where they stand: before the continuation
// card that follows them, or after the statement's diagnostics when none follows.
void Translator::list_held_comments() {
  const auto& held = f77_unit.held_comments;
  for (std::size_t i = f77_unit.comments_listed; i < held.size(); ++i) {
    card.listed_line = held[i].line;
    SYSPRINT.new_line(held[i].image);
  }
  f77_unit.comments_listed = held.size();
}

void Translator::write_held_comments() {
  list_held_comments();
  for (const F77Unit::HeldComment& comment : f77_unit.held_comments) {
    if (observer) {
      map_statement_ends();
      map_statement_begins(true, comment.line);
    }
    write_comment(comment.image);
  }
  f77_unit.held_comments.clear();
  f77_unit.comments_listed = 0;
}

// Looked at only when a card is read past the statement's: its first card is the first 66
// columns of the statement text.
bool Translator::first_card_ends_unit() const {
  std::string_view first = STMT_TEXT.view().substr(0, Text<66>::capacity);
  return is_unit_end(keyword_of(peek_token(first)), first);
}

void Translator::GIVE_BACK() {
  Text<500> given = TOKEN;  // a string token too; it may stand where the statement text grows
  STMT_TEXT.prepend(given);
  TOKEN = ".";
}

}  // namespace fort2pli
