// libFuzzer target: the translator run in-process on arbitrary bytes as the deck. Besides
// crashes and the sanitizers' reports it stops on a broken promise of every run, checked as the
// stress tests check it (tests/checks.h): the listing ends with END OF INPUT, PUNLIST holds
// complete units and the listing's PL/I, no printed line is wider than 120 columns, the work
// files are stored in lines of 120 and read back. Translated again with the translation report,
// the run must write the same listing, messages and PUNLIST, and a complete page whose only
// markup is the page's own (page_checks.h) and whose policy names its script. The page is
// written again by the page writer alone and by the page thread with the unit's texts in files
// past a few hundred bytes: the same page each time, whose rows hold exactly the cards and PL/I
// lines the translation told, as the page shows them. The page's totals, and names and a fault
// made of the deck's bytes, go into a batch index, which holds no foreign markup either. The
// same bytes also go through the relaxed card reader: no rewritten card is longer than 80
// columns, the --relaxed run keeps the promises of every run, its page those of every page, and
// the deck --print-deck prints translates, read as it stands, to the files and listing of the
// --relaxed run. Read as FORTRAN 77 (--f77), the run keeps the promises of every run too, and
// its report (whose map a WRITE written again at its FORMAT resizes) changes none of its outputs
// and is a complete page of its own markup; the statement writer of --f77, given the bytes as a
// line, keeps its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/report/index.h"
#include "app/report/page_thread.h"
#include "app/report/recorder.h"
#include "app/run/deck_run.h"
#include "app/stages/relaxed.h"
#include "checks.h"
#include "driver/pli_lines.h"
#include "page_checks.h"
#include "support.h"

namespace {

void require(bool ok, const std::string& broken) {
  if (ok) return;
  std::fprintf(stderr, "fort2pli-fuzz: broken promise: %s\n", broken.c_str());
  std::abort();
}

// Tells the page's recorder what the translation tells, and keeps the cards and PL/I lines it
// told, for the rows of the page to be checked against.
class Witness final : public fort2pli::TranslationObserver, public fort2pli::RewriteObserver {
 public:
  explicit Witness(fort2pli::report::PageRecorder& recorder) : recorder_(recorder) {}
  void card(long line, std::string_view text) override {
    cards.emplace_back(text);
    recorder_.card(line, text);
  }
  void left_out(fort2pli::LineRange cards) override { recorder_.left_out(cards); }
  void diagnostic(long line, std::string_view message) override {
    recorder_.diagnostic(line, message);
  }
  void discarded(long line) override { recorder_.discarded(line); }
  void pli_line(std::string_view text, bool lasting) override {
    pli.emplace_back(text);
    recorder_.pli_line(text, lasting);
  }
  void unit_end(const fort2pli::UnitDone& done) override { recorder_.unit_end(done); }
  void source_runs(fort2pli::Records<fort2pli::SourceRun>& runs) override {
    recorder_.source_runs(runs);
  }
  void card_rewritten(long line, std::string_view original) override {
    recorder_.card_rewritten(line, original);
  }

  std::vector<std::string> cards, pli;

