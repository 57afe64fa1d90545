// The report of one translation: the page file, its writer, the thread that writes it and the
// recorder, set up around the translation.
#include "app/report/report.h"

#include <filesystem>
#include <optional>

#include "app/report/page_file.h"
#include "app/report/page_thread.h"
#include "app/report/page_writer.h"
#include "app/report/recorder.h"
#include "app/run/messages.h"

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

// Hands the finished units on to the page while its file, and the files its units' texts go to,
// take them. Once one has failed the page is lost: the units are dropped, and the translation
// goes on without the work of it.
class WhileThePageLasts final : public UnitSink {
 public:
  WhileThePageLasts(UnitSink& page, const PageFile& file, const SpillPlace& spill)
      : page_(page), file_(file), spill_(spill) {}
  void take(Unit& unit) override {
    if (file_.failed() || spill_.failed())
      unit.clear();
    else
      page_.take(unit);
  }
  bool done_on_taking() const override { return page_.done_on_taking(); }

 private:
  UnitSink& page_;
  const PageFile& file_;
  const SpillPlace& spill_;
};

// The page's fault is the run's when the run has none; else it is told beside the run's own.
void add_page_fault(const std::string& fault, Output& messages, Translation& result) {
  if (fault.empty()) return;
  if (result.fault.empty()) {
    result.fault = fault;
    return;
  }
  try {
    messages.write(message_line(fault));
    messages.flush();
  } catch (const EnvError&) {
    // Standard error itself failed: the run's own fault tells of that.
  }
}

// The translation with the page written as it goes, into `file`, which is open.
Translation translate_with_page(LineSource& deck, RewritingStage* stage, Output& listing,
                                Output& messages, const Options& options, PageFile& file,
                                const std::string& title, DeckTotals& totals) {
  Output page_out(file, file.path());
  PageWriter page(page_out, title);
  std::optional<PageThread> writer;
  if (PageThread::may_use_a_second_core()) writer.emplace(page, options.stop);
  SpillPlace spill(std::filesystem::path(file.path()).parent_path().string());
  WhileThePageLasts lasting(writer ? static_cast<UnitSink&>(*writer) : page, file, spill);
  PageRecorder recorder(lasting, &spill);
  Options recorded = options;
  recorded.observer = &recorder;
  RewritesTold told(stage, recorder);
  Translation result = run_translation(deck, listing, messages, recorded);
  if (!result.fault.empty()) {
    writer.reset();  // its thread is stopped before the file goes
    file.abandon();  // the page of a run that failed does not replace an earlier one
    return result;
  }
  totals = writer ? writer->finish() : page.finish();
  page_out.close();
  if (spill.failed()) {
    file.abandon();  // a page that lost texts of its units is no page
    add_page_fault(spill.fault(), messages, result);
    return result;
  }
  file.close();
  return result;
}

}  // namespace

Translation run_translation_with_page(LineSource& deck, RewritingStage* stage, Output& listing,
                                      Output& messages, const Options& options,
                                      const PageSetting& page, DeckTotals& totals) {
  PageFile file(page.path, options.stop);
  Translation result;
  try {
    file.open();
  } catch (const Interrupted& stopped) {
    result.stats.stopped_by = stopped.cause;  // while the page waited for its reader
    return result;
  }
  if (file.failed())
    result = run_translation(deck, listing, messages, options);
  else
    result = translate_with_page(deck, stage, listing, messages, options, file, page.title, totals);
  add_page_fault(file.fault(), messages, result);
  return result;
}

}  // namespace fort2pli::report
