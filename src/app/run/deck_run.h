// One run of a deck, set up the same way for every caller: the single run, each deck of a batch,
// the tests and the fuzz target. The caller has opened the deck and made sure of the files; this
// sets up the deck's reader, the reader stage --relaxed puts before the translator, the report
// page and its recorder, and translates.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/run/translation.h"
#include "driver/files.h"
#include "driver/stop.h"

namespace fort2pli {

namespace report {
struct DeckTotals;
}

// Where the deck comes from: an open descriptor (not closed here) or bytes in memory, and the
// deck's name in messages and on its page.
struct DeckInput {
  static DeckInput descriptor(int fd, std::string name) { return {fd, {}, std::move(name), {}}; }
  // The deck file `path`, open on `fd`: messages show its name quoted where it needs it.
  static DeckInput file(int fd, const std::string& path);
  static DeckInput in_memory(std::string_view bytes,
                             std::string name = DeckReader::kStandardInput) {
    return {-1, bytes, std::move(name), {}};
  }

  int fd = -1;             // -1: the deck is `bytes`
  std::string_view bytes;
  std::string name;        // as messages show it
  std::string title;       // as its page shows it; empty: `name`
};

// How the deck is translated.
struct RunSettings {
  std::string dir;                          // the folder of DECLIST, PRGLIST and PUNLIST
  bool relaxed = false;                     // the deck read through the relaxed card reader
  bool f77 = false;                         // FORTRAN 77, and the relaxed card reader too
  std::vector<std::string> include_dirs;    // with f77: -I, where INCLUDE files are looked for
  std::string page;                         // the report page's path; empty: no page
  const StopFlag* stop = nullptr;           // as Options::stop
  std::atomic<long>* cards_read = nullptr;  // as Options::cards_read
};

// Translates the deck as run_translation does, and with a page as
// report::run_translation_with_page does; the page's counts go to `page_totals` (null: not
// wanted).
Translation run_deck(const DeckInput& deck, const RunSettings& settings, Output& listing,
                     Output& messages, report::DeckTotals* page_totals = nullptr);

}  // namespace fort2pli
