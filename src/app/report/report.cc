// The report of one translation: the page file, its writer, the thread that writes it and the
// recorder, set up around the translation.
#include "app/report/report.h"

#include <optional>

#include "app/report/page_file.h"
#include "app/report/page_thread.h"
#include "app/report/page_writer.h"
#include "app/report/recorder.h"

namespace fort2pli::report {

namespace {

// The stage tells the recorder of its rewrites for as long as this lives.
class RewritesTold {
 public:
  RewritesTold(RewritingStage* stage, RewriteObserver& recorder) : stage_(stage) {
    if (stage_) stage_->tell_rewrites_to(&recorder);
  }
  ~RewritesTold() {
    if (stage_) stage_->tell_rewrites_to(nullptr);
  }
  RewritesTold(const RewritesTold&) = delete;
  RewritesTold& operator=(const RewritesTold&) = delete;

 private:
  RewritingStage* stage_;
};

}  // namespace

Translation run_translation_with_page(LineSource& deck, RewritingStage* stage, Output& listing,
                                      Output& messages, const Options& options,
                                      const std::string& page_path, DeckTotals& totals) {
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
    RewritesTold told(stage, recorder);
    result = run_translation(deck, listing, messages, recorded);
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
