/*
 * Runs a callable on a new pthread with a kTranslationStack stack, from construction until the
 * destructor's join.
 */
#include "app/large_stack_thread.h"

#include <system_error>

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
  // Throwing here skips the destructor, so a thread that never started is not joined.
  if (err != 0) throw std::system_error(err, std::generic_category(), "pthread_create");
}

LargeStackThread::~LargeStackThread() { pthread_join(thread_, nullptr); }

void* LargeStackThread::start(void* self) {
  // Sets the new thread's own copy; other threads' copies are untouched.
  on_large_stack = true;
  static_cast<LargeStackThread*>(self)->body_();
  return nullptr;
}

bool LargeStackThread::current_is_large() { return on_large_stack; }

}  // namespace fort2pli
