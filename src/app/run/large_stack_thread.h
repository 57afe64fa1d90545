// The thread every translation runs on: its stack is large enough for the deepest statement.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <pthread.h>

namespace fort2pli {

// Parentheses nest as deep as a statement is long, each level a few recursive calls: a
// translation runs on a stack of this size (reserved, committed only as it is used).
inline constexpr std::size_t kTranslationStack = std::size_t{64} << 20;

// A thread that runs `body` on a stack of kTranslationStack bytes; the destructor joins it.
// While it runs, a stop signal wakes it from a blocking call (see WakeOnStop).
class LargeStackThread {
 public:
  // Throws std::system_error when no thread can be had, or no stack of that size.
  explicit LargeStackThread(std::function<void()> body);
  ~LargeStackThread();
  LargeStackThread(const LargeStackThread&) = delete;
  LargeStackThread& operator=(const LargeStackThread&) = delete;

  // Waits at most `time` for the thread to end; whether it has.
  bool join_for(std::chrono::milliseconds time);

  // Whether the calling thread is one of these.
  static bool current_is_large();

 private:
  static void* start(void* self);
  std::function<void()> body_;
  pthread_t thread_;
  std::mutex end_mutex_;
  std::condition_variable end_;
  bool ended_ = false;  // the body has returned; guarded by end_mutex_
  bool joined_ = false;
};

// The message for a translation that cannot have its stack: `err` is pthread_create's reason.
std::string no_large_stack(int err);

// Runs `body` on a stack of kTranslationStack bytes: at once when the calling thread has one (a
// batch's worker), else on a LargeStackThread, which is woken while a stop is asked for until
// it ends. What `body` throws is thrown here. Returns nothing when `body` ran; when no stack
// could be had, the message of no_large_stack, and `body` did not run.
std::optional<std::string> run_on_large_stack(const std::function<void()>& body);

}  // namespace fort2pli
