// An unnamed temporary file, for what a run keeps out of memory: it has no name, so nothing is
// left behind whatever ends the process.
#pragma once

#include <string>
#include <string_view>

namespace fort2pli {

// Opens an unnamed file for reading and writing in `dir` (empty: the working directory), or in
// $TMPDIR (else /tmp) where no unnamed file can be made there; on a file system without unnamed
// files, a named one removed at once. Returns its descriptor, which the caller closes. Throws
// EnvError naming `what` and the folder tried last when none can be made.
int open_unnamed_file(const std::string& dir, std::string_view what);

}  // namespace fort2pli
