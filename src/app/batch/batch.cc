#include "app/batch/batch.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <memory>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "app/batch/message_spool.h"
#include "app/report/index.h"
#include "app/report/page_file.h"
#include "app/run/deck_run.h"
#include "app/run/dirlock.h"
#include "app/run/file_identity.h"
#include "app/run/large_stack_thread.h"
#include "app/run/messages.h"
#include "app/run/stop_signals.h"

namespace fort2pli {
namespace {

using Clock = std::chrono::steady_clock;

// What the translation of one deck left for the report. Written by one worker, read by the
// reporting thread only after the worker has marked it done under the batch's mutex.
struct DeckRun {
  explicit DeckRun(MessageSpool& spool) : messages(spool) {}
  DeckMessages messages;  // the deck's lines for standard error, in the order they came
  RunStats stats;
  std::string fault;  // empty: none
  report::DeckTotals totals;  // of its page, when the batch writes them
  bool begun = false;  // false: a stop came before the deck's turn
};

// What every deck's run shares.
struct DeckSetting {
  RunSettings run;       // but for the folder and the page, each deck's own
  bool html;             // write the deck's report page
  const DeckSet* decks;  // every deck of the batch, none of which may be written
};

// The name of the batch's index page, which no deck's folder may take.
constexpr const char* kIndexPage = "index.html";

// The folders of the decks, in their order. Fails on a deck without a usable name, on two
// decks with the same name, or with the index page on a deck whose folder would be its name,
// before anything is written.
bool plan_folders(const BatchRequest& request, std::vector<std::string>& folders,
                  std::string& problem) {
  std::unordered_map<std::string, std::size_t> first_with;
  for (std::size_t i = 0; i < request.decks.size(); ++i) {
    const std::string& deck = request.decks[i];
    std::string name = deck_folder_name(deck);
    if (name.empty()) {
      problem = quoted_name(deck) + " gives no folder name for its files";
      return false;
    }
    if (request.html && name == kIndexPage) {
      problem = quoted_name(deck) + " would write to " + quoted_name(path_in(request.dir, name)) +
                ", where the batch's index page goes";
      return false;
    }
    auto [at, fresh] = first_with.emplace(name, i);
    if (!fresh) {
      problem = quoted_name(request.decks[at->second]) + " and " + quoted_name(deck) +
                " would both write to " + quoted_name(path_in(request.dir, name));
      return false;
    }
    folders.push_back(path_in(request.dir, name));
  }
  return true;
}

bool make_top_dir(const std::string& dir, std::string& problem) {
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec && !std::filesystem::is_directory(dir, ec))
    ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) return true;
  problem = shown(dir) + ": " + ec.message();
  return false;
}

// The deck's own folder; one left by an earlier batch is used again, as a single run would.
void make_folder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return;
  int err = errno;
  struct stat st;
  if (err == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw_env(shown(folder), err == EEXIST ? ENOTDIR : err);
}

// Refuses a deck whose run would write over a deck, or one file twice, as a single run would.
void check_files(const std::string& deck, const std::string& folder, const DeckSetting& setting) {
  RunFiles files;
  files.outputs = translation_outputs(folder);
  files.outputs.push_back({path_in(folder, "LISTING"), false});
  if (setting.html) files.outputs.push_back({path_in(folder, "report.html"), false});
  files.deck = deck;
  files.listing_fd = -1;  // the listing is LISTING
  files.batch_decks = setting.decks;
  if (std::string clash = find_clash(files); !clash.empty()) throw EnvError(clash);
}

