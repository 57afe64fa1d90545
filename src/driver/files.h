// The files of a run: the deck reader, buffered output, and the two disciplines the translator
// writes with: print files (the listing and PUNLIST) and work files (DECLIST and PRGLIST).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "driver/stop.h"
#include "driver/text.h"

namespace fort2pli {

// A fault of the environment (a file that cannot be created, written or read). Its message
// names the file and gives the system's reason.
class EnvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void throw_env(std::string_view file, int err);

// Calls `call` again for as long as it fails with EINTR: a signal is no reason to give up on a
// file. Returns what the last call returned.
template <typename Call>
auto retry_on_eintr(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Writes the `n` bytes at `p` to `fd`, the file `name`, adding to `written` what went out as it
// goes: a fault throws, with what was written before it counted. A write that a signal
// interrupts throws Interrupted once `stop` is set (a reader that takes nothing cannot hold the
// run), else goes on.
void write_fully(int fd, const char* p, std::size_t n, std::string_view name,
                 std::uint64_t& written, const StopFlag* stop = nullptr);

// The path of the file `name` in the folder `dir` (empty: the working directory).
std::string path_in(std::string_view dir, std::string_view name);

// Opens `path` (O_CLOEXEC added) as open(2) does; an open that waits (a FIFO without its other
// end) and is interrupted by a signal waits on, unless `stop` is set: then it throws Interrupted.
// -1, with errno, when the file cannot be opened.
int open_unless_stopped(const std::string& path, int flags, const StopFlag* stop,
                        mode_t mode = 0666);

// A deck file opened for reading, closed when the object goes. Throws EnvError naming the file
// when it cannot be opened or is a directory, so that nothing is written for it.
class DeckFile {
 public:
  // `shown`: the file's name in the message of a fault, when not its path.
  explicit DeckFile(const std::string& path, const StopFlag* stop = nullptr,
                    const std::string& shown = {});
  ~DeckFile();
  DeckFile(const DeckFile&) = delete;
  DeckFile& operator=(const DeckFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A place of the input as messages name it: a file and a line in it.
struct InputPlace {
  std::string_view file;
  long line = 0;
};

// Where the translator's cards come from: the deck itself, or a stage that rewrites it.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next card, at most 80 bytes. False at the end of the input. `overlong` tells that the
  // deck's line had more than 80 bytes.
  virtual bool next_line(std::string_view& line, bool& overlong) = 0;
  // The line of the deck that holds the card read last: what messages name.
  virtual long line_number() const = 0;
  // The deck's name in messages.
  virtual const std::string& name() const = 0;
  // Where the card of `line` (a line_number() of this source; 0: none) stands, for messages: the
  // deck and that line, unless the source reads other files besides the deck (the INCLUDE files
  // of --f77). The file's name lasts as long as the source.
  virtual InputPlace place_of(long line) const { return {name(), line}; }
  // From now on a read waiting for input that a signal interrupts throws Interrupted when
  // `stop` is set.
  virtual void stop_on(const StopFlag* stop) = 0;
};

// Reads the deck line by line in constant memory, whatever the length of a line.
class DeckReader final : public LineSource {
 public:
  // Reads the file descriptor (not closed here); `name` names the deck in every message.
  DeckReader(int fd, std::string name);
  explicit DeckReader(std::string_view in_memory, std::string name = kStandardInput);
  static constexpr const char* kStandardInput = "<stdin>";  // the name of standard input

  // The next line without its terminator and one trailing carriage return, cut to 80 bytes;
  // it stays valid until the next call. False at the end of the input. `overlong` tells that
  // the line had more than 80 bytes. Throws Interrupted when a read waiting for input is
  // interrupted and `stop` is set.
  bool next_line(std::string_view& line, bool& overlong) override;
  void stop_on(const StopFlag* stop) override { stop_ = stop; }
  long line_number() const override { return line_number_; }
  const std::string& name() const override { return name_; }
  // Numbers the lines on as if `n` more had been read: a stage that puts the lines of other
  // files among the deck's (the INCLUDE files of --f77) numbers all of them in one sequence.
  void count_lines(long n) { line_number_ += n; }

 private:
  friend class BufferedLines;
  bool refill();

  static constexpr std::size_t kLineKeep = 81;  // 80 columns and one byte to tell a CR
  int fd_ = -1;
  std::string name_;
  std::string storage_;
  const char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  long line_number_ = 0;
  const StopFlag* stop_ = nullptr;
  char line_[kLineKeep];
};

// The one way a reader stage sees the deck reader's bytes: the lines to come that are already in
// memory, and the taking of one of them whole. A stage that can tell from those bytes that the
// next lines need nothing of it (the relaxed reader) hands them on through this view, neither
// copied nor looked for again; every other read goes through DeckReader::next_line.
class BufferedLines {
 public:
  explicit BufferedLines(DeckReader& reader) : reader_(reader) {}

  // The bytes after the line read last that are already in memory: the beginning of the lines
  // to come, as far as it has been read (possibly none of it).
  std::string_view ahead() const {
    return std::string_view(reader_.data_ + reader_.pos_, reader_.end_ - reader_.pos_);
  }
  // Takes the next line, which the caller has found whole in ahead(): `size` bytes, at most 80
  // and no carriage return among them, before its line end. The same line as next_line gives,
  // with the same line number.
  std::string_view take_line(std::size_t size) {
    std::string_view line(reader_.data_ + reader_.pos_, size);
    reader_.pos_ += size + 1;
    ++reader_.line_number_;
    return line;
  }

 private:
  DeckReader& reader_;
};

// What an Output hands its bytes to when it is neither a file nor a string.
class OutputSink {
 public:
  virtual void take(std::string_view bytes) = 0;  // throws EnvError when they cannot be kept

 protected:
  ~OutputSink() = default;
};

// A buffered byte stream into a file descriptor, a file opened at its first write, a string or
// a sink.
class Output {
 public:
  // Whole buffers of 256 KiB, at offsets that are multiples of it: a file system takes such
  // writes fastest, and larger ones gain nothing while the buffer's copies leave the processor's
  // cache (README, Benchmark).
  static constexpr std::size_t kBufferSize = 1 << 18;

  Output(int fd, std::string name);            // an open descriptor (not closed here)
  explicit Output(std::string path);  // created (replacing any old file) at its first write
  Output(std::string* in_memory, std::string name);
  Output(OutputSink& sink, std::string name);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  void write(std::string_view s) {
    if (used_ + s.size() > kBufferSize) return write_past_buffer(s);
    if (s.empty()) return;  // an empty view's data may be null, which memcpy must not get
    std::memcpy(buf_.get() + used_, s.data(), s.size());
    used_ += s.size();
  }
  // `s` and a line end: the print files write every line this way.
  void write_line(std::string_view s) {
    if (used_ + s.size() + 1 > kBufferSize) {
      write_past_buffer(s);
      return write("\n");
    }
    copy_line_bytes(buf_.get() + used_, s.data(), s.size());
    buf_[used_ + s.size()] = '\n';
    used_ += s.size() + 1;
  }
  void flush();
  void close();  // flushes and closes a descriptor this object opened
  // Once `stop` is set, an open or write that waits (a FIFO without a reader, a stalled pipe)
  // ends with Interrupted when a signal comes, instead of waiting on.
  void stop_on(const StopFlag* stop) { stop_ = stop; }
  bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed) != 0; }
  const std::string& name() const { return name_; }
  // Bytes handed to this output so far, and of them those written out: a fault of the file
  // loses the rest.
  std::uint64_t size() const { return written_ + used_; }
  std::uint64_t written() const { return written_; }

 private:
  void write_past_buffer(std::string_view s);
  void flush_buffer();
  void send(const char* p, std::size_t n);
  void open_now();

  int fd_ = -1;
  bool owns_fd_ = false;
  std::string path_;
  std::string name_;
  std::string* memory_ = nullptr;
  OutputSink* sink_ = nullptr;
  const StopFlag* stop_ = nullptr;
  bool nonblocking_ = false;  // set after a stop, on a descriptor this object opened
  bool gave_up_ = false;      // a write waited and a stop gave it up
  std::uint64_t written_ = 0;  // bytes written out
  std::unique_ptr<char[]> buf_{new char[kBufferSize]};  // one buffer: a write is one copy
  std::size_t used_ = 0;
};

// A print file: output goes through a current line, written out when a later operation moves
// past it. Lines are 120 columns wide and pages 60 lines long. A current line with text is
// always written out, and nothing can come before it: so it is written at once, and only an
// empty current line waits (a new page drops it).
class PrintFile {
 public:
  static constexpr std::size_t kWidth = 120;  // a longer line is written in pieces of this

