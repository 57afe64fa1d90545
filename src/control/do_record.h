// The DO record of a unit: the terminal statement numbers of its DO loops, each with how many
// DOs named it. A record, not a stack: closing a loop removes nothing, so a later statement
// with the same number closes the same loops again.
#pragma once

#include <string_view>

#include "driver/name_table.h"

namespace fort2pli {

class DoRecord {
 public:
  // One more DO ends at the statement numbered `terminal` (at most 8 characters).
  void add(std::string_view terminal) {
    ++counts_[counts_.find_or_append(terminal)].loops;
  }
  // How many DOs of the unit named `label` as their terminal statement.
  int loops_ending_at(std::string_view label) const {
    std::size_t found = counts_.find(label);
    return found == Counts::kNone ? 0 : counts_[found].loops;
  }
  // Empties the record for the next unit, keeping its memory.
  void clear() { counts_.clear(); }

 private:
  struct Count {
    int loops = 0;
  };
  using Counts = NameTable<Count>;
  Counts counts_;
};

}  // namespace fort2pli
