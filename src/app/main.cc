// fort2pli: translates FORTRAN card decks to PL/I; see kUsage and the manual page.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/cli/cli.h"
#include "app/run/messages.h"
#include "app/run/stop_signals.h"

namespace {

// Prints `text` on standard output; a failure is reported, never taken for success.
int print(std::string_view text) {
  if (fort2pli::write_all(1, text)) return 0;
  fort2pli::write_all(2, fort2pli::message_line("standard output: " +
                                                std::generic_category().message(errno)));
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

}  // namespace

int main(int argc, char** argv) {
  using fort2pli::CommandLine;
  guard_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error to report, not a silent death
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  std::optional<CommandLine> command = fort2pli::parse_command_line(args, error);
  if (!command) {
    fort2pli::write_all(2, fort2pli::message_line(error + "; try 'fort2pli --help'"));
    return 2;
  }
  switch (command->action) {
    case CommandLine::Action::kHelp:
      return print(fort2pli::kUsage);
    case CommandLine::Action::kVersion:
      return print("fort2pli " FORT2PLI_VERSION "\n");
    case CommandLine::Action::kPrintDeck:
      return fort2pli::print_rewritten_deck(*command);  // writes no file: a signal may end it
    case CommandLine::Action::kBatch:
    case CommandLine::Action::kTranslate:
      break;
  }
  // From here on SIGINT, SIGTERM and SIGHUP stop the translation between two cards, and what
  // was completed is kept.
  fort2pli::catch_stop_signals();
  if (command->action == CommandLine::Action::kBatch) return fort2pli::translate_batch(*command);
  return fort2pli::translate_single(*command);
}