  explicit PrintFile(Output& out) : out_(out) {}

  [[gnu::always_inline]] void new_line(std::string_view text) {  // in the copying loops
    write_waiting_empty_line();
    set_current(text);
  }
  void new_page(std::string_view text);
  void skip(int n, std::string_view text = {});
  void close();  // writes out the pending current line
  // The bytes that writing out the current line will add: where the text given so far ends
  // in the output is its size and this.
  std::size_t pending_size() const;

 private:
  void set_current(std::string_view text) {
    used_ = true;
    empty_line_waits_ = text.empty();
    if (!text.empty()) write_out(text);
  }
  void write_waiting_empty_line() {
    if (empty_line_waits_) write_out({});
  }
  void write_out(std::string_view line) {
    // A line that fits, nearly every one, goes out in line; a longer one in pieces of 120.
    if (line.size() > kWidth) return write_long(line);
    write_physical(line);  // an empty line too
  }
  void write_long(std::string_view line);
  void write_physical(std::string_view line) {
    if (counter_ + 1 > kPageLines) {
      out_.write("\f");
      counter_ = 1;
      if (!line.empty()) ++counter_;
    } else {
      ++counter_;
    }
    out_.write_line(line);
  }

  static constexpr int kPageLines = 60;
  Output& out_;
  int counter_ = 0;
  bool empty_line_waits_ = true;  // the current line is empty and not yet written
  bool used_ = false;             // an operation came since the file was opened or closed
};

// Another holder of a unit's memory, asked before the room is mapped for the unit.
class HeldMemory {
 public:
  virtual bool keeps_megabytes() const = 0;

