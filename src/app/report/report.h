// The translation report of one deck, set up around its translation: the page
// (page_writer.h), written from the units the recorder builds of what the translation tells
// (recorder.h), on a thread of its own where a second core is free (page_thread.h), into a file
// given room ahead (page_file.h). The index page of a batch is index.h's.
#pragma once

#include <string>

#include "app/report/unit.h"
#include "app/run/translation.h"
#include "app/stages/rewrites.h"
#include "driver/files.h"

namespace fort2pli::report {

// Translates as run_translation does, and writes the page of the deck to `page_path` as it
// goes; the page's counts go to `totals`. A page that cannot be written is a fault of the
// translation, found before the translation begins when the file cannot be created. When `deck`
// is read through a stage that rewrites cards (`stage`, else null), the page shows every card it
// changed with its original.
Translation run_translation_with_page(LineSource& deck, RewritingStage* stage, Output& listing,
                                      Output& messages, const Options& options,
                                      const std::string& page_path, DeckTotals& totals);

}  // namespace fort2pli::report
