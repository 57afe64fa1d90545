#include "driver/files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/large_pages.h"

namespace fort2pli {

void throw_env(std::string_view file, int err) {
  std::string message(file);
  message += ": ";
  message += std::generic_category().message(err);  // thread-safe, unlike strerror
  throw EnvError(message);
}

std::string path_in(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  return path.append(name);
}

// ---- DeckFile ----

int open_unless_stopped(const std::string& path, int flags, const StopFlag* stop, mode_t mode) {
  for (;;) {
    stop_if_asked(stop);  // a stop that came before the wait began
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

DeckFile::DeckFile(const std::string& path, const StopFlag* stop, const std::string& shown) {
  fd_ = open_unless_stopped(path, O_RDONLY, stop);
  struct stat st;
  int err = fd_ < 0 ? errno : ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err == 0) return;
  if (fd_ >= 0) ::close(fd_);
  throw_env(shown.empty() ? path : shown, err);
}

DeckFile::~DeckFile() { ::close(fd_); }

// ---- DeckReader ----

DeckReader::DeckReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  storage_.resize(1 << 16);
  data_ = storage_.data();
}

DeckReader::DeckReader(std::string_view in_memory, std::string name)
    : name_(std::move(name)), data_(in_memory.data()), end_(in_memory.size()), eof_(true) {}

bool DeckReader::refill() {
  if (eof_) return false;
  ssize_t n;
  // A read that waits for input (a terminal, a pipe) is where a stop signal finds a run.
  while ((n = ::read(fd_, storage_.data(), storage_.size())) < 0 && errno == EINTR)
    stop_if_asked(stop_);
  if (n < 0) throw_env(name_, errno);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

bool DeckReader::next_line(std::string_view& line, bool& overlong) {
  // Most lines lie whole in the buffer: seen there, not copied.
  if (pos_ < end_) {
    const char* start = data_ + pos_;
    std::size_t avail = end_ - pos_;
    if (const void* found = std::memchr(start, '\n', std::min(avail, kLineKeep + 1))) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
      pos_ += length + 1;
      if (length > 0 && start[length - 1] == '\r') --length;
      overlong = length > 80;
      line = std::string_view(start, std::min<std::size_t>(length, 80));
      ++line_number_;
      return true;
    }
  }
  std::size_t length = 0, kept = 0;
  bool seen = false, terminated = false;
  char last = 0;
  while (!terminated) {
    if (pos_ == end_ && !refill()) break;
    const char* start = data_ + pos_;
    std::size_t avail = end_ - pos_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    std::size_t chunk = nl ? static_cast<std::size_t>(nl - start) : avail;
    std::size_t take = std::min(chunk, kLineKeep - kept);
    std::memcpy(line_ + kept, start, take);
    kept += take;
    if (chunk > 0) last = start[chunk - 1];
    length += chunk;
    pos_ += chunk;
    seen = true;
    if (nl) {
      ++pos_;
      terminated = true;
    }
  }
  if (!seen || (!terminated && length == 0)) return false;
  if (length > 0 && last == '\r') --length;
  overlong = length > 80;
  line = std::string_view(line_, std::min<std::size_t>(length, 80));
  ++line_number_;
  return true;
}

void write_fully(int fd, const char* p, std::size_t left, std::string_view name,
                 std::uint64_t& written, const StopFlag* stop) {
  while (left > 0) {
    ssize_t n;
    while ((n = ::write(fd, p, left)) < 0 && (errno == EINTR || errno == EAGAIN))
      stop_if_asked(stop);  // EAGAIN: a stopped run's descriptor that would wait
    if (n < 0) throw_env(name, errno);
    p += n;
    left -= static_cast<std::size_t>(n);
    written += static_cast<std::uint64_t>(n);
  }
}

// ---- Output ----

Output::Output(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

Output::Output(std::string path) : owns_fd_(true), path_(path), name_(std::move(path)) {}

Output::Output(std::string* in_memory, std::string name) : name_(std::move(name)), memory_(in_memory) {}

Output::Output(OutputSink& sink, std::string name) : name_(std::move(name)), sink_(&sink) {}

Output::~Output() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

void Output::open_now() {
  // A FIFO opens only when it has a reader: the wait may be interrupted.
  // A stopped run still writes what it completed: the open is tried, but a FIFO without a
  // reader is not waited for (ENXIO).
  int flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (stopped()) {
    fd_ = retry_on_eintr([&] { return ::open(path_.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666); });
    if (fd_ < 0 && errno == ENXIO) stop_if_asked(stop_);
  } else {
    fd_ = open_unless_stopped(path_, flags, stop_);
  }
  if (fd_ < 0) throw_env(name_, errno);
}

// `s` fills the buffer, or more. A buffer that holds bytes is filled and goes out whole, and so
// does every whole buffer's worth of `s` after it: every write but the last is a multiple of
// the buffer at an offset that is one, which a file takes in large pages, a third faster.
void Output::write_past_buffer(std::string_view s) {
  if (used_ > 0) {
    std::size_t room = kBufferSize - used_;
    if (room > 0) std::memcpy(buf_.get() + used_, s.data(), room);
    used_ = kBufferSize;
    s.remove_prefix(room);
    flush_buffer();
  }
  std::size_t whole = s.size() - s.size() % kBufferSize;
  if (whole > 0) send(s.data(), whole);
  s.remove_prefix(whole);
  if (s.empty()) return;
  std::memcpy(buf_.get(), s.data(), s.size());
  used_ = s.size();
}

void Output::flush_buffer() {
  std::size_t n = used_;
  used_ = 0;  // dropped on a fault too: the fault ends the run
  send(buf_.get(), n);
}

void Output::send(const char* p, std::size_t left) {
  if (memory_ || sink_) {
    if (memory_)
      memory_->append(p, left);
    else
      sink_->take(std::string_view(p, left));
    written_ += left;
    return;
  }
  if (fd_ < 0) open_now();
  // After a stop a file of this run's whose reader takes no more is not waited for either.
  if (owns_fd_ && stopped() && !nonblocking_) {
    nonblocking_ = true;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  if (gave_up_) stop_if_asked(stop_);  // a write a stop gave up is not waited for again
  try {
    write_fully(fd_, p, left, name_, written_, stop_);
  } catch (const Interrupted&) {
    gave_up_ = true;
    throw;
  }
}

void Output::flush() {
  if (used_ > 0) flush_buffer();
}

void Output::close() {
  if (used_ > 0) flush_buffer();
  if (owns_fd_ && fd_ >= 0) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw_env(name_, errno);
  }
}

// ---- PrintFile ----

void PrintFile::new_page(std::string_view text) {
  empty_line_waits_ = false;  // an empty current line is dropped; one with text is out already
  out_.write("\f");
  counter_ = 1;
  set_current(text);
}

void PrintFile::skip(int n, std::string_view text) {
  write_waiting_empty_line();
  for (int i = 1; i < n; ++i) write_out({});
  set_current(text);
}

std::size_t PrintFile::pending_size() const {
  // Only an empty current line waits: its line end, and a form feed when the page is full.
  if (!used_ || !empty_line_waits_) return 0;
  return counter_ + 1 > kPageLines ? 2 : 1;
}

void PrintFile::write_long(std::string_view line) {
  for (; line.size() > kWidth; line.remove_prefix(kWidth)) write_physical(line.substr(0, kWidth));
  write_physical(line);  // the last piece
}

void PrintFile::close() {
  if (used_) write_waiting_empty_line();
  empty_line_waits_ = true;
  used_ = false;
}

// ---- WorkFile ----

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

char* ItemRoom::half(Half which) {
  if (!page_ && which == kText && !neighbour_.keeps_megabytes())
    page_ = static_cast<char*>(take_large_pages(2 * kHalf));
  return page_ ? page_ + which * kHalf : nullptr;
}

void WorkFile::write_item(std::string_view text) {
  if (!writing_) begin_unit();
  std::size_t needed = held_size_ + sizeof(Length) + text.size();
  if (!spilled_ && needed > held_capacity_) {
    if (needed <= kHoldAtMost)
      move_to_room();
    else
      spill();
  }
  if (spilled_)
    store(text);
  else
    hold(text);
}

// The file is opened at the run's first write, when it used to be created: a file that cannot
// be is reported at the same point of the run.
void WorkFile::begin_unit() {
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw_env(path_, errno);
    disk_size_ = 0;
  }
  if (!held_) {
    // All at once: growing by doubling would overshoot the bound. Untouched, it costs nothing.
    own_.reset(new char[kHoldAtMost]);
    held_ = own_.get();
    held_capacity_ = room_ ? kHoldSmall : kHoldAtMost;
  }
  writing_ = true;
  spilled_ = false;
  unsaved_ = false;
  held_size_ = 0;  // the memory is kept for the next unit
}

void WorkFile::hold(std::string_view text) {
  auto n = static_cast<Length>(text.size());
  std::memcpy(held_ + held_size_, &n, sizeof n);
  copy_line_bytes(held_ + held_size_ + sizeof n, text.data(), text.size());
  held_size_ += sizeof n + text.size();
  unsaved_ = true;
}

// The unit's items outgrew the small part of the file's memory: they go on in the room when
// there is one for them, or in the rest of that memory.
void WorkFile::move_to_room() {
  if (char* large = room_->half(half_)) {
    std::memcpy(large, held_, held_size_);
    own_.reset();
    held_ = large;
  }
  held_capacity_ = kHoldAtMost;
}

// The unit outgrew the memory: what it holds so far goes to the file, and the rest follows.
void WorkFile::spill() {
  begin_stream();
  each_held([this](std::string_view item) { store(item); });
  if (own_) {  // the memory goes back while the unit goes on in the file; the room's stays
    own_.reset();
    held_ = nullptr;
    held_capacity_ = 0;
  }
  held_size_ = 0;
  spilled_ = true;
  unsaved_ = false;
}

void WorkFile::close() {
  if (!writing_) return;
  writing_ = false;
  if (spilled_) end_stream();
}

void WorkFile::finish() {
  close();
  if (unsaved_ && !failed_) {
    begin_stream();
    each_held([this](std::string_view item) { store(item); });
    end_stream();
    unsaved_ = false;
  }
  if (fd_ >= 0) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !failed_) throw_env(path_, errno);
  }
}

