// A table of entries keyed by a short name (a name of at most 8 bytes, or a statement number):
// the entries in the order they were appended, and an open-addressing index from each stored
// name to its first entry. No entry allocates: the table grows by doubling, and clearing it
// keeps its memory for the next unit, at a cost linear in the number of entries. The names are
// kept apart from the entries, so that a lookup in a large table reads only the index and a
// dense array of names, which stay in the cache longer than whole entries would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "driver/large_pages.h"
#include "driver/text.h"

namespace fort2pli {

// A name cut to 8 bytes, as a table stores and compares it: any bytes, its length kept. Its
// bytes are unaligned, so that an entry holding it packs tightly.
class ShortName {
 public:
  static constexpr std::size_t kMax = 8;

  ShortName() = default;
  explicit ShortName(std::string_view name)
      : length_(static_cast<std::uint8_t>(std::min(name.size(), kMax))) {
    move_bytes(bytes_, name.data(), length_);
  }
  std::string_view view() const { return {bytes_, length_}; }
  bool operator==(const ShortName& other) const {
    return word() == other.word() && length_ == other.length_;
  }
  std::uint64_t hash() const {  // the finishing mix of MurmurHash3: every bit moves the low ones
    std::uint64_t h = word() + length_;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
  }

 private:
  std::uint64_t word() const {
    std::uint64_t w;
    std::memcpy(&w, bytes_, sizeof w);
    return w;
  }

