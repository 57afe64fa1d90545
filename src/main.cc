// fort2pli: translates FORTRAN card decks to PL/I; see kUsage and the manual page.
#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver/batch.h"
#include "driver/cli.h"

namespace {

void put(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

int translate_batch(const fort2pli::CommandLine& command) {
  fort2pli::BatchRequest request;
  request.dir = command.dir;
  request.decks = command.decks;
  request.jobs = command.jobs;
  if (request.jobs == 0) request.jobs = std::max(1u, std::thread::hardware_concurrency());
  request.progress = ::isatty(2) == 1;
  fort2pli::Output err(2, "standard error");
  try {
    return fort2pli::run_batch(request, err);
  } catch (const fort2pli::EnvError&) {
    return 1;  // standard error itself failed: nothing left to tell it on
  }
}

}  // namespace

int main(int argc, char** argv) {
  using fort2pli::CommandLine;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  std::optional<CommandLine> command = fort2pli::parse_command_line(args, error);
  if (!command) {
    put(2, "fort2pli: " + error + "; try 'fort2pli --help'\n");
    return 2;
  }
  switch (command->action) {
    case CommandLine::Action::kHelp:
      put(1, fort2pli::kUsage);
      return 0;
    case CommandLine::Action::kVersion:
      put(1, "fort2pli " FORT2PLI_VERSION "\n");
      return 0;
    case CommandLine::Action::kBatch:
      return translate_batch(*command);
    case CommandLine::Action::kTranslate:
      break;
  }
  return fort2pli::translate_single(*command);
}