void WorkFile::begin_stream() {
  flushed_ = 0;
  column_ = 0;
  first_item_ = true;
  stream_used_ = 0;
}

void WorkFile::store(std::string_view text) {
  // The quoted item goes into the stream's buffer in its pieces, with no copy of it in between,
  // after room is made for the most it can take: a blank, every character doubled, two quotes
  // and the line ends.
  std::size_t most = 2 * text.size() + 3;
  char* const begin = stream_room(most + most / kLine + 1);
  char* out = begin;
  if (!first_item_) out = put(out, ' ');
  first_item_ = false;
  out = put(out, '\'');
  for (std::size_t at; (at = text.find('\'')) != std::string_view::npos;) {
    out = put(out, text.substr(0, at + 1));
    out = put(out, '\'');
    text.remove_prefix(at + 1);
  }
  out = put(out, text);
  out = put(out, '\'');
  stream_used_ += static_cast<std::size_t>(out - begin);
  while (stream_used_ >= kFlushAt) flush_whole();
}

char* WorkFile::stream_room(std::size_t n) {
  if (stream_used_ + n > stream_capacity_) {
    std::size_t capacity = std::max({stream_capacity_ * 2, stream_used_ + n, kFlushAt + kLine});
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (stream_used_ > 0) std::memcpy(grown.get(), stream_.get(), stream_used_);
    stream_ = std::move(grown);
    stream_capacity_ = capacity;
  }
  return stream_.get() + stream_used_;
}

