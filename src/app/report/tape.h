// A tape: bytes appended in order and read back in order, for one of the sequences of a unit the
// report shows (its cards, its diagnostics, its PL/I lines...). It is held in memory up to a
// bound; past it the bytes held go to an unnamed temporary file in one large write and the tape
// goes on there, so that a unit of any length takes the same memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace fort2pli::report {

// Where the tapes of a unit go once they outgrow memory: an unnamed file in `dir`, or in
// $TMPDIR (else /tmp) where none can be made there. A file that cannot be made, written or read
// back throws nothing: the first such fault is kept here, and drops the page, not the run, as a
// fault of the page's own file does; the tapes go on without their files.
class SpillPlace {
 public:
  static constexpr std::size_t kHeldAtMost = std::size_t{128} << 10;
  // `dir` empty: the working directory. `held_at_most`: the bytes a tape holds in memory.
  explicit SpillPlace(std::string dir = {}, std::size_t held_at_most = kHeldAtMost)
      : dir_(std::move(dir)), held_at_most_(held_at_most) {}
  SpillPlace(const SpillPlace&) = delete;
  SpillPlace& operator=(const SpillPlace&) = delete;

  const std::string& dir() const { return dir_; }
  std::size_t held_at_most() const { return held_at_most_; }
  void fail(const std::string& fault);  // from any thread: the first fault is kept
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  std::string fault() const;  // naming the file; empty: none

 private:
  std::string dir_;
  std::size_t held_at_most_;
  std::atomic<bool> failed_{false};
  mutable std::mutex mutex_;  // guards fault_
  std::string fault_;
};

class Tape {
 public:
  Tape() = default;
  // A moved tape swaps with the other: units are swapped between the recorder and the page
  // thread at every unit, so a move costs a few stores and no test.
  Tape(Tape&& other) noexcept { swap(other); }
  Tape& operator=(Tape&& other) noexcept {
    swap(other);
    return *this;
  }
  void swap(Tape& other) noexcept {
    std::swap(place_, other.place_);
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(fd_, other.fd_);
    std::swap(in_file_, other.in_file_);
    std::swap(lost_, other.lost_);
  }
  ~Tape() { close_file(); }

  // From now on the tape goes to a file of `place` once it outgrows its bound (null: it is
  // held in memory whatever its size).
  void spill_to(SpillPlace* place) { place_ = place; }

  // Room for `n` bytes at the end of the tape, written by the caller and kept by wrote(n). A
  // record is written whole into one room: a tape is read back in whole records.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) make_room(n);
    return bytes_.get() + size_;
  }
  void wrote(std::size_t n) { size_ += n; }
  void append(const void* p, std::size_t n) {
    std::memcpy(room(n), p, n);
    wrote(n);
  }

  void clear();  // empty, for the next unit: the file goes, the memory is kept
  std::uint64_t size() const { return in_file_ + size_; }
  std::size_t capacity() const { return capacity_; }  // the memory it keeps
  bool empty() const { return size() == 0; }

 private:
  friend class TapeReader;
  void make_room(std::size_t n);
  void spill();
  void close_file();

  SpillPlace* place_ = nullptr;
  std::unique_ptr<char[]> bytes_;  // the bytes after those in the file
  std::size_t size_ = 0, capacity_ = 0;
  int fd_ = -1;
  std::uint64_t in_file_ = 0;  // bytes written to the file, from its start
  bool lost_ = false;          // its file failed: what it held is dropped, and it reads as empty
};

// Reads a tape from its start, in whole records: the file part in pieces of 256 KiB (or one
// larger record), then the part in memory where it lies. The tape must not change meanwhile.
class TapeReader {
 public:
  explicit TapeReader(const Tape& tape);
  TapeReader(const TapeReader&) = delete;
  TapeReader& operator=(const TapeReader&) = delete;

  // The next `n` bytes, to be taken by skip(); null at the end of the tape. A pointer is good
  // until the next call of need(). A file that cannot be read back ends the tape there, its
  // fault told to the tape's place.
  const char* need(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) >= n) return at_;
    return refill(n);
  }
  void skip(std::size_t n) { at_ += n; }

 private:
  const char* refill(std::size_t n);
  bool read_file(std::size_t n);
  const char* lost(const std::string& fault);

  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  const Tape& tape_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t file_at_ = 0;  // what of the file has been read
  bool in_memory_part_;        // the file part is read
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_size_ = 0;
};

}  // namespace fort2pli::report