 protected:
  ~HeldMemory() = default;
};

// Room for the items of a long unit in one large page: a half of 1 MiB for each work file. A
// unit's executable text that outgrows the small buffer a work file begins with maps the page,
// which is kept for the run; the unit's declarations then use the other half (alone they do not
// map it). The page may add a megabyte to what the items need: it is refused to a unit whose
// other memory is large already.

class ItemRoom {
 public:
  static constexpr std::size_t kHalf = std::size_t{1} << 20;
  enum Half { kDeclarations, kText };
  // A unit for which `neighbour` keeps megabytes already is not given the room's as well.
  explicit ItemRoom(const HeldMemory& neighbour) : neighbour_(neighbour) {}
  ItemRoom(const ItemRoom&) = delete;
  ItemRoom& operator=(const ItemRoom&) = delete;
  ~ItemRoom() { std::free(page_); }
  // The half `which`: null when the page is not mapped for it, or there is no memory for it.
  char* half(Half which);
  bool is_mapped() const { return page_ != nullptr; }

 private:
  const HeldMemory& neighbour_;
  char* page_ = nullptr;
};

// A work file: text items stored quoted in apostrophes, separated by one blank, the stream cut
// into 120-character lines. A unit's items are held in memory and read back from there, so a
// unit costs no system call; the file receives them only when it must show them: at the end of
// the run, or when a unit's items outgrow kHoldAtMost, in which case that unit goes on in the
// file (and is read back from it), so memory stays flat for any unit. The file is created,
// replacing an old one, at the run's first write: a run that never writes it leaves it as it is.
// With a room, the items are held in the first kHoldSmall bytes of the file's own memory, then
// in the half `half` of the room, or when there is none for them, in the rest of that memory.
class WorkFile {
 public:
  explicit WorkFile(std::string path, ItemRoom* room = nullptr,
                    ItemRoom::Half half = ItemRoom::kText)
      : path_(std::move(path)), room_(room), half_(half) {}
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile();

  // The first write of a unit starts it afresh: the items of the unit before are dropped.
  void write_item(std::string_view text);
  // Ends the writing of a unit: its items can be read back.
  void close();
  // Ends the run: the file holds the items of the last unit that wrote any, and is closed.
  // A file whose write failed is left as the failure left it (its fault was reported then).
  void finish();
  // Hands the items of the last unit to `each`, each cut to `limit` characters. False when
  // items that went to the file no longer read back as a sequence of items.
  template <typename Each>
  bool read_items(std::size_t limit, Each&& each);
  // Whether the last unit's items are held in memory: then the texts read_items hands out stay
  // where they are until the next unit begins.
  bool holds_items() const { return !spilled_; }
  const std::string& path() const { return path_; }

 private:
  void begin_unit();
  void hold(std::string_view text);
  void move_to_room();
  void spill();
  template <typename Each>
  void each_held(Each&& each) const;
  // The stored stream: quoted items written to the file from its start.
  void begin_stream();
  void store(std::string_view text);
  char* stream_room(std::size_t n);  // where the stream goes on, with room for n characters
  char* put(char* out, std::string_view piece);  // puts at `out`; returns where the stream ends
  char* put(char* out, char c);
  void end_stream();
  void flush_whole();
  void flush();
  void write_out(const char* p, std::size_t n);
  template <typename Each>
  bool read_stored(std::size_t limit, Each&& each);
  std::size_t read_chunk(off_t at, char* into, std::size_t size);
  // The index of the first `c` in chunk[from, to), or `to`.
  static std::size_t find_in(const char* chunk, char c, std::size_t from, std::size_t to);

