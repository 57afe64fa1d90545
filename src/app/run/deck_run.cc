/*
 * Runs one deck through the translation: a reader over its descriptor or bytes, a relaxed reader
 * over that one where the settings ask for it, then the run with or without a page. The readers
 * are locals of run_deck, handed on by reference or pointer for the length of the call.
 */
#include "app/run/deck_run.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/report/report.h"
#include "app/run/messages.h"
#include "app/run/stop_signals.h"
#include "app/stages/relaxed.h"

namespace fort2pli {
namespace {

// A descriptor of 0 or more wins over the bytes.
DeckReader reader_of(const DeckInput& deck) {
  if (deck.fd >= 0) return DeckReader(deck.fd, deck.name);
  return DeckReader(deck.bytes, deck.name);
}

Options options_of(const RunSettings& settings) {
  Options options;
  options.dir = settings.dir;
  options.stop = settings.stop;
  options.cards_read = settings.cards_read;
  options.f77 = settings.f77;
  return options;
}

}  // namespace

DeckInput DeckInput::file(int fd, const std::string& path) { return {fd, {}, shown(path), path}; }

Translation run_deck(const DeckInput& deck, const RunSettings& settings, Output& listing,
                     Output& messages, report::DeckTotals* page_totals) {
  DeckReader reader = reader_of(deck);
  std::optional<F77Settings> f77;
  // Declared ahead of the relaxed reader, which is given its address, and so destroyed after it.
  if (settings.f77) f77.emplace(F77Settings{settings.include_dirs, &messages, deck.fd});
  std::optional<RelaxedReader> relaxed;
  // The f77 setting brings in the relaxed reader even when `relaxed` is off.
  if (settings.relaxed || settings.f77) relaxed.emplace(reader, f77 ? &*f77 : nullptr);
  LineSource& cards = relaxed ? static_cast<LineSource&>(*relaxed) : reader;
  Options options = options_of(settings);
  // Without a page, page_totals is left untouched.
  if (settings.page.empty()) return run_translation(cards, listing, messages, options);
  report::DeckTotals totals;
  report::PageSetting page{settings.page, deck.title.empty() ? deck.name : deck.title};
  return report::run_translation_with_page(cards, relaxed ? &*relaxed : nullptr, listing,
                                           messages, options, page,
                                           page_totals ? *page_totals : totals);
}

}  // namespace fort2pli
