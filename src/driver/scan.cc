// The scanner: assembles statements from their cards and hands out their tokens.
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

// The number of blanks at the front of `text`.
static std::size_t blanks_before(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && char_class(text[n]) == kBlank) ++n;
  return n;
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
  std::size_t start = blanks_before(text);
  if (start == text.size()) {
    STMT_TEXT.clear();
    return;
  }
  std::size_t n = token_length(text.substr(start));
  TOKEN.take(text.substr(start, n));  // a run longer than 72 is cut, the rest dropped
  STMT_TEXT.remove_prefix(start + n);
}

// Most calls only hand out the next token: beginning a statement is a function of its own, so
// that those calls do not pay for its set-up.
void Translator::SCAN(bool NEW_STATEMENT) {
  TOKEN.clear();
  if (NEW_STATEMENT) begin_statement();
  next_token();
}

void Translator::begin_statement() {
  for (;;) {
    // Loops that ended at the previous statement are closed before anything else is written.
    for (; END_COUNT > 0; --END_COUNT) {
      DISK("END;");
      unit.INDENT.remove_prefix(3);
    }
    END_COUNT = 0;
    if (!card.CARD_AHEAD) CARD();
    STMT_TEXT = card.CARD_TEXT;
    if (card.CARD_COL1 != 'C') break;
    COMMENT();
    card.CARD_AHEAD = false;
  }
  if (card.CARD_COL1 == ' ' && same(card.CARD_LABEL, ""))
    LABEL_PREFIX.clear();
  else
    LABEL();
  std::string_view rest = STMT_TEXT;
  if (same(peek_token(rest), "END")) pending_end_line = card.image_line;
  for (;;) {
    CARD();
    if (card.CARD_CONT == '0' || card.CARD_CONT == ' ' || card.CARD_COL1 == 'C') break;
    STMT_TEXT += card.CARD_TEXT;
  }
  pending_end_line = 0;
  card.CARD_AHEAD = true;
}

void Translator::GIVE_BACK() {
  Text<Token::kMax> given = TOKEN;  // the token may stand where the statement text grows into
  STMT_TEXT.prepend(given);
  TOKEN = ".";
}

}  // namespace fort2pli
