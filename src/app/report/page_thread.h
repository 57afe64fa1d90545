// The report page written on a thread of its own, while the translation goes on: the page costs
// the translation little more than the copying of each unit's texts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "app/report/page_writer.h"
#include "driver/stop.h"

namespace fort2pli::report {

// Finished units wait in batches of a few dozen kilobytes, so that the two threads meet about
// once for every batch, not for every unit. Up to 8 batches (about 512 KiB) may wait for the
// writer, so that a writer slowed for a moment (its core taken by other work, the disk) does
// not stop the translation; a unit larger than a batch is a batch alone. A written batch keeps
// its units' memory for the next only while that stays small: memory is flat, whatever units
// came before.
//
// Once a stop is asked for (`stop` set), the translation no longer waits for the writer: it
// ends at its next card, so that what it hands over beyond the limit is the little it finishes
// before. The writer is woken by stop signals (WakeOnStop) like the translation's own thread.
class PageThread final : public UnitSink {
 public:
  explicit PageThread(PageWriter& page, const StopFlag* stop = nullptr);
  PageThread(const PageThread&) = delete;
  PageThread& operator=(const PageThread&) = delete;
  ~PageThread() override;  // a page not finished is abandoned: its writer is stopped and joined

  // Takes the finished unit into the batch being filled; `unit` is left empty for the next.
  // A fault of the page met by the writer is thrown here (or by finish): it ends the run.
  void take(Unit& unit) override;
  // Writes what is left and the end of the page; returns the page's totals.
  const DeckTotals& finish();

  // Whether this process may run on more than one core: on one (taskset, a container's limit)
  // the two threads would only take turns, and add their switches to the work.
  static bool may_use_a_second_core();

 private:
  struct Batch {
    std::vector<Unit> units;  // the first `count` hold units; the rest are empty, kept for reuse
    std::size_t count = 0;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kBatchBytes = 64 << 10;

  void hand_over();  // the batch being filled to the writer, once fewer than 8 wait for it
  bool stopping() const { return stop_ && stop_->load() != 0; }
  void stop_writer();
  void write_batches();  // the writer thread's loop
  void write(Batch& batch);

  PageWriter& page_;
  const StopFlag* stop_;
  Batch filling_;  // the translation's own

  static constexpr std::size_t kBatchesWaiting = 8;
  static constexpr std::size_t kSpareAtMost = 2 * kBatchBytes;  // the memory a spare batch keeps
  static std::size_t capacity_of(const Batch& batch);

  std::mutex mutex_;  // guards the fields below it
  std::condition_variable changed_;
  std::deque<Batch> handed_;  // to be written, oldest first
  std::vector<Batch> spare_;  // written, kept for their memory
  bool closing_ = false;
  std::exception_ptr fault_;

  std::thread writer_;  // last: it starts once everything above is ready
};

}  // namespace fort2pli::report
