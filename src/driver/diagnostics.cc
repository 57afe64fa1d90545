// Diagnostics: one listing line after the statement's last card, and the same message on
// standard error in the form editors understand.
#include <string>

#include "driver/translator.h"

namespace fort2pli {

void Translator::ERROR(std::string_view MESSAGE) {
  Text<60> message = MESSAGE;
  SYSPRINT.new_line(join<80>("**********", message, "**********"));
  ++stats_.diagnostics;
  warn(card.listed_line, message);
  if (observer) observer->diagnostic(card.listed_line, message);
}

void Translator::warn(long line, std::string_view message) {
  InputPlace place = SYSIN.place_of(line);
  std::string text(place.file);
  text += ':';
  if (place.line > 0) {
    text += std::to_string(place.line);
    text += ':';
  }
  text += ' ';
  text += message;
  text += '\n';
  messages.write(text);
}

}  // namespace fort2pli
