// Batch translation: many decks in one process, each by its own Translator in a folder of its
// own, several at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli.h"
#include "driver/files.h"
#include "driver/stop.h"

namespace fort2pli {

struct BatchRequest {
  std::string dir;                 // where the deck folders go; empty: the working directory
  std::vector<std::string> decks;  // in command-line order
  unsigned jobs = 1;               // decks translated at a time
  bool relaxed = false;            // each deck read through the relaxed card reader
  bool f77 = false;                // each deck read as FORTRAN 77
  std::vector<std::string> include_dirs;  // with f77: -I, where INCLUDE files are looked for
  bool progress = false;           // keep a progress line on `err`, rewritten in place
  bool html = false;               // write NAME/report.html for every deck and DIR/index.html
  const StopFlag* stop = nullptr;  // once set, decks in progress stop and no other deck begins
};

// The folder name of a deck: its file name without the directory and without the last
// extension. Empty when the path names no file that could give one.
std::string deck_folder_name(std::string_view deck);

// Translates every deck of `request` into DIR/NAME, which receives DECLIST, PRGLIST, PUNLIST
// and the listing as LISTING (and report.html with `html`, when DIR also receives index.html),
// as a single run with the same options would. Each deck's messages, then the faults and a
// summary, go to `err` in command-line order. Returns the exit status: 2 when two decks share a
// folder name (before anything is written), 128 + the signal when the stop flag was set, 1 when
// a deck failed or DIR cannot be made, else 0.
int run_batch(const BatchRequest& request, Output& err);

// The batch a command line asks for: its decks on a progress line when standard error is a
// terminal, with one worker per hardware thread unless -j says otherwise.
BatchRequest batch_request(const CommandLine& command);

}  // namespace fort2pli
