// The command line: what a run was asked to do, and the run of a single deck.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fort2pli {

struct CommandLine {
  enum class Action { kTranslate, kBatch, kHelp, kVersion };
  Action action = Action::kTranslate;
  std::string dir;                 // -C DIR; empty: the working directory
  std::vector<std::string> decks;  // kTranslate: none or one ("-" is standard input)
  unsigned jobs = 0;               // -j N; 0: one for every hardware thread
};

extern const std::string_view kUsage;

// Writes all of `text` to the descriptor `fd`, unbuffered; whether it all went out.
bool write_all(int fd, std::string_view text);

// A deck file opened for reading, closed when the object goes. Throws EnvError naming the file
// when it cannot be opened or is a directory, so that nothing is written for it.
class DeckFile {
 public:
  explicit DeckFile(const std::string& path);
  ~DeckFile();
  DeckFile(const DeckFile&) = delete;
  DeckFile& operator=(const DeckFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Parses the arguments that follow the program name. On a mistake returns nothing and leaves a
// one-line explanation in `error`.
std::optional<CommandLine> parse_command_line(const std::vector<std::string_view>& args,
                                              std::string& error);

// Translates one deck (a file, or standard input) with the listing on standard output and the
// messages on standard error. Returns the exit status.
int translate_single(const CommandLine& command);

}  // namespace fort2pli
