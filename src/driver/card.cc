// The card reader and comment cards.
#include <cstring>

#include "driver/translator.h"

namespace fort2pli {

static constexpr std::string_view BLANKS71 =
    "                                                                       ";
static_assert(BLANKS71.size() == 71);

void Translator::CARD() {
  std::string_view line;
  bool overlong = false;
  if (!SYSIN.next_line(line, overlong)) throw EndOfInput{};
  ++stats_.cards;
  if (overlong) warn(SYSIN.line_number(), "line longer than 80 columns; columns 81 on ignored");

  char card[80];
  std::memset(card, ' ', sizeof card);
  std::memcpy(card, line.data(), line.size());
  card_blank_ = line.find_first_not_of(' ') == std::string_view::npos;

  SYSPRINT.new_line(CARD_IMAGE);
  listed_line_ = image_line_;
  image_line_ = SYSIN.line_number();

  CARD_COL1 = card[0];
  CARD_LABEL = std::string_view(card + 1, 4);
  CARD_CONT = card[5];
  CARD_TEXT = std::string_view(card + 6, 66);
  CARD_SEQ = std::string_view(card + 72, 8);
  CARD_IMAGE = std::string_view(card, 72);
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

void Translator::COMMENT() {
  WORK_TEXT.assign(CARD_IMAGE.view().substr(1));
  if (same(WORK_TEXT, BLANKS71)) {
    DISK("    ");
    return;
  }
  std::string_view text = WORK_TEXT;
  text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
  text.remove_prefix(text.find_first_not_of(' '));
  Text<500> line = "/* ";
  append_comment_text(line, text);
  line += " */";
  DISK(line);
}

}  // namespace fort2pli
