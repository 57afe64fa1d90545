// The symbol table of a unit: what its statements said about each name, in the order the names
// were first met. Every entry becomes one DECLARE statement when the unit ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/files.h"
#include "driver/long_names.h"
#include "driver/name_table.h"
#include "driver/text.h"

namespace fort2pli {

// One entry as its DECLARE statement writes it.
struct Symbol {
  std::string_view name, dims, type, attrs;
  std::uint8_t flags;  // SymbolTable::Flag
};

// Names are stored cut to 8 characters but searched with the whole name, so a longer name never
// matches: each mention of it gets an entry of its own. An entry takes 22 bytes and its texts a
// few more in one buffer of the table; no entry allocates.
class SymbolTable final : public HeldMemory {
 public:
  static constexpr std::size_t kDimsMax = 20;  // bounds are cut to this, and a type to kTypeMax
  static constexpr std::size_t kWholeDimsMax = 255;  // FORTRAN 77: bounds kept whole up to this
  static constexpr std::size_t kTypeMax = 32;  // the longest, " COMPLEX FLOAT BINARY (53) ", whole

  // What FORTRAN 77 tells of a name beyond its DECLARE.
  enum Flag : std::uint8_t {
    kCalled = 1,     // used with an argument list and no bounds: a function
    kNoDeclare = 2,  // a PARAMETER, the function's own name or a statement function
    kSaved = 4,      // named by SAVE
  };

  // A handle on one entry, to record what a statement says about its name.
  class Entry {
   public:
    void set_dims(std::string_view dims, std::size_t most = kDimsMax);
    void set_type(std::string_view type);
    void set_attrs(std::string_view attrs, std::string_view more = {});  // kept whole
    void add_flags(std::uint8_t flags) { table_.entries_[index_].flags |= flags; }

   private:
    friend class SymbolTable;
    Entry(SymbolTable& table, std::size_t index) : table_(table), index_(index) {}
    SymbolTable& table_;
    std::size_t index_;
  };

  // The first entry of `name`, appended when there is none.
  Entry find_or_append(std::string_view name);
  // A new entry for `name`, even when the name has one already.
  Entry append(std::string_view name);
  Entry entry(std::size_t i) { return Entry(*this, i); }
  bool is_declared(std::string_view name) const;
  // Whether the first entry of `name` has bounds: an array. Sets `declared` to whether there is
  // an entry at all.
  bool has_dims(std::string_view name, bool& declared) const {
    std::size_t found = find_index(name);
    declared = found != NameTable<Stored>::kNone;
    return declared && entries_[found].dims_length > 0;
  }
  // The first entry of `name`, or null.
  const Symbol* find(std::string_view name, Symbol& into) const;
  // The names of `text` that stand before a "(" will soon be looked up (a subscripted name or a
  // function reference asks whether it is declared). In a table of many names every lookup
  // waits for memory, so a large table has the processor fetch where their lookups begin while
  // other work goes on. Only a hint: a name it misses is looked up all the same.
  void expect_lookups(std::string_view text) const {
    if (entries_.is_large()) fetch_names_before_parentheses(text);
  }
  // Past the room its first growth reserves, the table keeps megabytes.
  bool keeps_megabytes() const override { return entries_.keeps_megabytes(); }
  // Empties the table for the next unit, keeping its memory.
  void clear();
  // Names longer than 8 characters are told apart by `long_names` from now on (FORTRAN 77).
  void tell_long_names(LongNames* long_names) { long_names_ = long_names; }

  std::size_t size() const { return entries_.size(); }
  Symbol operator[](std::size_t i) const;  // in line: OUTPUT reads every entry once

 private:
  struct Stored {
    std::uint8_t type = 0;         // 1 + its place in types_, or 0: none
    std::uint8_t dims_length = 0;  // the bounds are texts_[dims_at, +dims_length)
    std::uint8_t flags = 0;
    std::uint32_t dims_at = 0;
    std::uint32_t attrs_at = 0;    // in texts_, behind their length; 0: none
  };
  static_assert(sizeof(Stored) == 12);

  void fetch_names_before_parentheses(std::string_view text) const;
  std::size_t find_index(std::string_view name) const {
    if (name.size() > LongNames::kShort && long_names_) [[unlikely]]
      return entries_.find(long_names_->key(name).view());
    return entries_.find(name);
  }
  LongNames* long_names_ = nullptr;
  std::uint32_t store_text(std::string_view first, std::string_view second = {});
  std::string_view stored_text(std::uint32_t at) const;
  // Room for the texts of a large unit, reserved once: what is not used is never touched, and
  // texts that grow within it are neither copied nor touched twice.
  void reserve_texts() {
    if (texts_.capacity() < kTextsReserved) texts_.reserve(kTextsReserved);
  }
  static constexpr std::size_t kTextsReserved = 1 << 18;

  NameTable<Stored> entries_;
  std::vector<Text<kTypeMax>> types_;  // the few distinct types, each stored once
  std::size_t last_type_ = 0;          // the place in types_ that set_type found last
  std::string texts_;                  // bounds and attributes, one after the other
};

inline std::string_view SymbolTable::stored_text(std::uint32_t at) const {
  if (at == 0) return {};
  std::uint32_t length;
  std::memcpy(&length, texts_.data() + at, sizeof length);
  return std::string_view(texts_).substr(at + sizeof length, length);
}

inline Symbol SymbolTable::operator[](std::size_t i) const {
  const Stored& e = entries_[i];
  std::string_view name = entries_.name(i);
  if (long_names_ && !name.empty() && name[0] == LongNames::kMark) name = long_names_->name(name);
  return {name, std::string_view(texts_).substr(e.dims_at, e.dims_length),
          e.type == 0 ? std::string_view() : types_[e.type - 1].view(), stored_text(e.attrs_at),
          e.flags};
}

}  // namespace fort2pli
