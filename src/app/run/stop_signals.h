// The signals that stop a run: SIGINT, SIGTERM and SIGHUP. The first one sets the stop flag,
// which the translation looks at between cards; a second one ends the process at once by the
// signal's default action, for a run stuck where no flag is looked at (a write to a pipe that
// nobody reads).
#pragma once

#include <string>
#include <sys/types.h>

#include "driver/stop.h"

namespace fort2pli {

// Installs the handlers. They restart no system call: a blocking read or write returns EINTR,
// so that a run waiting for input sees the flag at once.
void catch_stop_signals();

// The flag the handlers set: the number of the first stop signal, 0 while none has come.
const StopFlag& stop_flag();

// The exit status of a run ended by `signal`, as a shell shows a process the signal killed.
constexpr int interrupted_status(int signal) { return 128 + signal; }

// A signal interrupts the system call of the one thread it is delivered to. While an object of
// this class lives, the thread that made it is registered to be woken as well (by a signal
// whose handler does nothing) when a stop signal arrives anywhere in the process.
class WakeOnStop {
 public:
  WakeOnStop();
  ~WakeOnStop();
  WakeOnStop(const WakeOnStop&) = delete;
  WakeOnStop& operator=(const WakeOnStop&) = delete;

 private:
  int slot_ = -1;  // -1: every slot taken, the thread is not registered
};

// Wakes every registered thread again once the flag is set: a thread that looked at the flag
// just before the stop signal came and then began to wait would otherwise wait on. Whoever
// waits for the translations calls it until they have ended.
void wake_stopped_threads();

}  // namespace fort2pli
