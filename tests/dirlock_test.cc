// The directory lock: one holder at a time per folder, whether in this process or another.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/run/dirlock.h"
#include "support.h"

namespace fort2pli::testing {
namespace {

std::string busy_message(const std::string& dir) {
  return "another run is using " + dir + "; each run needs a working directory of its own";
}

// The message of the DirBusy that locking `dir` throws, or what happened instead.
std::string refusal(const std::string& dir) {
  try {
    DirLock lock(dir);
    return "<locked>";
  } catch (const DirBusy& e) {
    return e.what();
  } catch (const EnvError& e) {
    return std::string("<EnvError> ") + e.what();
  }
}

TEST(DirLock, OneHolderAtATimeAndNoFileMade) {
  TempDir dir;
  {
    DirLock first(dir.str());
    // flock belongs to an open file description: a second open conflicts in one process too.
    EXPECT_EQ(refusal(dir.str()), busy_message(dir.str()));
    EXPECT_EQ(refusal(dir.str() + "/."), busy_message(dir.str() + "/."))
        << "another path to the same folder";
  }
  EXPECT_EQ(refusal(dir.str()), "<locked>") << "released when its holder goes";
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the lock creates no file";
}

TEST(DirLock, ALockHeldByAnotherProcess) {
  TempDir dir;
  int locked[2], done[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      DirLock lock(dir.str());
      char c = 'L';
      if (write(locked[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(2);
    } catch (...) {
      _exit(3);  // the child must never return into the test runner
    }
    _exit(0);
  }
  close(locked[1]);  // so that a child that dies early ends the read below
  close(done[0]);
  char c;
  ASSERT_EQ(read(locked[0], &c, 1), 1);
  EXPECT_EQ(refusal(dir.str()), busy_message(dir.str()));
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(refusal(dir.str()), "<locked>") << "free once the other process has ended";
  close(locked[0]);
  close(done[1]);
}

TEST(DirLock, TheWorkingDirectoryIsNamedByItsPath) {
  TempDir dir;
  // In a child, so that this process keeps its working directory.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(2);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) _exit(2);
    try {
      DirLock here("");
      bool named = refusal("") == busy_message(cwd);
      bool same_folder = refusal(dir.str()) == busy_message(dir.str());
      _exit(named && same_folder ? 0 : 1);
    } catch (...) {
      _exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DirLock, AFolderThatCannotBeOpenedIsAFaultOfTheEnvironment) {
  TempDir dir;
  write_file(dir.path() / "file", "x");
  EXPECT_EQ(refusal(dir.str() + "/missing"),
            "<EnvError> " + dir.str() + "/missing: No such file or directory");
  EXPECT_EQ(refusal(dir.str() + "/file"), "<EnvError> " + dir.str() + "/file: Not a directory");
}

}  // namespace
}  // namespace fort2pli::testing
