// The stop signals: the first sets the flag and wakes the threads that wait in a blocking
// call, a second ends the process, an ignored one stays ignored. Each case runs in a child
// process of its own, since the handlers and the flag belong to the whole process.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/run/stop_signals.h"

namespace fort2pli::testing {
namespace {

// Runs `body` in a child process and returns its wait status. A child that hangs is ended by
// an alarm, so a missing wake fails the test instead of stopping the suite.
int in_child(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// Whether the thread `tid` of this process is asleep in the kernel.
bool asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t after_name = line.rfind(") ");
  return after_name != std::string::npos && line[after_name + 2] == 'S';
}

TEST(StopSignals, TheFirstSetsTheFlagAndWakesAThreadBlockedInARead) {
  int status = in_child([] {
    catch_stop_signals();
    int ends[2];
    if (pipe(ends) != 0) return 10;
    std::atomic<pid_t> reader_tid{0};
    std::atomic<int> seen{0};
    std::thread reader([&] {
      WakeOnStop wake;
      reader_tid = gettid();
      char c;
      // Nobody writes to the pipe: only the wake can end this read.
      while (stop_flag().load() == 0)
        if (read(ends[0], &c, 1) < 0 && errno != EINTR) return;
      seen = stop_flag().load();
    });
    while (reader_tid == 0 || !asleep(reader_tid)) std::this_thread::yield();
    kill(getpid(), SIGTERM);  // delivered to this thread, not to the reader
    reader.join();
    return seen == SIGTERM ? 0 : 11;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StopSignals, ASecondOneEndsTheProcess) {
  int status = in_child([] {
    catch_stop_signals();
    kill(getpid(), SIGINT);
    if (stop_flag().load() != SIGINT) return 10;
    kill(getpid(), SIGHUP);  // any of the three
    return 11;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  EXPECT_EQ(interrupted_status(SIGINT), 130);
}

TEST(StopSignals, ASignalIgnoredByWhoeverStartedTheRunStaysIgnored) {
  int status = in_child([] {
    std::signal(SIGHUP, SIG_IGN);
    catch_stop_signals();
    kill(getpid(), SIGHUP);
    if (stop_flag().load() != 0) return 10;
    kill(getpid(), SIGTERM);
    return stop_flag().load() == SIGTERM ? 0 : 11;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StopSignals, TheTranslationStopsAtTheFlag) {
  StopFlag flag{0};
  EXPECT_NO_THROW(stop_if_asked(&flag));
  EXPECT_NO_THROW(stop_if_asked(nullptr));
  flag = SIGTERM;
  try {
    stop_if_asked(&flag);
    ADD_FAILURE() << "no Interrupted";
  } catch (const Interrupted& stop) {
    EXPECT_EQ(stop.cause, SIGTERM);
  }
}

}  // namespace
}  // namespace fort2pli::testing
