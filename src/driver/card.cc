// The card reader and comment cards.
#include <cstdint>
#include <cstring>

#include "driver/translator.h"

namespace fort2pli {

static constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;

// Whether the 80 columns are all blank, eight at a time: most cards differ in the first eight.
static bool all_blank(const char (&columns)[80]) {
  for (std::size_t at = 0; at < sizeof columns; at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, columns + at, sizeof eight);
    if (eight != kEightBlanks) return false;
  }
  return true;
}

void Translator::CARD() {
  stop_if_asked(stop);
  std::string_view line;
  bool overlong = false;
  if (!SYSIN.next_line(line, overlong)) throw EndOfInput{};
  ++stats_.cards;
  if (observer) observer->card(SYSIN.line_number(), line);
  if (cards_read) cards_read->store(stats_.cards, std::memory_order_relaxed);
  if (overlong) warn(SYSIN.line_number(), "line longer than 80 columns; columns 81 on ignored");

  char columns[80];
  std::memset(columns, ' ', sizeof columns);
  std::memcpy(columns, line.data(), line.size());
  card.blank = all_blank(columns);
  if (unit.first_line == 0 && !card.blank) unit.first_line = SYSIN.line_number();

  if (!card.held) {
    SYSPRINT.new_line(card.CARD_IMAGE);
    card.listed_line = card.image_line;
  }
  card.held = false;
  card.image_line = SYSIN.line_number();

  card.CARD_COL1 = columns[0];
  card.CARD_LABEL = std::string_view(columns + 1, 4);
  card.CARD_CONT = columns[5];
  card.CARD_TEXT = std::string_view(columns + 6, 66);
  card.CARD_SEQ = std::string_view(columns + 72, 8);
  card.CARD_IMAGE = std::string_view(columns, 72);
  // A card is read one statement ahead: the names it will look up can be on their way.
  unit.SYMBOLS.expect_lookups(card.CARD_TEXT);
}

// A new unit forgets the card read ahead of the last one's END: it was read only to see that no
// continuation card followed.
void Translator::discard_look_ahead() {
  if (card.CARD_AHEAD && !card.blank)
    warn(card.image_line, "card after END discarded; put a separator card after every END");
  card = Card{};
}

// Every "*/" of a comment is written as "* /", so that no comment card can close the PL/I
// comment early and turn the rest of its text into code.
static void append_comment_text(Text<500>& out, std::string_view text) {
  for (std::size_t at; (at = text.find("*/")) != std::string_view::npos;) {
    out.append(text.substr(0, at), "* /");
    text.remove_prefix(at + 2);
  }
  out += text;
}

// The comment text of columns 2-72 without its leading and trailing blanks; empty on a card of
// blanks. The blanks that fill the card to column 72 are passed eight at a time.
static std::string_view comment_words(std::string_view text) {
  for (std::uint64_t eight; text.size() >= 8; text.remove_suffix(8)) {
    std::memcpy(&eight, text.data() + text.size() - 8, sizeof eight);
    if (eight != kEightBlanks) break;
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

void Translator::write_comment(std::string_view image) {
  stmt.WORK_TEXT.assign(image.substr(1));
  std::string_view text = comment_words(stmt.WORK_TEXT);
  if (text.empty()) {  // columns 2-72 all blank
    DISK("    ");
    return;
  }
  Text<500> line = "/* ";
  append_comment_text(line, text);
  line += " */";
  DISK(line);
}

}  // namespace fort2pli