  char bytes_[kMax] = {};  // the name's bytes, the rest zero
  std::uint8_t length_ = 0;
};

// Memory for a large table: past 8 MiB in large pages. A table of a million names is read all
// over: with pages of 4 KiB nearly every lookup misses the page table as well as the cache.
template <typename T>
struct TableAllocator {
  using value_type = T;
  static constexpr std::size_t kLarge = std::size_t{8} << 20;
  TableAllocator() = default;
  template <typename U>
  TableAllocator(const TableAllocator<U>&) {}  // NOLINT
  T* allocate(std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
    void* p = take_large_pages(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < kLarge)
      ::operator delete(p);
    else
      std::free(p);
  }
  template <typename U>
  bool operator==(const TableAllocator<U>&) const { return true; }
};

// `Entry` is what the table keeps beside each name.
template <typename Entry>
class NameTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The number of the first entry stored with `name`, or kNone. A name longer than 8 bytes is
  // never found.
  std::size_t find(std::string_view name) const {
    if (name.size() > ShortName::kMax || slots_.empty()) return kNone;
    ShortName key(name);
    std::uint64_t hash = key.hash();
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot& slot = slots_[at];
      if (slot.number == 0) return kNone;
      if (leads_to(slot, hash, key)) return slot.number - 1;
    }
  }
  // Whether the table has outgrown the processor's caches, so that a lookup waits for memory.
  bool is_large() const { return entries_.size() >= kLargeEntries; }
  // Whether the table has outgrown the room its first growth reserves: it keeps megabytes.
  bool keeps_megabytes() const { return entries_.size() > kEntriesReserved; }
  // Asks the processor to fetch the index slot where a lookup of `name` begins, so that a
  // lookup known in advance need not wait for memory there.
  void fetch_slot(std::string_view name) const {
    if (name.size() > ShortName::kMax || slots_.empty()) return;
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[ShortName(name).hash() & mask()]);
#endif
  }
  // The number of the first entry stored with `name`, appended when there is none: the same as
  // find, then append, with one probe of the index.
  std::size_t find_or_append(std::string_view name) {
    if (name.size() > ShortName::kMax) {  // never found: a new entry
      append(name);
      return entries_.size() - 1;
    }
    make_room_for_one();
    ShortName key(name);
    std::uint64_t hash = key.hash();
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      Slot& slot = slots_[at];
      if (slot.number == 0) {
        entries_.emplace_back();
        keys_.push_back(Key{key, true});
        slot = Slot{tag_of(hash), static_cast<std::uint32_t>(entries_.size())};
        return entries_.size() - 1;
      }
      if (leads_to(slot, hash, key)) return slot.number - 1;
    }
  }
  // A new entry for `name` cut to 8 bytes; the index leads to it unless its stored name has an
  // entry already (the first one wins).
  Entry& append(std::string_view name) {
    make_room_for_one();
    Entry& e = entries_.emplace_back();
    keys_.push_back(Key{ShortName(name), false});
    index(entries_.size() - 1);
    return e;
  }
  // Empties the table without freeing: each indexed entry's slot is emptied, the latest first,
  // so that every probe still passes the slots that were taken when its entry was indexed.
  void clear() {
    if (entries_.size() > slots_.size() / 8) {  // a full table is emptied faster whole
      std::fill(slots_.begin(), slots_.end(), Slot{});
      entries_.clear();
      keys_.clear();
      return;
    }
    for (std::size_t i = entries_.size(); i-- > 0;) {
      if (!keys_[i].indexed) continue;
      std::size_t at = keys_[i].name.hash() & mask();
      while (slots_[at].number != i + 1) at = (at + 1) & mask();
      slots_[at] = Slot{};
    }
    entries_.clear();
    keys_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  std::string_view name(std::size_t i) const { return keys_[i].name.view(); }
  Entry& operator[](std::size_t i) { return entries_[i]; }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

 private:
  // A stored name, and whether the index leads to its entry.
  struct Key {
    ShortName name;
    bool indexed = false;
  };

  // A slot keeps the high half of its name's hash beside the entry's number: a probe reads an
  // entry only where the halves agree, and the index of a large unit, at 8 bytes a slot, stays
  // close to the cache.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t number = 0;  // the entry's number plus one; 0: empty
  };
  static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  // Whether the taken slot leads to an entry stored with `name`, whose hash is `hash`.
  bool leads_to(const Slot& slot, std::uint64_t hash, const ShortName& name) const {
    return slot.tag == tag_of(hash) && keys_[slot.number - 1].name == name;
  }

  static constexpr std::size_t kEntriesReserved = 1 << 15;
  // Half a million names: an index of 8 MiB and 5 MiB of names, more than a core's share of
  // the last-level cache.
  static constexpr std::size_t kLargeEntries = 1 << 19;

  std::size_t mask() const { return slots_.size() - 1; }
  void make_room_for_one() {
    if ((entries_.size() + 1) * 5 > slots_.size() * 4) grow();  // at most four fifths full
  }

  void index(std::size_t i) {
    Key& k = keys_[i];
    std::uint64_t hash = k.name.hash();
    std::size_t at = hash & mask();
    for (; slots_[at].number != 0; at = (at + 1) & mask())
      if (leads_to(slots_[at], hash, k.name)) return;
    slots_[at] = Slot{tag_of(hash), static_cast<std::uint32_t>(i + 1)};
    k.indexed = true;
  }
  // Twice the slots, the indexed entries placed again in their order. The first growth reserves
  // room for a large unit at once: memory that is not used is never touched, and a table that
  // grows within it is neither copied nor touched twice.
  void grow() {
    if (slots_.capacity() == 0) {
      entries_.reserve(kEntriesReserved);
      keys_.reserve(kEntriesReserved);
      slots_.reserve(kEntriesReserved * 2);
    }
    slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), Slot{});
    // The names of the indexed entries differ from one another, and an entry that was not
    // indexed has a name among them: each indexed entry takes the first free slot of its probe.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (!keys_[i].indexed) continue;
      std::uint64_t hash = keys_[i].name.hash();
      std::size_t at = hash & mask();
      while (slots_[at].number != 0) at = (at + 1) & mask();
      slots_[at] = Slot{tag_of(hash), static_cast<std::uint32_t>(i + 1)};
    }
  }

  std::vector<Entry, TableAllocator<Entry>> entries_;
  std::vector<Key, TableAllocator<Key>> keys_;  // one for each entry
  std::vector<Slot, TableAllocator<Slot>> slots_;
};

}  // namespace fort2pli
