// The program's own messages on standard error: one line each, "fort2pli: " in front.
#pragma once

#include <string>
#include <string_view>

namespace fort2pli {

inline constexpr std::string_view kMessagePrefix = "fort2pli: ";

inline std::string message_line(std::string_view text) {
  std::string line(kMessagePrefix);
  line.append(text) += '\n';
  return line;
}

// A file's name as standard error shows it: as it is when a shell would take it so, else quoted
// as the shell needs it (see quoted_name). A name of letters, digits and . / _ - + , : = @ % prints
// as it is, so ordinary names read as they always did.
std::string shown(std::string_view name);

// A file's name in quotes, as a shell would take it back: 'name' ('\'' for an apostrophe in
// it), or $'name' with escapes (\e, \n, \ooo...) when it holds a control character or a byte
// that is no part of printable UTF-8, so that no name written on a terminal can move its cursor
// or change its colours.
std::string quoted_name(std::string_view name);

// The line of a run that a stop signal ended: how many units `punlist` (the path of its
// PUNLIST, as messages show it) holds.
std::string interrupted_line(std::string_view punlist, long units);

// Writes all of `text` to the descriptor `fd`, unbuffered; whether it all went out.
bool write_all(int fd, std::string_view text);

}  // namespace fort2pli
