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

// The line of a run that a stop signal ended: how many units `punlist` (the path of its
// PUNLIST) holds.
std::string interrupted_line(std::string_view punlist, long units);

// Writes all of `text` to the descriptor `fd`, unbuffered; whether it all went out.
bool write_all(int fd, std::string_view text);

}  // namespace fort2pli
