#include "app/run/messages.h"

#include <unistd.h>

#include "driver/files.h"

namespace fort2pli {

std::string interrupted_line(std::string_view punlist, long units) {
  if (units == 0) return message_line("interrupted; no unit was completed");
  return message_line("interrupted; " + std::string(punlist) + " holds the " +
                      std::to_string(units) + " units completed");
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = retry_on_eintr([&] { return ::write(fd, text.data(), text.size()); });
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace fort2pli
