// Whether the files of a run are all distinct, found out before any of them is opened: a deck
// that is one of the run's own outputs would be destroyed by its translation, and two outputs
// that are one file (a link, a hard link, standard output redirected onto one) would overwrite
// each other and leave a wrong PUNLIST behind.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fort2pli {

// The decks of a batch by their files, looked at once when the batch begins: no deck's run may
// write over another deck.
class DeckSet {
 public:
  explicit DeckSet(const std::vector<std::string>& decks);
  // The deck that is the file with this device and inode, or nothing.
  const std::string* find(dev_t dev, ino_t ino) const;

 private:
  struct Entry {
    dev_t dev;
    ino_t ino;
    const std::string* deck;
  };
  static bool by_file(const Entry& a, const Entry& b) {
    return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
  }
  std::vector<Entry> entries_;  // sorted by_file
};

// A file that a run writes.
struct OutputFile {
  std::string path;        // as messages name it, e.g. "out/DECLIST"
  bool read_back = false;  // a work file: read back, so it must be a regular file or absent
};

// The files of one run.
struct RunFiles {
  std::vector<OutputFile> outputs;  // DECLIST, PRGLIST, PUNLIST, and any other file written
  std::optional<std::string> deck;  // the deck's path; nothing: the deck is on `input_fd`
  int input_fd = 0;                 // standard input, looked at only when there is no deck path
  int listing_fd = 1;               // standard output, where the listing goes; -1: none
  int messages_fd = 2;              // standard error, where the messages go; -1: none
  const DeckSet* batch_decks = nullptr;  // in a batch: every deck, none of which may be written
};

// The file that opening `path` for writing (with O_CREAT) writes: `path` itself, or the file its
// symbolic links lead to, which does not exist yet when a link dangles. Nothing, with errno,
// when a link cannot be read or they loop.
std::optional<std::string> file_written(const std::string& path);

// DECLIST, PRGLIST and PUNLIST in `dir` (empty: the working directory).
std::vector<OutputFile> translation_outputs(const std::string& dir);

// Empty when the run may go ahead; otherwise one line (for "fort2pli: " to be put before) that
// names the two files that are one, or the output that cannot be used and why. Only looks at
// the files (stat, readlink): nothing is created or changed.
//
// Files are compared by device and inode. An output that does not exist yet is the name it
// will be created as (a dangling symbolic link is followed to the name it points to), so two
// outputs that would create one file are found as well. Several outputs on the device that
// discards everything (/dev/null) are no clash, but a work file must be a regular file: it is
// read back.
std::string find_clash(const RunFiles& files);

}  // namespace fort2pli