// Translates one deck exactly as its own run in `folder` would, the listing going to LISTING.
void translate_deck(const std::string& deck, const std::string& folder, const DeckSetting& setting,
                    DeckRun& run) {
  Output messages(run.messages, "standard error");
  try {
    DeckFile file(deck, setting.run.stop, shown(deck));
    make_folder(folder);
    DirLock lock(folder);  // as the deck's own run in that folder would take it
    check_files(deck, folder, setting);
    Output listing(path_in(folder, "LISTING"));
    listing.stop_on(setting.run.stop);
    RunSettings settings = setting.run;
    settings.dir = folder;
    if (setting.html) settings.page = path_in(folder, "report.html");
    Translation translation =
        run_deck(DeckInput::file(file.fd(), deck), settings, listing, messages, &run.totals);
    run.stats = translation.stats;
    run.fault = translation.fault;
  } catch (const EnvError& e) {
    run.fault = e.what();
  } catch (const Interrupted& stopped) {
    run.stats.stopped_by = stopped.cause;  // while the deck waited for its writer
  }
  try {
    if (!run.fault.empty()) messages.write(message_line(run.fault));
    // Told among the messages already, by the translation itself.
    if (run.fault.empty() && run.stats.lost_items)
      run.fault = "a work file could not be read back; lines were lost";
    if (run.stats.stopped_by != 0)
      messages.write(interrupted_line(shown(path_in(folder, "PUNLIST")), run.stats.units));
    messages.flush();
  } catch (const EnvError&) {
    // The messages cannot be kept: the fault is in run.fault, which the report prints.
  }
}

// The progress line on a terminal: rewritten in place, at most ten times a second, and wiped
// before anything else is written to the terminal.
class ProgressLine {
 public:
  ProgressLine(Output& err, bool enabled) : err_(err), enabled_(enabled) {}

  void show(std::size_t done, std::size_t total, long cards, Clock::time_point start) {
    Clock::time_point now = Clock::now();
    if (!enabled_ || (shown_ && now - last_ < std::chrono::milliseconds(100))) return;
    double seconds = std::chrono::duration<double>(now - start).count();
    char line[96];
    std::snprintf(line, sizeof line, "%zu/%zu decks, %.0f cards/s", done, total,
                  seconds > 0 ? static_cast<double>(cards) / seconds : 0.0);
    std::string text = std::string(kMessagePrefix) + line;
    std::size_t width = text.size();
    if (text.size() < width_) text.append(width_ - text.size(), ' ');
    err_.write("\r");
    err_.write(text);
    err_.flush();
    width_ = width;
    shown_ = true;
    last_ = now;
  }

  void wipe() {
    if (!shown_) return;
    std::string blank(width_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    err_.write(blank);
    err_.flush();
    shown_ = false;
    width_ = 0;
  }

 private:
  Output& err_;
  bool enabled_;
  bool shown_ = false;
  std::size_t width_ = 0;
  Clock::time_point last_;
};

// The decks, the workers that translate them and what they leave behind.
class Batch {
 public:
  Batch(const BatchRequest& request, std::vector<std::string> folders)
      : request_(request), folders_(std::move(folders)), decks_(request.decks),
        spool_(request.dir), done_(folders_.size(), false) {
    runs_.reserve(folders_.size());
    for (std::size_t i = 0; i < folders_.size(); ++i) runs_.emplace_back(spool_);
  }

  // Translates every deck, printing each deck's messages in command-line order as soon as it
  // and all decks before it are done. False when not one worker could have its stack.
  bool run(Output& err, std::string& problem) {
    std::size_t total = runs_.size();
    ProgressLine progress(err, request_.progress);
    {
      // Each worker's stack is large enough for the translations it runs, so that they need
      // no thread of their own (creating and dropping large stacks does not scale).
      std::size_t n = std::min<std::size_t>(std::max(1u, request_.jobs), total);
      live_cards_ = std::make_unique<LiveCards[]>(n);
      std::vector<std::unique_ptr<LargeStackThread>> workers;
      try {
        for (std::size_t w = 0; w < n; ++w)
          workers.push_back(std::make_unique<LargeStackThread>([this, w] { work(w); }));
      } catch (const std::system_error& e) {
        if (workers.empty()) {
          problem = no_large_stack(e.code().value());
          return false;
        }
      }
      workers_ = workers.size();
      try {
        report(err, progress);
      } catch (const EnvError&) {
        next_ = total;  // standard error is gone: take no further deck, let the workers end
        throw;
      }
    }
    progress.wipe();
    return true;
  }

  const std::vector<DeckRun>& runs() const { return runs_; }
  const DeckSet& decks() const { return decks_; }

