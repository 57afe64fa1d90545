// Helpers shared by the tests: running a translation in-process or as a command, in a fresh
// directory of its own, and reading what it left. Without GoogleTest, as the fuzz target uses
// them too.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/deck_run.h"

namespace fort2pli::testing {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// What one run left behind.
struct Result {
  std::string listing;
  std::string messages;
  std::optional<std::string> punlist, declist, prglist;  // absent: the file was not created
  std::optional<std::string> page;  // the report page, when one was asked for and written
  RunStats stats;
};

// Translates `deck` with `settings` as a run of the command would, and flushes both outputs: a
// fault (of the test's own folder) throws.
RunStats run_translator(const DeckInput& deck, const RunSettings& settings, Output& listing,
                        Output& messages);
// Translates `deck` in-process, in memory; the files are written in a fresh directory.
Result translate(std::string_view deck);
// The same with the files in the folder `dir`, where those of an earlier run are removed first
// (the fuzz target runs every input in one folder), and with `settings` but for their folder
// (a page, if asked for, is read back into the result).
Result translate(std::string_view deck, const std::filesystem::path& dir,
                 RunSettings settings = {});
// A case of a table of --f77 statements: its cards, the executable lines they give (as
// body_of_punlist has them) and the diagnostics' texts, one a line, in order.
struct F77Case {
  const char* what;
  std::vector<std::string_view> cards;
  std::string body;
  std::string messages;
};
// The executable lines of the first unit of the run's PUNLIST.
std::string body(const Result& r);
// `deck` translated with --f77, in a fresh directory.
Result translate_f77(std::string_view deck);
// The texts of the diagnostics on the deck's lines, one a line, in order: "<stdin>:LINE: "
// taken off.
std::string diagnostics(const Result& r);
// The PUNLIST of `deck`, or "<no PUNLIST>".
std::string punlist_of(std::string_view deck);
// The lines of the unit's executable text as PUNLIST holds them, one "\n" after each, for the
// first unit of `deck`: what lies between the procedure header and the declarations, and the
// closing " END;".
std::string body_of(std::string_view deck);
// The same of a PUNLIST.
std::string body_of_punlist(std::string_view punlist);
// Statement cards of `cut` bytes fewer than the deck reader's first read from a file (64 KiB),
// the last of them sized to land it, and `run` after them: read from a file, the deck reader
// then holds just the first `cut` bytes of the run in memory.
std::string cut_by_first_read(std::string_view run, std::size_t cut);
// A deck of one main program made of the given cards, its END card and a separator. A card is
// a statement put in columns 7 and on, unless it begins with a blank or a digit or is a comment
// ("C" alone or "C " and text): those are used as the whole card.
std::string program(const std::vector<std::string_view>& cards);

// A deck of `units` subroutines of four cards and a separator card each, without diagnostics:
// a page of megabytes for a few thousand.
std::string subroutines(int units);
// The first core this process may run on, when taskset is there to keep a run on it alone.
std::optional<int> core_for_taskset();

// How often `what` stands in `text`, counted from every position (so "aa" twice in "aaa").
std::size_t occurrences(std::string_view text, std::string_view what);
// The lines of `text` without their line ends; a last line without one is a line too.
std::vector<std::string_view> lines_of(std::string_view text);
// `text` with every character but letters and digits made '_': a name for a test or a file.
std::string as_identifier(std::string_view text);

// The names in the folder `dir`, sorted, each followed by a blank.
std::string names_in(const std::filesystem::path& dir);
// The contents of a file, or nothing when it does not exist.
std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view contents);
// Every entry of `dir` with what it is (a link's target, a file's contents), in name order: two
// descriptions differ when anything in the folder was made, removed or changed.
std::string describe_dir(const std::filesystem::path& dir);

// Runs `shell` (a command line with its own redirections) in `dir`; its exit status, or -1 when
// it did not exit.
int shell_status(const std::string& dir, const std::string& shell);
// Runs the fort2pli command with `args` in `dir`, `input` on standard input (or /dev/null),
// and returns its exit status; standard output (unless it goes to the file `stdout_to`) and
// standard error are kept in the two strings.
struct Command {
  int status = -1;
  std::string out, err;
};
Command run_command(const std::string& dir, const std::string& args, std::string_view input,
                    const std::string& stdout_to = "");
// Runs the shell commands `script` in `dir`, with $FORT2PLI naming the fort2pli command; what
// they write on standard output and error is kept, standard input is /dev/null.
Command run_script(const std::string& dir, const std::string& script);

// The fort2pli command started in `dir` with `args`, its standard input, output and error
// opened on the given paths (empty: /dev/null). Opening a FIFO, it waits for a writer. With
// `program` (found on PATH), that is started with `args` instead, to start fort2pli in its turn.
class Child {
 public:
  Child(const std::string& dir, const std::vector<std::string>& args, const std::string& in,
        const std::string& out, const std::string& err, const std::string& program = {});
  ~Child();  // ends a child nobody waited for
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  // Its exit status, or minus the signal that ended it.
  int wait();
  // The same, or nothing when it has not ended within `limit` (it is ended with the object).
  std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
};

// A FIFO that a test feeds a deck into, a piece at a time: the reader waits for more until it
// is closed.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path);  // makes the FIFO
  ~Fifo();
  void open();  // for writing: waits until the reader has opened it
  void write(std::string_view text);
  void close();
  // Waits until the process `pid` has read everything written and waits for more: the FIFO
  // is empty and all its threads sleep. False when the process ended instead.
  bool wait_until_read(pid_t pid);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Waits until every thread of the process `pid` sleeps, as one blocked in a call does (the open
// of a FIFO without its other end, a write that nobody reads). False when it ended instead.
bool wait_until_asleep(pid_t pid);

// A field of /proc/self/status in kilobytes (VmRSS, VmHWM), or -1.
long status_kilobytes(std::string_view field);
// Why the peak memory of this process cannot be measured here (empty: it can).
std::string why_peak_memory_is_not_measured();
// How far the peak resident memory of this process rises above what it holds before `run`,
// while `run` runs, in kilobytes.
long peak_growth_while(const std::function<void()>& run);

std::string source_dir();
// The files below `folder` of the source tree (e.g. "tests/decks") that end in `extension`,
// sorted.
std::vector<std::filesystem::path> source_files(const std::string& folder,
                                                std::string_view extension);
std::string binary();

}  // namespace fort2pli::testing
