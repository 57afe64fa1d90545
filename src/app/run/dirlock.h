// The directory lock: one run at a time in a folder, since the runs' files have fixed names.
#pragma once

#include <string>

#include "driver/files.h"

namespace fort2pli {

// Another run holds the lock of the folder. Its message, for the caller to print after
// "fort2pli: " with exit status 1, tells that each run needs a folder of its own.
class DirBusy : public EnvError {
 public:
  using EnvError::EnvError;
};

// An exclusive advisory lock (flock) on the folder itself, held while the object lives. It
// creates no file: DECLIST, PRGLIST and PUNLIST are the only files a run leaves. Two runs that
// each take the lock of the same folder cannot overwrite each other's files; a run that does
// not take it is not stopped.
class DirLock {
 public:
  // Locks `dir` (empty: the working directory) without waiting. Throws DirBusy when another
  // holder has it, EnvError naming the folder when it cannot be opened or locked.
  explicit DirLock(const std::string& dir);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace fort2pli
