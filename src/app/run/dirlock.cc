#include "app/run/dirlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/run/messages.h"

namespace fort2pli {
namespace {

// The folder as messages name it: the working directory by its path where it has one.
std::string folder_shown(const std::string& dir) {
  if (!dir.empty()) return shown(dir);
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? shown(buf) : std::string(".");
}

}  // namespace

DirLock::DirLock(const std::string& dir) {
  const std::string path = dir.empty() ? "." : dir;
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw_env(folder_shown(dir), errno);
  if (retry_on_eintr([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) return;
  int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (err == EWOULDBLOCK)
    throw DirBusy("another run is using " + folder_shown(dir) +
                  "; each run needs a working directory of its own");
  throw_env(folder_shown(dir), err);
}

DirLock::~DirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace fort2pli
