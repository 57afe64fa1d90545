// The symbol table of a unit: what its statements said about each name, in the order the names
// were first met. Every entry becomes one DECLARE statement when the unit ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/text.h"

namespace fort2pli {

struct Symbol {
  Text<8> name;
  Text<20> dims;
  Text<22> type;
  std::string attrs;  // " EXTERNAL ", or a label array's INITIAL list, which is kept whole
};

// Names are stored cut to 8 characters but searched with the whole name, so a longer name never
// matches: each mention of it gets an entry of its own.
class SymbolTable {
 public:
  // The first entry of `name`, appended when there is none.
  Symbol& find_or_append(std::string_view name);
  // A new entry for `name`, even when the name has one already.
  Symbol& append(std::string_view name);
  bool is_declared(std::string_view name) const;

  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Symbol> entries_;
  std::unordered_map<std::string, std::size_t> first_entry_;  // stored name -> index
};

}  // namespace fort2pli