 private:
  // The cards a worker's deck in progress has read so far, each on a cache line of its own.
  struct alignas(64) LiveCards {
    std::atomic<long> n{0};
  };

  void work(std::size_t worker) {
    DeckSetting setting{.run = {}, .html = request_.html, .decks = &decks_};
    setting.run.relaxed = request_.relaxed;
    setting.run.f77 = request_.f77;
    setting.run.include_dirs = request_.include_dirs;
    setting.run.stop = request_.stop;
    setting.run.cards_read = &live_cards_[worker].n;
    for (std::size_t i; (i = next_++) < runs_.size();) {
      bool stopped = request_.stop && request_.stop->load() != 0;
      if (!stopped) {
        runs_[i].begun = true;
        translate_deck(request_.decks[i], folders_[i], setting, runs_[i]);
      }
      {
        std::lock_guard lock(mutex_);
        done_[i] = true;
        ++finished_;
        cards_ += runs_[i].stats.cards;
        live_cards_[worker].n.store(0, std::memory_order_relaxed);
      }
      changed_.notify_one();
    }
  }

  void report(Output& err, ProgressLine& progress) {
    std::size_t total = runs_.size(), printed = 0;
    while (printed < total) {
      std::size_t ready_to = printed, finished;
      long cards;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100), [&] { return done_[printed]; });
        while (ready_to < total && done_[ready_to]) ++ready_to;
        finished = finished_;
        cards = cards_;
        for (std::size_t w = 0; w < workers_; ++w)
          cards += live_cards_[w].n.load(std::memory_order_relaxed);
      }
      if (request_.stop && request_.stop->load() != 0) wake_stopped_threads();
      for (; printed < ready_to; ++printed) {
        DeckMessages& messages = runs_[printed].messages;
        if (messages.empty()) continue;
        progress.wipe();
        messages.print(err);  // and forgets them: no need to hold them any longer
      }
      err.flush();
      progress.show(finished, total, cards, start_);
    }
  }

  const BatchRequest& request_;
  std::vector<std::string> folders_;
  DeckSet decks_;
  MessageSpool spool_;
  std::vector<DeckRun> runs_;
  std::unique_ptr<LiveCards[]> live_cards_;
  std::size_t workers_ = 0;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> done_;  // guarded by mutex_, as are the two counters
  std::size_t finished_ = 0;
  long cards_ = 0;  // of the decks done
  Clock::time_point start_ = Clock::now();
};

// One line for every deck with diagnostics, a fault or a stop, and the summary. Returns the
// signal that stopped the batch, or 0.
int write_report(const BatchRequest& request, const std::vector<DeckRun>& runs, double seconds,
                 Output& err) {
  long units = 0, cards = 0, diagnostics = 0;
  int stopped_by = 0;  // a stop that came after the last deck was done stopped nothing
  std::size_t not_begun = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const DeckRun& r = runs[i];
    if (!r.begun) {
      ++not_begun;
      stopped_by = request.stop->load();
      err.write(message_line(shown(request.decks[i]) + ": not translated (interrupted)"));
      continue;
    }
    if (r.stats.stopped_by != 0) stopped_by = r.stats.stopped_by;
    units += r.stats.units;
    cards += r.stats.cards;
    diagnostics += r.stats.diagnostics;
    if (r.stats.diagnostics == 0 && r.fault.empty() && r.stats.stopped_by == 0) continue;
    std::string line = shown(request.decks[i]) + ": " + std::to_string(r.stats.units) + " units, " +
                       std::to_string(r.stats.diagnostics) + " diagnostics";
    if (!r.fault.empty()) line += ", fault: " + r.fault;
    if (r.stats.stopped_by != 0) line += ", interrupted";
    err.write(message_line(line));
  }
  std::string decks = std::to_string(runs.size()) + " decks";
  if (stopped_by != 0)
    decks = "interrupted: " + decks + " (" + std::to_string(not_begun) + " not translated)";
  char summary[160];
  std::snprintf(summary, sizeof summary, ", %ld units, %ld cards, %ld diagnostics, %.2f seconds",
                units, cards, diagnostics, seconds);
  err.write(message_line(decks + summary));
  err.flush();
  return stopped_by;
}

