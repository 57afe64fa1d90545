// One translation of the cards a line source hands out, on a stack deep enough for it, with the
// faults of the environment returned as its result. run_deck (deck_run.h) sets it up.
#pragma once

#include <string>

#include "driver/translator.h"

namespace fort2pli {

struct Translation {
  RunStats stats;     // what was done; after a fault, what was done before it
  std::string fault;  // a fault of the environment, naming the file and the reason; empty: none
};

// Translates `deck` on a stack deep enough for any statement, then closes `listing` and flushes
// `messages` (also after a fault, so that nothing the run reported is held back). Faults of the
// environment are returned, not thrown; so is a stack that cannot be had, before anything is
// written. A stop (Options::stop) ends the run early with stats.stopped_by set.
Translation run_translation(LineSource& deck, Output& listing, Output& messages,
                            const Options& options);

}  // namespace fort2pli
