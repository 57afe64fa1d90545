/*
 * Writes a text to a descriptor, continuing after partial writes.
 */
#include "app/messages.h"

#include <unistd.h>

#include "driver/files.h"

namespace fort2pli {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = retry_on_eintr([&] { return ::write(fd, text.data(), text.size()); });
    // Zero counts as failure too: without progress the loop might never end.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace fort2pli
