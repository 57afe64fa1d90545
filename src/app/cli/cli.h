// The command line: what a run was asked to do, and the two ways of doing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fort2pli {

struct CommandLine {
  enum class Action { kTranslate, kBatch, kPrintDeck, kHelp, kVersion };
  Action action = Action::kTranslate;
  std::string dir;                 // -C DIR; empty: the working directory
  std::vector<std::string> decks;  // kTranslate, kPrintDeck: none or one ("-": standard input)
  unsigned jobs = 0;               // -j N; 0: one for every hardware thread
  bool html = false;               // --html: write the translation report
  std::string html_file;           // --html=FILE: its file; empty: report.html beside PUNLIST
  bool relaxed = false;            // --relaxed: decks read through the relaxed card reader
  bool f77 = false;                // --f77: FORTRAN 77 (the relaxed card reader too)
  std::vector<std::string> include_dirs;  // -I DIR, in order: where INCLUDE files are looked for
};

extern const std::string_view kUsage;

// Parses the arguments that follow the program name. On a mistake returns nothing and leaves a
// one-line explanation in `error`.
std::optional<CommandLine> parse_command_line(const std::vector<std::string_view>& args,
                                              std::string& error);

// Translates one deck (a file, or standard input) with the listing on standard output and the
// messages on standard error. Returns the exit status.
int translate_single(const CommandLine& command);

// Translates every deck of a batch, each into a folder of its own (see batch/batch.h). Returns the
// exit status.
int translate_batch(const CommandLine& command);

// Writes the deck as the relaxed card reader rewrites it to standard output, and translates
// nothing. Returns the exit status.
int print_rewritten_deck(const CommandLine& command);

}  // namespace fort2pli
