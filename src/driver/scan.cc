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
  std::size_t first_card = STMT_TEXT.size();
  long first_line = card.image_line;
  try {
    for (;;) {
      CARD();
      if (card.CARD_CONT == '0' || card.CARD_CONT == ' ' || card.CARD_COL1 == 'C') return;
      STMT_TEXT += card.CARD_TEXT;
      if (observer) source.statement.last = card.image_line;
    }
  } catch (const EndOfInput&) {
    std::string_view first = STMT_TEXT.view().substr(0, first_card);
    const Keyword* keyword = keyword_of(peek_token(first));
    if (is_unit_end(keyword, first)) pending_end_line = first_line;
    throw;
  }
}

void Translator::begin_statement() {
  for (;;) {
    close_ended_loops();
    if (observer) map_statement_ends();
    if (!card.CARD_AHEAD) CARD();
    fresh_statement();
    STMT_TEXT = card.CARD_TEXT;
    if (observer) map_statement_begins(card.CARD_COL1 == 'C');
    if (card.CARD_COL1 != 'C') break;
    COMMENT();
    card.CARD_AHEAD = false;
  }
  if (card.CARD_COL1 != ' ' || !same(card.CARD_LABEL, "")) LABEL();
  read_continuation_cards();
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

void Translator::GIVE_BACK() {
  Text<500> given = TOKEN;  // a string token too; it may stand where the statement text grows
  STMT_TEXT.prepend(given);
  TOKEN = ".";
}

}  // namespace fort2pli
