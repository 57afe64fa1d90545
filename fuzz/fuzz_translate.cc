// libFuzzer target: the translator run in-process on arbitrary bytes as the deck. Besides
// crashes and the sanitizers' reports it stops on a broken promise of every run, checked as the
// stress tests check it (tests/checks.h): the listing ends with END OF INPUT, PUNLIST holds
// complete units and the listing's PL/I, no printed line is wider than 120 columns, the work
// files are stored in lines of 120 and read back. Translated again with the translation report,
// the run must write the same listing, messages and PUNLIST, and a page with a row for every
// card. The same bytes also go through the relaxed card reader: no rewritten card is longer
// than 80 columns, the --relaxed run keeps the promises of every run, and the deck
// --print-deck prints translates, read as it stands, to the files and listing of the
// --relaxed run. Read as FORTRAN 77 (--f77), the run keeps the promises of every run too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/run/deck_run.h"
#include "app/stages/relaxed.h"
#include "checks.h"
#include "support.h"

namespace {

void require(bool ok, const std::string& broken) {
  if (ok) return;
  std::fprintf(stderr, "fort2pli-fuzz: broken promise: %s\n", broken.c_str());
  std::abort();
}

// The card rows of a report page: "<p\nid=N" or "<p\nclass="..." id=N" (a card's own text
// holds neither a line end nor a bare quote).
std::size_t card_rows(std::string_view page) {
  std::size_t rows = 0;
  for (std::string_view mark : {std::string_view("<p\nid="), std::string_view("\" id=")})
    for (std::size_t at = page.find(mark); at != std::string_view::npos;
         at = page.find(mark, at + 1))
      if (at + mark.size() < page.size() && page[at + mark.size()] >= '0' &&
          page[at + mark.size()] <= '9')
        ++rows;
  return rows;
}

// The run again, with the report page written beside the other files.
fort2pli::testing::Result translate_with_page(std::string_view deck,
                                              const std::filesystem::path& dir) {
  fort2pli::RunSettings settings;
  settings.page = (dir / "report.html").string();
  return fort2pli::testing::translate(deck, dir, settings);
}

// The deck as --print-deck prints it, every card checked to fit 80 columns on the way.
std::string printed_deck(std::string_view bytes) {
  using namespace fort2pli;
  {
    DeckReader raw(bytes);
    RelaxedReader relaxed(raw);
    std::string_view card;
    bool overlong = false;
    while (relaxed.next_line(card, overlong))
      require(card.size() <= 80, "rewritten cards fit 80 columns");
  }
  std::string printed, messages;
  DeckReader raw(bytes);
  RelaxedReader relaxed(raw);
  Output out(&printed, "standard output");
  Output err(&messages, "standard error");
  print_deck(relaxed, out, err);
  out.flush();
  return printed;
}

bool same_files(const fort2pli::testing::Result& a, const fort2pli::testing::Result& b) {
  return a.listing == b.listing && a.punlist == b.punlist && a.declist == b.declist &&
         a.prglist == b.prglist;
}

void check_relaxed(std::string_view deck, const std::filesystem::path& dir) {
  using namespace fort2pli;
  using namespace fort2pli::testing;
  std::string printed = printed_deck(deck);
  RunSettings settings;
  settings.relaxed = true;
  Result run = translate(deck, dir, settings);
  std::string broken = broken_promise(run);
  require(broken.empty(), "with --relaxed: " + broken);
  require(same_files(translate(printed, dir), run),
          "the printed deck translates as the relaxed run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fort2pli::testing;
  // One folder for the process, emptied before each input: every input is a run of its own that
  // a crash input replays alone. An EnvError of that folder is left to crash the fuzzer.
  static const TempDir dir;
  std::string_view deck(reinterpret_cast<const char*>(data), size);
  Result run = translate(deck, dir.path());
  std::string broken = broken_promise(run);
  require(broken.empty(), broken);

  Result again = translate_with_page(deck, dir.path());
  require(again.listing == run.listing && again.messages == run.messages &&
              again.punlist == run.punlist,
          "the report changes no output");
  const std::string page = again.page.value_or("");
  require(card_rows(page) == static_cast<std::size_t>(run.stats.cards),
          "a page row for every card");
  require(page.size() > 8 && page.compare(page.size() - 8, 8, "</html>\n") == 0,
          "the page is complete");

  check_relaxed(deck, dir.path());

  fort2pli::RunSettings f77;
  f77.f77 = true;
  broken = broken_promise(translate(deck, dir.path(), f77));
  require(broken.empty(), "with --f77: " + broken);
  return 0;
}