 private:
  fort2pli::report::PageRecorder& recorder_;
};

// The page of the deck written by the page writer alone, or by the page thread with each
// unit's texts in files past a few hundred bytes; its rows are checked against what the
// translation told.
std::string page_by_hand(std::string_view bytes, bool relaxed, bool threaded,
                         const std::filesystem::path& dir,
                         fort2pli::report::DeckTotals& totals) {
  using namespace fort2pli;
  std::string html, listing, messages;
  Output out(&html, "report.html"), listing_out(&listing, "listing"),
      messages_out(&messages, "messages");
  report::PageWriter writer(out, DeckReader::kStandardInput);
  std::optional<report::PageThread> thread;
  if (threaded) thread.emplace(writer);
  report::SpillPlace spill{dir.string(), threaded ? 300 : report::SpillPlace::kHeldAtMost};
  report::PageRecorder recorder(thread ? static_cast<report::UnitSink&>(*thread) : writer, &spill);
  Witness witness(recorder);
  DeckReader raw(bytes);
  std::optional<RelaxedReader> stage;
  if (relaxed) stage.emplace(raw).tell_rewrites_to(&witness);
  Options options;
  options.dir = dir.string();
  options.observer = &witness;
  Translation run = run_translation(stage ? static_cast<LineSource&>(*stage) : raw, listing_out,
                                    messages_out, options);
  require(run.fault.empty(), "no fault of the run: " + run.fault);
  totals = thread ? thread->finish() : writer.finish();
  std::string wrong = fuzzing::rows_differ(html, witness.cards, witness.pli);
  require(wrong.empty(), "the page's rows: " + wrong);
  return html;
}

// What every page must be: complete, with no markup but its own, its script allowed by its
// hash; and the same, however written. Returns its totals.
fort2pli::report::DeckTotals check_page(std::string_view deck, const std::string& page,
                                        bool relaxed, const std::filesystem::path& dir) {
  require(page.size() > 8 && page.compare(page.size() - 8, 8, "</html>\n") == 0,
          "the page is complete");
  std::string foreign = fort2pli::fuzzing::foreign_markup(page);
  require(foreign.empty(), "the page holds only its own markup: " + foreign);
  require(fort2pli::fuzzing::policy_names_its_script(page), "the policy names the page's script");
  fort2pli::report::DeckTotals alone, threaded;
  require(page_by_hand(deck, relaxed, false, dir, alone) == page,
          "the page writer alone writes the page");
  require(page_by_hand(deck, relaxed, true, dir, threaded) == page,
          "the page thread, with the units in files, writes the page");
  require(alone.cards == threaded.cards && alone.diagnostics == threaded.diagnostics,
          "the same totals");
  return alone;
}

// A batch index of the page's totals, of a deck interrupted and of one with a fault, the names
// and the fault made of the deck's bytes.
void check_index(std::string_view deck, const fort2pli::report::DeckTotals& totals) {
  using fort2pli::report::IndexRow;
  std::vector<IndexRow> rows(3);
  rows[0] = {std::string(deck.substr(0, 16)), totals, ""};
  rows[1] = {std::string(deck.substr(std::min<std::size_t>(deck.size(), 16), 16)), totals, ""};
  rows[1].totals.interrupted_at = totals.cards;
  rows[2] = {"faulty", {}, std::string(deck.substr(0, 80))};
  std::string html;
  fort2pli::Output out(&html, "index.html");
  fort2pli::report::write_index(out, std::string(deck.substr(0, 24)), rows);
  std::string foreign = fort2pli::fuzzing::foreign_markup(html);
  require(foreign.empty(), "the index holds only its own markup: " + foreign);
  require(fort2pli::fuzzing::policy_names_its_script(html), "the policy names the index's script");
  require(html.size() > 8 && html.compare(html.size() - 8, 8, "</html>\n") == 0,
          "the index is complete");
}

// The run again, with the report page written beside the other files.
fort2pli::testing::Result translate_with_page(std::string_view deck,
                                              const std::filesystem::path& dir,
                                              fort2pli::RunSettings settings = {}) {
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
  Result run = translate_with_page(deck, dir, settings);
  std::string broken = broken_promise(run);
  require(broken.empty(), "with --relaxed: " + broken);
  check_page(deck, run.page.value_or(""), true, dir);
  require(same_files(translate(printed, dir), run),
          "the printed deck translates as the relaxed run");
}

// The statement writer of --f77 on a line made of the input's bytes, its first byte telling
// the depth of the block: the promises of tests/checks.h, and a line its 200-character cut left
// inside a string closed within the 200, holding no string open.
void check_statement_writer(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::string indent(3 * (static_cast<unsigned char>(bytes[0]) % 11), ' ');
  fort2pli::Text<200> line(indent + std::string(bytes.substr(1, 200)));
  std::string broken = fort2pli::testing::broken_fold(line.view(), indent);
  require(broken.empty(), "the statement writer: " + broken);
  if (!fort2pli::close_cut_string(line)) return;
  require(line.size() <= 200 && line.view().ends_with(";"), "a cut string's statement is closed");
  require(fort2pli::testing::broken_strings({line.view()}).empty(), "a cut string is closed");
  broken = fort2pli::testing::broken_fold(line.view(), indent);
  require(broken.empty(), "the statement writer, the cut closed: " + broken);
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
  fort2pli::report::DeckTotals totals = check_page(deck, page, false, dir.path());
  require(totals.cards == run.stats.cards, "a page row for every card");
  check_index(deck, totals);

  check_relaxed(deck, dir.path());

  fort2pli::RunSettings f77;
  f77.f77 = true;
  Result f77_run = translate(deck, dir.path(), f77);
  broken = broken_promise(f77_run);
  require(broken.empty(), "with --f77: " + broken);
  check_statement_writer(deck);
  Result f77_again = translate_with_page(deck, dir.path(), f77);
  require(f77_again.listing == f77_run.listing && f77_again.messages == f77_run.messages &&
              f77_again.punlist == f77_run.punlist,
          "with --f77, the report changes no output");
  const std::string f77_page = f77_again.page.value_or("");
  require(f77_page.size() > 8 && f77_page.compare(f77_page.size() - 8, 8, "</html>\n") == 0,
          "with --f77, the page is complete");
  std::string foreign = fort2pli::fuzzing::foreign_markup(f77_page);
  require(foreign.empty(), "with --f77, the page holds only its own markup: " + foreign);
  return 0;
}
