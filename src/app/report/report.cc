// The report of one translation: the page file, its writer, the thread that writes it and the
// recorder, set up around the translation.
#include "app/report/report.h"

#include <optional>

#include "app/report/page_file.h"
#include "app/report/page_thread.h"
#include "app/report/page_writer.h"
#include "app/report/recorder.h"
#include "app/stages/relaxed.h"

namespace fort2pli::report {

namespace {

// The cards of the relaxed card reader, each changed one told to the recorder with its original
// just before the translator reads it (and tells the recorder of it in turn).
class ChangedCardsTold final : public LineSource {
 public:
  ChangedCardsTold(RelaxedReader& cards, PageRecorder& recorder)
      : cards_(cards), recorder_(recorder) {}
  bool next_line(std::string_view& line, bool& overlong) override {
    if (!cards_.next_line(line, overlong)) return false;
    if (cards_.changed()) recorder_.card_rewritten(cards_.line_number(), cards_.original());
    return true;
  }
  long line_number() const override { return cards_.line_number(); }
  const std::string& name() const override { return cards_.name(); }
  void stop_on(const StopFlag* stop) override { cards_.stop_on(stop); }

 private:
  RelaxedReader& cards_;
  PageRecorder& recorder_;
};

}  // namespace

Translation run_translation_with_page(LineSource& deck, Output& listing, Output& messages,
                                      const Options& options, const std::string& page_path,
                                      DeckTotals& totals) {
  Translation result;
  try {
    PageFile file(page_path);
    file.open();  // a page that cannot be written stops the run here
    Output page_out(file, page_path);
    PageWriter page(page_out, deck.name());
    std::optional<PageThread> writer;
    if (PageThread::may_use_a_second_core()) writer.emplace(page);
    PageRecorder recorder(writer ? static_cast<UnitSink&>(*writer) : page);
    Options recorded = options;
    recorded.observer = &recorder;
    std::optional<ChangedCardsTold> told;
    if (auto* relaxed = dynamic_cast<RelaxedReader*>(&deck)) told.emplace(*relaxed, recorder);
    result = run_translation(told ? static_cast<LineSource&>(*told) : deck, listing, messages,
                             recorded);
    if (!result.fault.empty()) return result;
    totals = writer ? writer->finish() : page.finish();
    page_out.close();
    file.close();
  } catch (const EnvError& e) {
    result.fault = e.what();
  }
  return result;
}

}  // namespace fort2pli::report
