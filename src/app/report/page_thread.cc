#include "app/report/page_thread.h"

#include <chrono>
#include <utility>

#include "app/run/stop_signals.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace fort2pli::report {

PageThread::PageThread(PageWriter& page, const StopFlag* stop)
    : page_(page), stop_(stop), writer_([this] { write_batches(); }) {}

PageThread::~PageThread() { stop_writer(); }

void PageThread::take(Unit& unit) {
  if (filling_.count == filling_.units.size()) filling_.units.emplace_back();
  Unit& kept = filling_.units[filling_.count++];
  std::swap(kept, unit);  // `unit` gets an emptied unit back, with its memory
  filling_.bytes += kept.size_in_bytes();
  if (filling_.bytes >= kBatchBytes) hand_over();
}

void PageThread::hand_over() {
  std::unique_lock lock(mutex_);
  // A stop signal cannot notify: the flag is looked at again every tenth of a second.
  while (handed_.size() >= kBatchesWaiting && !fault_ && !stopping())
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  if (fault_) std::rethrow_exception(fault_);
  bool writer_waits = handed_.empty();
  handed_.push_back(std::move(filling_));
  filling_ = Batch{};
  if (!spare_.empty()) {  // a written batch, with the memory of its units
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  if (writer_waits) changed_.notify_all();
}

const DeckTotals& PageThread::finish() {
  if (filling_.count > 0) hand_over();
  stop_writer();
  if (fault_) std::rethrow_exception(fault_);
  return page_.finish();
}

void PageThread::stop_writer() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  writer_.join();
}

bool PageThread::may_use_a_second_core() {
#if defined(__linux__)
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores) > 1;
#endif
  return std::thread::hardware_concurrency() > 1;
}

void PageThread::write_batches() {
  WakeOnStop wake;  // a write that waits for the page's reader sees a stop at once
  Batch writing;
  bool keep = false;  // whether the batch written last is kept for its memory
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (keep) spare_.push_back(std::move(writing));
      changed_.wait(lock, [this] { return !handed_.empty() || closing_; });
      if (handed_.empty()) return;  // closing, and everything handed over is written
      bool translation_waits = handed_.size() >= kBatchesWaiting;
      writing = std::move(handed_.front());
      handed_.pop_front();
      if (translation_waits) changed_.notify_all();
    }
    try {
      write(writing);
      keep = capacity_of(writing) <= kSpareAtMost;  // measured before the lock is taken
    } catch (...) {
      std::lock_guard lock(mutex_);
      fault_ = std::current_exception();
      changed_.notify_all();
      return;
    }
  }
}

std::size_t PageThread::capacity_of(const Batch& batch) {
  std::size_t bytes = 0;
  for (const Unit& unit : batch.units) bytes += unit.capacity_in_bytes();
  return bytes;
}

void PageThread::write(Batch& batch) {
  for (std::size_t i = 0; i < batch.count; ++i) page_.take(batch.units[i]);
  batch.count = 0;
  batch.bytes = 0;
}

}  // namespace fort2pli::report
