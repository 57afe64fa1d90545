// A stop asked for from outside a translation: the program sets the flag (from a signal
// handler), and the translation looks at it at every card and abandons its work with
// Interrupted once it is set.
#pragma once

#include <atomic>

namespace fort2pli {

// 0 while the translation may go on; else the cause of the stop (the signal's number).
using StopFlag = std::atomic<int>;
static_assert(StopFlag::is_always_lock_free, "set from a signal handler");

// Thrown when the stop flag is found set; the translation in progress is abandoned.
struct Interrupted {
  int cause;
};

// A plain load and a compare: cheap enough for every card.
inline void stop_if_asked(const StopFlag* flag) {
  if (flag == nullptr) return;
  if (int cause = flag->load(std::memory_order_relaxed); cause != 0) throw Interrupted{cause};
}

}  // namespace fort2pli
