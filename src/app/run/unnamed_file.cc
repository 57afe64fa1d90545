/*
 * Obtains a descriptor for a scratch file by up to three attempts, each made only when the one
 * before failed: unnamed in the caller's folder, unnamed in the temporary folder, then named there
 * and unlinked.
 */
#include "app/run/unnamed_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "driver/files.h"

namespace fort2pli {
namespace {

int open_unnamed(const std::string& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// A file system without unnamed files: a named one, removed at once.
int open_and_unlink(const std::string& dir) {
  std::string path = dir + "/fort2pli-XXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  // The open descriptor keeps the file alive after its name is gone.
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

}  // namespace

int open_unnamed_file(const std::string& dir, std::string_view what) {
  const char* tmp_env = std::getenv("TMPDIR");
  std::string tmp = tmp_env && *tmp_env ? tmp_env : "/tmp";
  int fd = open_unnamed(dir);
  if (fd < 0) fd = open_unnamed(tmp);
  if (fd < 0) fd = open_and_unlink(tmp);
  if (fd < 0) throw_env(std::string(what) + " in " + tmp, errno);
  return fd;
}

}  // namespace fort2pli
