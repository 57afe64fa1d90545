// The DO record of a unit: the terminal statement numbers of its DO loops, each with how many
// DOs named it. A record, not a stack: closing a loop removes nothing, so a later statement
// with the same number closes the same loops again.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace fort2pli {

class DoRecord {
 public:
  // One more DO ends at the statement numbered `terminal`.
  void add(std::string_view terminal) { ++counts_[std::string(terminal)]; }
  // How many DOs of the unit named `label` as their terminal statement.
  int loops_ending_at(std::string_view label) const {
    auto found = counts_.find(std::string(label));
    return found == counts_.end() ? 0 : found->second;
  }

 private:
  std::unordered_map<std::string, int> counts_;
};

}  // namespace fort2pli
