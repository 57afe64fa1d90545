#include "app/run/stop_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace fort2pli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Ignored by default, so a wake that arrives before its handler is installed does no harm.
constexpr int kWakeSignal = SIGURG;

StopFlag g_stop{0};

// One slot for each thread that may wait on a blocking call during a translation: the batch
// workers (4096 at most) and the thread of a single run. 0: free.
constexpr int kSlots = 4096 + 8;
std::array<std::atomic<pid_t>, kSlots> g_waiting{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// Only async-signal-safe calls: getpid, gettid and tgkill are plain system calls.
void wake_others() {
  pid_t self = ::gettid(), process = ::getpid();
  for (const std::atomic<pid_t>& slot : g_waiting) {
    pid_t thread = slot.load(std::memory_order_relaxed);
    // A thread that ended in the meantime may have left its number to another thread of this
    // process, which then gets one wake that it does not need: harmless.
    if (thread != 0 && thread != self) ::tgkill(process, thread, kWakeSignal);
  }
}

extern "C" void on_stop_signal(int signal) {
  int saved_errno = errno;
  int none = 0;
  if (!g_stop.compare_exchange_strong(none, signal)) {
    // The second stop signal: the default action, delivered once this handler returns.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal);
  } else {
    wake_others();
  }
  errno = saved_errno;
}

extern "C" void on_wake_signal(int) {}  // its delivery has interrupted the blocking call

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);  // one handler at a time
  action.sa_flags = 0;  // no SA_RESTART
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void catch_stop_signals() {
  install(kWakeSignal, on_wake_signal);
  for (int signal : kStopSignals) {
    // A signal ignored by whoever started the run (nohup ignores SIGHUP, a shell SIGINT for a
    // job in the background) stays ignored.
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    install(signal, on_stop_signal);
  }
}

const StopFlag& stop_flag() { return g_stop; }

WakeOnStop::WakeOnStop() {
  pid_t self = ::gettid();
  for (int i = 0; i < kSlots; ++i) {
    pid_t free = 0;
    if (g_waiting[i].compare_exchange_strong(free, self)) {
      slot_ = i;
      return;
    }
  }
}

WakeOnStop::~WakeOnStop() {
  if (slot_ >= 0) g_waiting[slot_].store(0);
}

void wake_stopped_threads() {
  if (g_stop.load() != 0) wake_others();
}

}  // namespace fort2pli
