// The scanner: assembles statements from their cards and hands out their tokens.
#include "driver/translator.h"

namespace fort2pli {

// The length of the token at the front of `text`, which begins with a non-blank character.
static std::size_t token_length(std::string_view text) {
  bool digits = is_digit(text[0]);
  if (!digits && !is_upper(text[0])) return 1;
  std::size_t n = 1;
  while (n < text.size() && (digits ? is_digit(text[n]) : is_upper(text[n]))) ++n;
  return n;
}

std::string_view peek_token(std::string_view& rest) {
  std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  std::string_view token = rest.substr(0, token_length(rest));
  rest.remove_prefix(token.size());
  return token.substr(0, 72);
}

void Translator::next_token() {
  std::string_view text = STMT_TEXT;
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    STMT_TEXT.clear();
    return;
  }
  std::size_t n = token_length(text.substr(start));
  TOKEN = text.substr(start, n);  // a run longer than 72 is cut, the rest dropped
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
    if (observer) map_statement_ends();
    if (!card.CARD_AHEAD) CARD();
    STMT_TEXT = card.CARD_TEXT;
    if (observer) map_statement_begins(card.CARD_COL1 == 'C');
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
    if (observer) source.statement.last = card.image_line;
  }
  pending_end_line = 0;
  card.CARD_AHEAD = true;
}

void Translator::GIVE_BACK() {
  STMT_TEXT.prepend(TOKEN);
  TOKEN = ".";
}

}  // namespace fort2pli
