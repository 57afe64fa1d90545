// The translation report of one deck, set up around its translation: the page
// (page_writer.h), written from the units the recorder builds of what the translation tells
// (recorder.h), on a thread of its own where a second core is free (page_thread.h), into a file
// that replaces an earlier page only once it is whole (page_file.h). The index page of a batch
// is index.h's.
#pragma once

#include <string>

#include "app/report/unit.h"
#include "app/run/translation.h"
#include "app/stages/rewrites.h"
#include "driver/files.h"

namespace fort2pli::report {

// Where the page of a deck goes, and the deck's name on it.
struct PageSetting {
  std::string path;
  std::string title;
};

// Translates as run_translation does, and writes the page of the deck to `page.path` as it
// goes; the page's counts go to `totals`. The page never stops the translation: a page that
// cannot be written is dropped, and its fault (naming the file) is the run's, or is told on
// `messages` beside the run's own. A run stopped while the page waits for a reader (a FIFO)
// translates nothing. When `deck` is read through a stage that rewrites cards (`stage`, else
// null), the page shows every card it changed with its original.
Translation run_translation_with_page(LineSource& deck, RewritingStage* stage, Output& listing,
                                      Output& messages, const Options& options,
                                      const PageSetting& page, DeckTotals& totals);

}  // namespace fort2pli::report