// DIR/index.html: a row for every deck, linking to its page. False, with the fault told on
// `err`, when it cannot be written.
bool write_index_page(const BatchRequest& request, const std::vector<DeckRun>& runs,
                      const DeckSet& decks, Output& err) {
  std::vector<report::IndexRow> rows(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    rows[i].name = deck_folder_name(request.decks[i]);
    rows[i].totals = runs[i].totals;
    rows[i].fault = runs[i].fault;
    if (!runs[i].begun) rows[i].fault = "not translated (interrupted)";
    else if (runs[i].stats.stopped_by != 0 && rows[i].fault.empty() &&
             runs[i].totals.interrupted_at < 0)  // no page tells of it
      rows[i].fault = "interrupted";
  }
  std::string path = path_in(request.dir, kIndexPage);
  RunFiles files;  // the index, too, may be no deck of the batch
  files.outputs = {{path, false}};
  files.input_fd = files.listing_fd = -1;
  files.batch_decks = &decks;
  if (std::string clash = find_clash(files); !clash.empty()) {
    err.write(message_line(clash));
    err.flush();
    return false;
  }
  // As a deck's page: an earlier index is replaced only by a whole one.
  report::PageFile file(path, request.stop);
  try {
    file.open();
  } catch (const Interrupted&) {
    // A FIFO or a device, which may wait for its reader: not opened once the run is stopped.
    err.write(message_line(shown(path) + ": not written: the run was interrupted before it was "
                                         "opened"));
    err.flush();
    return false;
  }
  Output out(file, path);
  report::write_index(out, std::to_string(runs.size()) + " decks translated to PL/I", rows);
  out.close();
  file.close();
  if (file.fault().empty()) return true;
  err.write(message_line(file.fault()));
  err.flush();
  return false;
}

}  // namespace

std::string deck_folder_name(std::string_view deck) {
  auto usable = [](const std::string& name) { return !name.empty() && name != "." && name != ".."; };
  std::filesystem::path file = std::filesystem::path(deck).filename();
  if (std::string stem = file.stem().string(); usable(stem)) return stem;
  // "..f" has the stem ".": the whole file name is the folder's name then.
  if (std::string whole = file.string(); usable(whole)) return whole;
  return {};
}

BatchRequest batch_request(const CommandLine& command) {
  BatchRequest request;
  request.dir = command.dir;
  request.decks = command.decks;
  request.jobs = command.jobs;
  request.relaxed = command.relaxed;
  request.f77 = command.f77;
  request.include_dirs = command.include_dirs;
  if (request.jobs == 0) request.jobs = std::max(1u, std::thread::hardware_concurrency());
  request.progress = ::isatty(2) == 1;
  request.html = command.html;
  request.stop = &stop_flag();
  return request;
}

int translate_batch(const CommandLine& command) {
  Output err(2, "standard error");
  try {
    return run_batch(batch_request(command), err);
  } catch (const EnvError&) {
    return 1;  // standard error itself failed: nothing left to tell it on
  }
}

int run_batch(const BatchRequest& request, Output& err) {
  Clock::time_point start = Clock::now();
  std::vector<std::string> folders;
  std::string problem;
  if (!plan_folders(request, folders, problem)) {
    err.write(message_line(problem));
    err.flush();
    return 2;
  }
  if (!make_top_dir(request.dir, problem)) {
    err.write(message_line(problem));
    err.flush();
    return 1;
  }
  Batch batch(request, std::move(folders));
  if (!batch.run(err, problem)) {
    err.write(message_line(problem));
    err.flush();
    return 1;
  }
  bool index_written =
      !request.html || write_index_page(request, batch.runs(), batch.decks(), err);
  int stopped_by = write_report(
      request, batch.runs(), std::chrono::duration<double>(Clock::now() - start).count(), err);
  if (stopped_by != 0) return interrupted_status(stopped_by);
  for (const DeckRun& r : batch.runs())
    if (!r.fault.empty()) return 1;
  return index_written ? 0 : 1;
}

}  // namespace fort2pli
