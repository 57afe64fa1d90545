/*
 * Runs a callable on a pthread whose stack size is set through its attributes, and carries the
 * outcome back to the caller. run_on_large_stack calls the body directly if the thread already has
 * such a stack; otherwise it starts a thread, then alternates short waits with wake-ups until the
 * thread ends. The end is announced through ended_ under end_mutex_, and the pthread_join that
 * follows makes the captured exception readable without a lock.
 */
#include "app/run/large_stack_thread.h"

#include <exception>
#include <system_error>

#include "app/run/stop_signals.h"

namespace fort2pli {
namespace {
thread_local bool on_large_stack = false;
}  // namespace

LargeStackThread::LargeStackThread(std::function<void()> body) : body_(std::move(body)) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kTranslationStack);
  int err = pthread_create(&thread_, &attr, start, this);
  pthread_attr_destroy(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "pthread_create");
}

LargeStackThread::~LargeStackThread() {
  if (!joined_) pthread_join(thread_, nullptr);
}

bool LargeStackThread::join_for(std::chrono::milliseconds time) {
  if (joined_) return true;
  {
    std::unique_lock lock(end_mutex_);
    if (!end_.wait_for(lock, time, [this] { return ended_; })) return false;
  }
  // joined_ keeps the destructor from joining a second time, which pthreads does not allow.
  pthread_join(thread_, nullptr);  // at most the last steps of start() are left to wait for
  joined_ = true;
  return true;
}

void* LargeStackThread::start(void* self) {
  auto* thread = static_cast<LargeStackThread*>(self);
  // Set before the body, so a run_on_large_stack call nested in it runs in place instead of
  // starting another thread.
  on_large_stack = true;
  {
    WakeOnStop wake;
    thread->body_();
  }
  std::lock_guard lock(thread->end_mutex_);
  thread->ended_ = true;
  thread->end_.notify_all();
  return nullptr;
}

std::string no_large_stack(int err) {
  return "no stack of " + std::to_string(kTranslationStack >> 20) +
         " MiB could be had for the translation (" + std::generic_category().message(err) +
         "); deeply nested statements need it, so nothing was translated";
}

bool LargeStackThread::current_is_large() { return on_large_stack; }

std::optional<std::string> run_on_large_stack(const std::function<void()>& body) {
  if (LargeStackThread::current_is_large()) {
    body();
    return std::nullopt;
  }
  std::exception_ptr failure;
  try {
    LargeStackThread thread([&] {
      try {
        body();
      } catch (...) {
        // Kept here because an exception leaving a thread's start routine would end the process.
        // It also means a std::system_error from the body is rethrown below, not reported as a
        // missing stack.
        failure = std::current_exception();
      }
    });
    // A stop signal that came just before the thread began to wait (for input, for a FIFO's
    // other end) did not wake it.
    while (!thread.join_for(std::chrono::milliseconds(100))) wake_stopped_threads();
  } catch (const std::system_error& e) {
    return no_large_stack(e.code().value());
  }
  if (failure) std::rethrow_exception(failure);
  return std::nullopt;
}

}  // namespace fort2pli
