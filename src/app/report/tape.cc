#include "app/report/tape.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "app/run/unnamed_file.h"
#include "driver/files.h"

namespace fort2pli::report {

namespace {

constexpr char kFileName[] = "temporary file of the report page";

}  // namespace

void SpillPlace::fail(const std::string& fault) {
  std::lock_guard lock(mutex_);
  if (!fault_.empty()) return;
  fault_ = fault;
  failed_.store(true, std::memory_order_release);
}

std::string SpillPlace::fault() const {
  std::lock_guard lock(mutex_);
  return fault_;
}

void Tape::clear() {
  size_ = 0;
  in_file_ = 0;
  lost_ = false;
  close_file();
}

void Tape::close_file() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// Past its bound a tape goes to its file: what it holds is written out whole, and its memory
// takes what comes next.
void Tape::make_room(std::size_t n) {
  if (place_ && size_ > 0 && size_ + n > place_->held_at_most()) {
    spill();
    if (capacity_ >= n) return;
  }
  std::size_t capacity = std::max<std::size_t>({4096, 2 * capacity_, size_ + n});
  if (place_) capacity = std::max(std::min(capacity, place_->held_at_most()), size_ + n);
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
  bytes_ = std::move(bigger);
  capacity_ = capacity;
}

void Tape::spill() {
  if (!lost_) {
    try {
      if (fd_ < 0) fd_ = open_unnamed_file(place_->dir(), kFileName);
      std::uint64_t written = 0;
      write_fully(fd_, bytes_.get(), size_, kFileName, written);
      in_file_ += size_;
    } catch (const EnvError& e) {
      place_->fail(e.what());
      lost_ = true;
      close_file();
    }
  }
  size_ = 0;
}

TapeReader::TapeReader(const Tape& tape) : tape_(tape), in_memory_part_(tape.in_file_ == 0) {
  if (tape.lost_) {
    in_memory_part_ = true;
    return;
  }
  if (in_memory_part_ && tape.size_ > 0) {
    at_ = tape.bytes_.get();
    end_ = at_ + tape.size_;
  }
}

// The file part holds whole records, as the part in memory does: a record that is not all
// there where one part ends was not written so, and the tape cannot be read back.
const char* TapeReader::refill(std::size_t n) {
  if (!in_memory_part_) {
    if (!read_file(n)) return nullptr;
    if (static_cast<std::size_t>(end_ - at_) >= n) return at_;
    if (at_ != end_) return lost(std::string(kFileName) + ": cannot be read back whole");
    in_memory_part_ = true;
    at_ = end_ = nullptr;
    if (tape_.size_ > 0) {
      at_ = tape_.bytes_.get();
      end_ = at_ + tape_.size_;
    }
    if (static_cast<std::size_t>(end_ - at_) >= n) return at_;
  }
  if (at_ == end_) return nullptr;
  return lost(std::string(kFileName) + ": cannot be read back whole");
}

// The tape ends here: what is left of it cannot be read.
const char* TapeReader::lost(const std::string& fault) {
  if (tape_.place_) tape_.place_->fail(fault);
  in_memory_part_ = true;
  at_ = end_ = nullptr;
  return nullptr;
}

// What is left of the piece read last moves to the front, and the rest of the buffer is filled
// from the file. False when the file cannot be read.
bool TapeReader::read_file(std::size_t n) {
  std::size_t left = static_cast<std::size_t>(end_ - at_);
  std::size_t size = std::max(kPiece, n);
  if (buffer_size_ < size) {
    auto bigger = std::make_unique_for_overwrite<char[]>(size);
    if (left > 0) std::memcpy(bigger.get(), at_, left);
    buffer_ = std::move(bigger);
    buffer_size_ = size;
  } else if (left > 0) {
    std::memmove(buffer_.get(), at_, left);
  }
  char* filled = buffer_.get() + left;
  char* buffer_end = buffer_.get() + buffer_size_;
  while (filled < buffer_end && file_at_ < tape_.in_file_) {
    std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(buffer_end - filled),
                                tape_.in_file_ - file_at_));
    ssize_t got = retry_on_eintr(
        [&] { return ::pread(tape_.fd_, filled, count, static_cast<off_t>(file_at_)); });
    if (got <= 0) {
      lost(std::string(kFileName) + ": " +
           std::generic_category().message(got < 0 ? errno : EIO));
      return false;
    }
    filled += got;
    file_at_ += static_cast<std::uint64_t>(got);
  }
  at_ = buffer_.get();
  end_ = filled;
  return true;
}

}  // namespace fort2pli::report
