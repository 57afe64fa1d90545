// Helpers shared by the tests: running a translation in-process or as a command, in a fresh
// directory of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/translation.h"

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
  RunStats stats;
};

// Translates `deck` in-process; the files are written in a fresh directory.
Result translate(std::string_view deck);
// The PUNLIST of `deck`, or "<no PUNLIST>".
std::string punlist_of(std::string_view deck);
// The lines of the unit's executable text as PUNLIST holds them, one "\n" after each, for the
// first unit of `deck`: what lies between the procedure header and the declarations, and the
// closing " END;".
std::string body_of(std::string_view deck);
// A deck of one main program made of the given statements (each put in columns 7 and on, or
// used as the whole card when it begins with a digit or "C"), its END card and a separator.
std::string program(std::initializer_list<std::string_view> cards);

// The contents of a file, or nothing when it does not exist.
std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view contents);

// Runs the fort2pli command with `args` in `dir`, `input` on standard input (or /dev/null),
// and returns its exit status; standard output and error are kept in the two strings.
struct Command {
  int status = -1;
  std::string out, err;
};
Command run_command(const std::string& dir, const std::string& args, std::string_view input,
                    const std::string& stdout_to = "");

std::string source_dir();
// The files below `folder` of the source tree (e.g. "tests/decks") that end in `extension`,
// sorted.
std::vector<std::filesystem::path> source_files(const std::string& folder,
                                                std::string_view extension);
std::string binary();

}  // namespace fort2pli::testing
