// Where the decks of a batch keep their messages until their turn to be printed comes: in
// memory up to a small bound for each deck and one for the whole batch, the rest in one
// unnamed temporary file. So a batch's memory stays flat whatever its decks report.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "driver/files.h"

namespace fort2pli {

class MessageSpool {
 public:
  static constexpr std::size_t kDeckMemory = std::size_t{64} << 10;
  static constexpr std::size_t kBatchMemory = std::size_t{4} << 20;

  // The temporary file is made when first needed, in `dir` (empty: the working directory), or
  // in $TMPDIR (else /tmp) when no unnamed file can be made there. It has no name, so nothing
  // is left behind whatever ends the process.
  explicit MessageSpool(std::string dir, std::size_t deck_memory = kDeckMemory,
                        std::size_t batch_memory = kBatchMemory);
  ~MessageSpool();
  MessageSpool(const MessageSpool&) = delete;
  MessageSpool& operator=(const MessageSpool&) = delete;

 private:
  friend class DeckMessages;
  static constexpr off_t kRegion = off_t{1} << 20;  // the file is handed out in regions this big

  bool hold(std::size_t bytes);  // takes `bytes` of the batch's memory, if there is room
  void release(std::size_t bytes) { held_.fetch_sub(bytes); }
  int file();                    // the temporary file's descriptor; throws EnvError
  off_t new_region() { return next_region_.fetch_add(kRegion); }

  std::string dir_;
  std::size_t deck_memory_, batch_memory_;
  std::atomic<std::size_t> held_{0};
  std::atomic<off_t> next_region_{0};
  std::mutex open_;
  int fd_ = -1;  // guarded by open_
};

// One deck's messages: appended to by the one thread that translates the deck, then printed
// by the thread that reports, once the first has handed it over.
class DeckMessages : public OutputSink {
 public:
  explicit DeckMessages(MessageSpool& spool) : spool_(&spool) {}
  ~DeckMessages() { forget(); }
  DeckMessages(DeckMessages&& other) noexcept;
  DeckMessages(const DeckMessages&) = delete;
  DeckMessages& operator=(const DeckMessages&) = delete;

  // Throws EnvError naming the temporary file when it cannot be made or written; what was
  // appended before stays.
  void append(std::string_view text);
  void take(std::string_view bytes) override { append(bytes); }  // as an Output's sink
  // Writes every message to `out`, in the order they came, then forgets them.
  void print(Output& out);
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  struct Region {
    off_t start;
    off_t used;
  };
  void spill();
  void write_out(std::string_view text);
  void forget();

  MessageSpool* spool_;
  std::string memory_;  // the messages, while they fit in the bounds
  bool spilled_ = false;  // the messages are all in the file, in `regions_`
  int fd_ = -1;
  std::vector<Region> regions_;
  std::size_t size_ = 0;
};

}  // namespace fort2pli
