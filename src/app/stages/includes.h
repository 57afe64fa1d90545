// The INCLUDE files of a deck read with --f77: where each is looked for, the files open while
// their cards are read (one inside the other), and the places in them that messages name.
//
// The cards are numbered as the lines of the deck with every included file put in after its
// INCLUDE card: a card's position. Positions go up one a line read, from the deck's first line
// on, so that the translator and the report see lines in order, and are the deck's own lines
// until a file is included. A message turns a position back into a file and its line, through
// the stretches of positions read from one file (a stretch a file begun or gone back to). The
// translator names no card before the unit it is in, so the stretches before the END card of
// the unit before are dropped: what is kept grows with the INCLUDE cards of two units at most.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "driver/files.h"

namespace fort2pli {

// What the card stage of --f77 needs besides the deck.
struct F77Settings {
  std::vector<std::string> include_dirs;  // -I DIR: where INCLUDE files are looked for, in order
  Output* messages = nullptr;             // where an INCLUDE card that was not done is told
  int deck_fd = -1;  // the deck's file, to tell a deck that includes itself; -1: in memory
};

// The file name of an INCLUDE card: columns 1-5 blank and column 6 blank or 0, then in the
// statement field INCLUDE (in any case), the name in apostrophes or quotation marks (the mark
// doubled stands for itself), and maybe /LIST or /NOLIST, blanks before, between and after.
// `card` is the card with its tabs expanded. Nothing when the card is no INCLUDE card.
std::optional<std::string> include_name(std::string_view card);

// Whether the card is a job-control card: // in columns 1-2, or $ in column 1.
inline bool is_job_control(std::string_view card) {
  return !card.empty() && (card[0] == '$' || card.starts_with("//"));
}

class Includes {
 public:
  // Runaway nesting ends here: an INCLUDE card inside this many included files is not done.
  static constexpr int kMaxDepth = 64;

  Includes(DeckReader& deck, const F77Settings& settings);
  ~Includes();
  Includes(const Includes&) = delete;
  Includes& operator=(const Includes&) = delete;

  // The reader of the innermost file open. It numbers its lines by position.
  DeckReader& reader() const { return *levels_[depth_]->reader; }

  // The INCLUDE card at `position` names `name`: opens the file, whose lines are read next.
  // False when it is not read; why is told as the card is delivered (see delivered).
  bool open(const std::string& name, long position);
  // The innermost included file has ended: the file that included it goes on. False for the
  // deck itself.
  bool close();
  // A read of the innermost included file failed: told at once; the caller closes it.
  void read_failed(const EnvError& fault);

  // The translator is given the card at `position`: what its INCLUDE card could not do is told.
  void delivered(long position) {
    if (position == notes_at_) write_notes();
  }
  // The translator asks for the END card of a unit at `position`: it names no card before the
  // END card before it any more.
  void unit_end_at(long position);

  InputPlace place_of(long position) const;
  void stop_on(const StopFlag* stop);

 private:
  struct Place {  // a file, by its number in names_, and a line of it
    std::uint32_t file;
    long line;
  };
  // A file open, the deck or an included one.
  struct Level {
    DeckReader* reader = nullptr;
    // An included file's reader. Kept after the file closes until the level is used again: the
    // card delivered last may still be a view of its buffer.
    std::optional<DeckReader> own;
    int fd = -1;              // an included file's, closed when it ends
    std::uint32_t file = 0;   // its name, in names_
    std::string folder;       // where the files it includes are looked for first
    // Its line n is at position base + n: base is its line 0's at first, moved on by the
    // lines of every file it includes.
    long base = 0;
    long opened_at = 0;          // the position of its INCLUDE card
    Place included_from{0, 0};   // the place of that card
    bool identified = false;     // dev and ino are its file's
    dev_t dev = 0;
    ino_t ino = 0;
  };
  // Positions from `from` on are lines of the file `file`, its line n at base + n.
  struct Stretch {
    long from;
    long base;
    std::uint32_t file;
  };
  struct Found {
    int fd = -1;       // the file, open; -1 when it is not read
    std::string path;  // as opened, or as it could not be
    int error = 0;     // why it is not read: ENOENT when it is nowhere
    dev_t dev = 0;     // an open file's
    ino_t ino = 0;
  };

  Found find(const std::string& name, const std::string& folder) const;
  void enter(const Found& file, long position);
  bool includes_itself(dev_t dev, ino_t ino) const;
  Level& next_level();
  std::uint32_t file_number(const std::string& path);
  Place locate(long position) const;
  std::string where(Place place) const;
  void note(long position, const std::string& text);
  void write_notes();
  void close_file(Level& level);

  F77Settings settings_;
  std::vector<std::unique_ptr<Level>> levels_;  // [0] the deck; the rest kept for reuse
  int depth_ = 0;                               // the included files open
  std::deque<std::string> names_;               // of every file read, [0] the deck's
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::deque<Stretch> stretches_;
  long last_unit_end_ = 0;
  const StopFlag* stop_ = nullptr;
  std::string notes_;  // what the INCLUDE card at notes_at_ could not do
  long notes_at_ = -1;
};

}  // namespace fort2pli