  using Length = std::uint32_t;  // held before each item; items are far shorter than kHoldAtMost
  static constexpr std::size_t kHoldAtMost = ItemRoom::kHalf;
  // Past this a unit's items go on in the room: the rest of the megabyte in small pages would
  // take 240 page faults, the large page one.
  static constexpr std::size_t kHoldSmall = 64 << 10;
  static constexpr std::size_t kLine = 120;
  static constexpr std::size_t kFlushAt = 1 << 16;  // the stream goes to the file in such pieces
  std::string path_;
  ItemRoom* room_;
  ItemRoom::Half half_;
  int fd_ = -1;
  bool failed_ = false;      // a write or read of the file failed: it is not written again
  bool writing_ = false;     // a unit has begun and not yet been closed
  bool spilled_ = false;     // the last unit's items went to the file
  bool unsaved_ = false;     // the held items are not in the file
  // The last unit's items, each as its Length and its characters, touched only as far as they
  // are used: in own_ (kHoldAtMost bytes) or in the room's half.
  char* held_ = nullptr;
  std::size_t held_size_ = 0, held_capacity_ = 0;
  std::unique_ptr<char[]> own_;
  off_t flushed_ = 0;        // bytes of the stored stream already in the file
  off_t disk_size_ = 0;      // size of the file as this object last left it
  std::size_t column_ = 0;   // characters on the current stored line
  bool first_item_ = true;
  std::unique_ptr<char[]> stream_;  // the stored stream not yet in the file
  std::size_t stream_used_ = 0, stream_capacity_ = 0;
};

inline std::size_t WorkFile::find_in(const char* chunk, char c, std::size_t from, std::size_t to) {
  const void* found = std::memchr(chunk + from, c, to - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - chunk) : to;
}

template <typename Each>
void WorkFile::each_held(Each&& each) const {
  for (std::size_t at = 0; at < held_size_;) {
    Length n;
    std::memcpy(&n, held_ + at, sizeof n);
    at += sizeof n;
    each(std::string_view(held_ + at, n));
    at += n;
  }
}

template <typename Each>
bool WorkFile::read_items(std::size_t limit, Each&& each) {
  if (spilled_) return read_stored(limit, each);
  each_held([&](std::string_view item) { each(item.substr(0, limit)); });
  return true;
}

template <typename Each>
bool WorkFile::read_stored(std::size_t limit, Each&& each) {
  enum { kFirst, kInItem, kQuote, kAfterBlank } state = kFirst;
  std::string item;
  char chunk[1 << 16];
  off_t at = 0;
  for (;;) {
    std::size_t n = read_chunk(at, chunk, sizeof chunk);
    if (n == 0) break;
    at += static_cast<off_t>(n);
    // A short read that reaches the size this object left is the end: no read to learn it.
    bool last = n < sizeof chunk && at >= disk_size_;
    std::size_t line_end = 0;  // the next line end after the run, or n: looked for once a line
    for (std::size_t i = 0; i < n; ++i) {
      char c = chunk[i];
      if (c == '\n') continue;  // line ends inside the stream are not part of it
      switch (state) {
        case kFirst:
        case kAfterBlank:
          if (c != '\'') return false;
          item.clear();
          state = kInItem;
          break;
        case kInItem: {
          // The run of plain characters up to the next quote or line end is copied at once.
          if (line_end <= i) line_end = find_in(chunk, '\n', i, n);
          std::size_t end = find_in(chunk, '\'', i, line_end);
          if (item.size() < limit) item.append(chunk + i, std::min(end - i, limit - item.size()));
          if (end < n && chunk[end] == '\'') state = kQuote;
          i = std::min(end, n - 1);  // the quote or line end goes with the run
          break;
        }
        case kQuote:
          if (c == '\'') {
            if (item.size() < limit) item += c;
            state = kInItem;
          } else if (c == ' ') {
            each(std::string_view(item));
            state = kAfterBlank;
          } else {
            return false;
          }
          break;
      }
    }
    if (last) break;
  }
  if (state == kQuote) {
    each(std::string_view(item));
    return true;
  }
  return state == kFirst;
}

}  // namespace fort2pli
