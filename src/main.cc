// fort2pli: translates FORTRAN card decks to PL/I; see kUsage and the manual page.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver/batch.h"
#include "driver/cli.h"

namespace {

// Prints `text` on standard output; a failure is reported, never taken for success.
int print(std::string_view text) {
  if (fort2pli::write_all(1, text)) return 0;
  fort2pli::write_all(2, "fort2pli: standard output: " +
                             std::generic_category().message(errno) + "\n");
  return 1;
}

// A standard descriptor that the caller closed would be taken by the next file opened, and the
// listing would go into a work file. It gets /dev/null opened the wrong way round instead, so
// that using it fails with EBADF as it would have.
void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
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
  guard_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error to report, not a silent death
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  std::optional<CommandLine> command = fort2pli::parse_command_line(args, error);
  if (!command) {
    fort2pli::write_all(2, "fort2pli: " + error + "; try 'fort2pli --help'\n");
    return 2;
  }
  switch (command->action) {
    case CommandLine::Action::kHelp:
      return print(fort2pli::kUsage);
    case CommandLine::Action::kVersion:
      return print("fort2pli " FORT2PLI_VERSION "\n");
    case CommandLine::Action::kBatch:
      return translate_batch(*command);
    case CommandLine::Action::kTranslate:
      break;
  }
  return fort2pli::translate_single(*command);
}
