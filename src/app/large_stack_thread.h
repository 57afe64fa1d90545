// The thread every translation runs on: its stack is large enough for the deepest statement.
#pragma once

#include <functional>
#include <pthread.h>

namespace fort2pli {

// Parentheses nest as deep as a statement is long, each level a few recursive calls: a
// translation runs on a stack of this size (reserved, committed only as it is used).
inline constexpr std::size_t kTranslationStack = std::size_t{64} << 20;

// A thread that runs `body` on a stack of kTranslationStack bytes; the destructor joins it.
class LargeStackThread {
 public:
  // Throws std::system_error when no thread can be had.
  explicit LargeStackThread(std::function<void()> body);
  ~LargeStackThread();
  LargeStackThread(const LargeStackThread&) = delete;
  LargeStackThread& operator=(const LargeStackThread&) = delete;

  // Whether the calling thread is one of these.
  static bool current_is_large();

 private:
  static void* start(void* self);
  std::function<void()> body_;
  pthread_t thread_;
};

}  // namespace fort2pli
