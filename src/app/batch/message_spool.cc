/*
 * Holds each deck's messages in memory and, once the deck's or the batch's bound would be passed,
 * moves them to one temporary file shared by the batch. After that move append writes straight to
 * the file, so the messages keep their order. A deck writes only in regions reserved for it
 * through an atomic counter, which lets workers write to the same descriptor without a lock.
 * Printing reads the regions back in order, then gives up the memory and disk space.
 */
#include "app/batch/message_spool.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/run/unnamed_file.h"

namespace fort2pli {
namespace {

const char kFileName[] = "temporary file of the messages";

}  // namespace

MessageSpool::MessageSpool(std::string dir, std::size_t deck_memory, std::size_t batch_memory)
    : dir_(std::move(dir)), deck_memory_(deck_memory), batch_memory_(batch_memory) {}

MessageSpool::~MessageSpool() {
  if (fd_ >= 0) ::close(fd_);
}

bool MessageSpool::hold(std::size_t bytes) {
  // Claims first and checks afterwards, so two threads cannot both take the last room; a refused
  // claim is given back at once.
  if (held_.fetch_add(bytes) + bytes <= batch_memory_) return true;
  held_.fetch_sub(bytes);
  return false;
}

int MessageSpool::file() {
  std::lock_guard lock(open_);
  if (fd_ >= 0) return fd_;
  fd_ = open_unnamed_file(dir_, kFileName);
  return fd_;
}

DeckMessages::DeckMessages(DeckMessages&& other) noexcept
    : spool_(other.spool_), memory_(std::move(other.memory_)), spilled_(other.spilled_),
      fd_(other.fd_), regions_(std::move(other.regions_)), size_(other.size_) {
  // The destructor of `other` still runs forget(), which releases memory_.size() and punches out
  // its regions. Emptying both keeps the batch's count right and the moved messages on disk.
  other.memory_.clear();
  other.regions_.clear();
  other.size_ = 0;
  other.spilled_ = false;
}

void DeckMessages::append(std::string_view text) {
  if (text.empty()) return;
  if (!spilled_ && memory_.size() + text.size() <= spool_->deck_memory_ &&
      spool_->hold(text.size())) {
    memory_.append(text);
    size_ += text.size();
    return;
  }
  if (!spilled_) spill();
  write_out(text);
  size_ += text.size();
}

// Moves the messages held in memory to the file; from now on every message goes there.
void DeckMessages::spill() {
  fd_ = spool_->file();
  write_out(memory_);
  spool_->release(memory_.size());
  std::string().swap(memory_);
  spilled_ = true;
}

void DeckMessages::write_out(std::string_view text) {
  while (!text.empty()) {
    // With 100 bytes left in a region, a 250-byte text puts 100 there and 150 in a new region,
    // which need not be the next one in the file.
    if (regions_.empty() || regions_.back().used == MessageSpool::kRegion)
      regions_.push_back({spool_->new_region(), 0});
    Region& r = regions_.back();
    std::size_t room = static_cast<std::size_t>(MessageSpool::kRegion - r.used);
    std::size_t n = std::min(room, text.size());
    ssize_t written =
        retry_on_eintr([&] { return ::pwrite(fd_, text.data(), n, r.start + r.used); });
    if (written <= 0) throw_env(kFileName, written < 0 ? errno : ENOSPC);
    r.used += written;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void DeckMessages::print(Output& out) {
  if (!spilled_) {
    out.write(memory_);
  } else {
    std::string chunk(std::size_t{1} << 16, '\0');
    for (const Region& r : regions_) {
      for (off_t at = r.start; at < r.start + r.used;) {
        std::size_t want = static_cast<std::size_t>(std::min<off_t>(
            static_cast<off_t>(chunk.size()), r.start + r.used - at));
        ssize_t n = retry_on_eintr([&] { return ::pread(fd_, chunk.data(), want, at); });
        if (n <= 0) throw_env(kFileName, n < 0 ? errno : EIO);
        out.write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        at += n;
      }
    }
  }
  forget();
}

void DeckMessages::forget() {
  // After a spill memory_ is empty, so this releases 0: spill() has already given those bytes
  // back.
  spool_->release(memory_.size());
  std::string().swap(memory_);
  // The printed regions give their disk space back. Where the file system cannot punch holes
  // the space stays in use until the batch ends: nothing is lost either way.
  for (const Region& r : regions_)
    (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, r.start, r.used);
  regions_.clear();
  spilled_ = false;
  size_ = 0;
}

}  // namespace fort2pli
