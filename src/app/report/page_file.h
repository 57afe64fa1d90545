// The file of a report page, or of a batch's index: written in order, given room ahead of what
// is written, put in place only once it is whole, and never a fault that stops the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "driver/files.h"
#include "driver/stop.h"

namespace fort2pli::report {

// A page replaces an earlier one only once it is whole: it is written to a temporary file
// beside its file (the file its symbolic links lead to), which close() renames into place, with
// the earlier page's permissions. A page abandoned, or one that met a fault, is removed, and the
// earlier page stays; of two runs that write one page at once, each leaves a whole page. A file
// that is no regular file (a FIFO, a device) is written in place.
//
// A fault (the file cannot be made, a full disk, a write error) throws nothing: the first one
// is kept, naming the file, and the rest of the page is dropped, so that the translation goes
// on without it. A wait for the file's reader ends once `stop` is set: a FIFO that waits for its
// reader to open it throws Interrupted, and a write that waits for a reader that takes nothing
// cuts the page short (a fault, as the others).
//
// A large page costs the file system less when it finds the blocks for megabytes at a time
// rather than for each page of memory (the README's benchmark tells how much): the file is given
// room 4 MiB ahead of what is written (where the system can), and what is left of it is given
// back when the file closes, so that the file holds exactly the bytes written.
class PageFile final : public OutputSink {
 public:
  explicit PageFile(std::string path, const StopFlag* stop = nullptr)
      : path_(std::move(path)), stop_(stop) {}
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();  // as abandon()

  void open();
  void take(std::string_view bytes) override;
  void close();    // the page is whole: it takes the place of the file
  void abandon();  // the run ended without its page: an earlier page stays as it was

  // Whether a fault has dropped the page; may be asked while another thread writes it.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // The fault, for "fort2pli: " to be put before; empty: none. Read once the writing has ended.
  const std::string& fault() const { return fault_; }
  const std::string& path() const { return path_; }

 private:
  void open_in_place();
  void open_beside(const std::string& target, const struct stat* earlier);
  void make_room_for(std::uint64_t end);
  bool give_room_back();  // false, with errno, when the system refused
  void fail(int err);
  void drop(std::string fault);
  void remove_temporary();

  static constexpr std::uint64_t kRoomAhead = 4 << 20;
  std::string path_;
  const StopFlag* stop_;
  int fd_ = -1;
  std::string temporary_;      // written and renamed to target_; empty: the page is in place
  std::string target_;
  bool regular_ = false;       // a plain file, which can be given room (not a device or a FIFO)
  std::uint64_t size_ = 0;     // bytes written
  std::uint64_t room_end_ = 0; // the end of the room given so far
  std::atomic<bool> failed_{false};
  std::string fault_;
};

}  // namespace fort2pli::report
