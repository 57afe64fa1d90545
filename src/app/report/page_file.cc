#include "app/report/page_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace fort2pli::report {

PageFile::~PageFile() {
  if (fd_ < 0) return;
  give_room_back();
  ::close(fd_);
}

void PageFile::open() {
  // A FIFO opens only when it has a reader: the wait may be interrupted.
  fd_ = retry_on_eintr(
      [&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
  if (fd_ < 0) throw_env(path_, errno);
  struct stat st;
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void PageFile::take(std::string_view bytes) {
  if (fd_ < 0) open();
  if (regular_ && size_ + bytes.size() > room_end_) make_room_for(size_ + bytes.size());
  write_fully(fd_, bytes.data(), bytes.size(), path_, size_);
}

// The room is only a help: where the system gives none (a file system without it, a full
// disk), the writes go on as they would have, and report what fails.
void PageFile::make_room_for(std::uint64_t end) {
#if defined(__linux__)
  std::uint64_t from = room_end_;
  room_end_ = end + kRoomAhead;
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(room_end_ - from)) != 0)
    regular_ = false;  // asked no more
#else
  room_end_ = end;
#endif
}

bool PageFile::give_room_back() {
  if (room_end_ <= size_) return true;
  room_end_ = size_;
  return retry_on_eintr([&] { return ::ftruncate(fd_, static_cast<off_t>(size_)); }) == 0;
}

void PageFile::close() {
  if (fd_ < 0) return;
  bool given_back = give_room_back();
  int err = errno;
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw_env(path_, errno);
  if (!given_back) throw_env(path_, err);
}

}  // namespace fort2pli::report