// The stream is cut into lines of exactly 120 characters, wherever the cut falls.
char* WorkFile::put(char* out, std::string_view piece) {
  for (std::size_t room; piece.size() >= (room = kLine - column_); piece.remove_prefix(room)) {
    copy_line_bytes(out, piece.data(), room);
    out += room;
    *out++ = '\n';
    column_ = 0;
  }
  copy_line_bytes(out, piece.data(), piece.size());
  column_ += piece.size();
  return out + piece.size();
}

char* WorkFile::put(char* out, char c) {
  *out++ = c;
  if (++column_ == kLine) {
    *out++ = '\n';
    column_ = 0;
  }
  return out;
}

// The file then holds exactly the stored stream: a longer one left before is cut.
void WorkFile::end_stream() {
  if (column_ > 0) {  // the last stored line ends with a terminator too
    *stream_room(1) = '\n';
    ++stream_used_;
  }
  column_ = 0;
  flush();
  if (flushed_ < disk_size_ && ::ftruncate(fd_, flushed_) != 0) {
    failed_ = true;
    throw_env(path_, errno);
  }
  disk_size_ = flushed_;
}

// A buffer's worth of the stream goes out, and what is beyond it moves to the front: every
// write of the stream but its last is of kFlushAt bytes at an offset that is a multiple of it,
// which a file takes in large pages.
void WorkFile::flush_whole() {
  write_out(stream_.get(), kFlushAt);
  stream_used_ -= kFlushAt;
  std::memmove(stream_.get(), stream_.get() + kFlushAt, stream_used_);
}

void WorkFile::flush() {
  write_out(stream_.get(), stream_used_);
  stream_used_ = 0;
}

void WorkFile::write_out(const char* p, std::size_t left) {
  while (left > 0) {
    ssize_t n = retry_on_eintr([&] { return ::pwrite(fd_, p, left, flushed_); });
    if (n < 0) {
      failed_ = true;
      throw_env(path_, errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    flushed_ += n;
  }
  disk_size_ = std::max(disk_size_, flushed_);
}

std::size_t WorkFile::read_chunk(off_t at, char* into, std::size_t size) {
  ssize_t n = retry_on_eintr([&] { return ::pread(fd_, into, size, at); });
  if (n < 0) {
    failed_ = true;
    throw_env(path_, errno);
  }
  return static_cast<std::size_t>(n);
}

}  // namespace fort2pli
