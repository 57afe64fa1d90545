#include "app/report/page_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <optional>
#include <utility>

#include "app/run/file_identity.h"
#include "app/run/messages.h"
#include "app/run/stop_signals.h"

namespace fort2pli::report {
namespace {

std::string reason(int err) { return std::generic_category().message(err); }

// A name for the temporary file beside `target`, hidden, that no other run uses at the same
// time: the process's number and a count of the names it made.
std::string temporary_beside(const std::string& target) {
  static std::atomic<unsigned> made{0};
  std::size_t slash = target.rfind('/');
  std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld.%u", static_cast<long>(::getpid()), made++);
  return target.substr(0, base) + "." + target.substr(base) + suffix;
}

}  // namespace

PageFile::~PageFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PageFile::open() {
  struct stat st;
  bool exists = ::stat(path_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return open_in_place();
  std::optional<std::string> target = file_written(path_);
  if (!target) return fail(errno);
  // Renamed into place, the page would replace a file that could not be written over.
  if (exists && ::access(target->c_str(), W_OK) != 0) return fail(errno);
  open_beside(*target, exists ? &st : nullptr);
}

void PageFile::open_in_place() {
  fd_ = open_unless_stopped(path_, O_WRONLY | O_CREAT | O_TRUNC, stop_);
  if (fd_ < 0) fail(errno);
}

void PageFile::open_beside(const std::string& target, const struct stat* earlier) {
  constexpr int kAttempts = 100;  // names left by runs that were killed may be in the way
  for (int i = 0; i < kAttempts && fd_ < 0; ++i) {
    std::string name = temporary_beside(target);
    fd_ = retry_on_eintr(
        [&] { return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd_ >= 0) temporary_ = std::move(name);
    else if (errno != EEXIST) return fail(errno);
  }
  if (fd_ < 0) return fail(EEXIST);
  target_ = target;
  regular_ = true;
  if (earlier && ::fchmod(fd_, earlier->st_mode & 07777) != 0) fail(errno);
}

void PageFile::take(std::string_view bytes) {
  if (fd_ < 0) return;  // dropped
  if (regular_ && size_ + bytes.size() > room_end_) make_room_for(size_ + bytes.size());
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      size_ += static_cast<std::uint64_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      return fail(errno);
    } else if (stop_ && stop_->load() != 0) {
      return drop(shown(path_) +
                  ": cut short: the run was interrupted while the page's reader took no more");
    }
  }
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
  if (fd_ < 0) return;  // dropped: the fault tells why
  bool given_back = give_room_back();
  int err = errno;
  if (::close(std::exchange(fd_, -1)) != 0) return fail(errno);
  if (!given_back) return fail(err);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  temporary_.clear();
}

void PageFile::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  remove_temporary();
}

void PageFile::fail(int err) { drop(shown(path_) + ": " + reason(err)); }

// The first fault is the page's; the rest of it is not written, and an unfinished temporary
// file is removed at once (on a full disk, its room goes back to the run's other files).
void PageFile::drop(std::string fault) {
  if (fault_.empty()) fault_ = std::move(fault);
  failed_.store(true, std::memory_order_relaxed);
  abandon();
}

void PageFile::remove_temporary() {
  if (temporary_.empty()) return;
  std::string name = std::exchange(temporary_, {});
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return;
  std::string left =
      "the unfinished page " + shown(name) + " could not be removed: " + reason(errno);
  fault_ = fault_.empty() ? left : fault_ + "; " + left;
}

}  // namespace fort2pli::report
