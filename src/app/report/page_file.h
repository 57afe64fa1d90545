// The file of a report page: a plain file written in order, given room ahead of what is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/files.h"

namespace fort2pli::report {

// A large page costs the file system less when it finds the blocks for megabytes at a time
// rather than for each page of memory (the README's benchmark tells how much): the file is given
// room 4 MiB ahead of what is written (where the system can), and what is left of it is given
// back when the file closes, so that the file holds exactly the bytes written. Faults throw
// EnvError naming the file, as Output's do.
class PageFile final : public OutputSink {
 public:
  explicit PageFile(std::string path) : path_(std::move(path)) {}
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();  // a file not closed (a fault stopped the run) still gives its room back

  void open();  // creates the file, replacing an old one
  void take(std::string_view bytes) override;
  void close();
  const std::string& path() const { return path_; }

 private:
  void make_room_for(std::uint64_t end);
  bool give_room_back();  // false, with errno, when the system refused

  static constexpr std::uint64_t kRoomAhead = 4 << 20;
  std::string path_;
  int fd_ = -1;
  bool regular_ = false;       // a plain file, which can be given room (not a device or a FIFO)
  std::uint64_t size_ = 0;     // bytes written
  std::uint64_t room_end_ = 0; // the end of the room given so far
};

}  // namespace fort2pli::report
