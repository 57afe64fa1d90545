#include "app/batch.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <memory>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "app/dirlock.h"
#include "app/large_stack_thread.h"
#include "app/messages.h"
#include "app/report.h"
#include "app/translation.h"

namespace fort2pli {
namespace {

using Clock = std::chrono::steady_clock;

// What the translation of one deck left for the report. Written by one worker, read by the
// reporting thread only after the worker has marked it done under the batch's mutex.
struct DeckRun {
  std::string messages;  // the deck's lines for standard error, in the order they came
  RunStats stats;
  std::string fault;  // empty: none
  report::DeckTotals totals;  // of its page, when the batch writes them
};

// The folders of the decks, in their order. Fails on a deck without a usable name or on two
// decks with the same name, before anything is written.
bool plan_folders(const BatchRequest& request, std::vector<std::string>& folders,
                  std::string& problem) {
  std::unordered_map<std::string, std::size_t> first_with;
  for (std::size_t i = 0; i < request.decks.size(); ++i) {
    const std::string& deck = request.decks[i];
    std::string name = deck_folder_name(deck);
    if (name.empty()) {
      problem = "'" + deck + "' gives no folder name for its files";
      return false;
    }
    auto [at, fresh] = first_with.emplace(name, i);
    if (!fresh) {
      problem = "'" + request.decks[at->second] + "' and '" + deck + "' would both write to '" +
                path_in(request.dir, name) + "'";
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
  problem = dir + ": " + ec.message();
  return false;
}

// The deck's own folder; one left by an earlier batch is used again, as a single run would.
void make_folder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return;
  int err = errno;
  struct stat st;
  if (err == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw_env(folder, err == EEXIST ? ENOTDIR : err);
}

// Translates one deck exactly as its own run in `folder` would, the listing going to LISTING.
void translate_deck(const std::string& deck, const std::string& folder, bool html, DeckRun& run) {
  Output messages(&run.messages, "standard error");
  try {
    DeckFile file(deck);
    make_folder(folder);
    DirLock lock(folder);  // as the deck's own run in that folder would take it
    DeckReader reader(file.fd(), deck);
    Output listing(path_in(folder, "LISTING"));
    Options options;
    options.dir = folder;
    Translation translation =
        html ? report::run_translation_with_page(reader, listing, messages, options,
                                                 path_in(folder, "report.html"), run.totals)
             : run_translation(reader, listing, messages, options);
    run.stats = translation.stats;
    run.fault = translation.fault;
    if (run.fault.empty() && run.stats.lost_items)
      run.fault = "a work file could not be read back; lines were lost";
    else if (!run.fault.empty())
      run.messages += message_line(run.fault);
  } catch (const EnvError& e) {
    run.fault = e.what();
    run.messages += message_line(run.fault);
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
      : request_(request), folders_(std::move(folders)), runs_(folders_.size()),
        done_(folders_.size(), false) {}

  // Translates every deck, printing each deck's messages in command-line order as soon as it
  // and all decks before it are done.
  void run(Output& err) {
    std::size_t total = runs_.size();
    ProgressLine progress(err, request_.progress);
    {
      // Each worker's stack is large enough for the translations it runs, so that they need
      // no thread of their own (creating and dropping large stacks does not scale).
      std::vector<std::unique_ptr<LargeStackThread>> workers;
      std::size_t n = std::min<std::size_t>(std::max(1u, request_.jobs), total);
      try {
        for (std::size_t i = 0; i < n; ++i)
          workers.push_back(std::make_unique<LargeStackThread>([this] { work(); }));
      } catch (const std::system_error&) {
        if (workers.empty()) work();  // no thread to be had: this one translates every deck
      }
      try {
        report(err, progress);
      } catch (const EnvError&) {
        next_ = total;  // standard error is gone: take no further deck, let the workers end
        throw;
      }
    }
    progress.wipe();
  }

  const std::vector<DeckRun>& runs() const { return runs_; }

 private:
  void work() {
    for (std::size_t i; (i = next_++) < runs_.size();) {
      translate_deck(request_.decks[i], folders_[i], request_.html, runs_[i]);
      {
        std::lock_guard lock(mutex_);
        done_[i] = true;
        ++finished_;
        cards_ += runs_[i].stats.cards;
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
      }
      for (; printed < ready_to; ++printed) {
        std::string& messages = runs_[printed].messages;
        if (messages.empty()) continue;
        progress.wipe();
        err.write(messages);
        std::string().swap(messages);  // printed: no need to hold it any longer
      }
      err.flush();
      progress.show(finished, total, cards, start_);
    }
  }

  const BatchRequest& request_;
  std::vector<std::string> folders_;
  std::vector<DeckRun> runs_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> done_;  // guarded by mutex_, as are the two counters
  std::size_t finished_ = 0;
  long cards_ = 0;
  Clock::time_point start_ = Clock::now();
};

void write_report(const BatchRequest& request, const std::vector<DeckRun>& runs, double seconds,
                  Output& err) {
  long units = 0, cards = 0, diagnostics = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const DeckRun& r = runs[i];
    units += r.stats.units;
    cards += r.stats.cards;
    diagnostics += r.stats.diagnostics;
    if (r.stats.diagnostics == 0 && r.fault.empty()) continue;
    std::string line = request.decks[i] + ": " + std::to_string(r.stats.units) + " units, " +
                       std::to_string(r.stats.diagnostics) + " diagnostics";
    if (!r.fault.empty()) line += ", fault: " + r.fault;
    err.write(message_line(line));
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "%zu decks, %ld units, %ld cards, %ld diagnostics, %.2f seconds",
                runs.size(), units, cards, diagnostics, seconds);
  err.write(message_line(summary));
  err.flush();
}

// DIR/index.html: a row for every deck, linking to its page. False, with the fault told on
// `err`, when it cannot be written.
bool write_index_page(const BatchRequest& request, const std::vector<DeckRun>& runs,
                      Output& err) {
  std::vector<report::IndexRow> rows(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    rows[i].name = deck_folder_name(request.decks[i]);
    rows[i].totals = runs[i].totals;
    rows[i].fault = runs[i].fault;
  }
  std::string path = path_in(request.dir, "index.html");
  try {
    Output out(path);
    report::write_index(out, std::to_string(runs.size()) + " decks translated to PL/I", rows);
    out.close();
    return true;
  } catch (const EnvError& e) {
    err.write(message_line(e.what()));
    err.flush();
    return false;
  }
}

}  // namespace

std::string deck_folder_name(std::string_view deck) {
  std::string name = std::filesystem::path(deck).filename().stem().string();
  if (name == "." || name == "..") return {};
  return name;
}

BatchRequest batch_request(const CommandLine& command) {
  BatchRequest request;
  request.dir = command.dir;
  request.decks = command.decks;
  request.jobs = command.jobs;
  if (request.jobs == 0) request.jobs = std::max(1u, std::thread::hardware_concurrency());
  request.progress = ::isatty(2) == 1;
  request.html = command.html;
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
  batch.run(err);
  bool index_written = !request.html || write_index_page(request, batch.runs(), err);
  write_report(request, batch.runs(), std::chrono::duration<double>(Clock::now() - start).count(),
               err);
  for (const DeckRun& r : batch.runs())
    if (!r.fault.empty()) return 1;
  return index_written ? 0 : 1;
}

}  // namespace fort2pli
