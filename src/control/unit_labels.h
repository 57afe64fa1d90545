// The statement numbers of a FORTRAN 77 unit: which statements define them and how the unit
// refers to them, so that its END can define, for PL/I, every label some statement names.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fort2pli {

class UnitLabels {
 public:
  enum Use : std::uint8_t {
    kDefined = 1,      // a statement has the number
    kFormat = 2,       // ... and it is a FORMAT
    kJumpedTo = 4,     // a GO TO, IF, END= or ERR= names it
    kFormatRead = 8,   // a READ or WRITE names it as its FORMAT, R(#n)
    kAssigned = 16,    // an ASSIGN names it: a jump or a FORMAT
  };
  struct Label {
    std::uint32_t number;
    std::uint8_t uses;
  };

  // FORTRAN reads 010 as 10; PL/I would read #010 and #10 as two labels.
  static std::string_view without_leading_zeros(std::string_view digits) {
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    return digits;
  }

  void clear() { labels_.clear(); }  // the table keeps its memory from one unit to the next

  // Notes `use` of the statement number `digits`; the uses noted before. Anything but one to
  // five digits is no statement number, and is not noted.
  std::uint8_t note(std::string_view digits, Use use) {
    std::uint32_t number = 0;
    if (digits.empty() || digits.size() > 5) return 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    for (Label& label : labels_)
      if (label.number == number) {
        std::uint8_t before = label.uses;
        label.uses |= use;
        return before;
      }
    labels_.push_back({number, use});
    return 0;
  }

  const std::vector<Label>& all() const { return labels_; }

 private:
  std::vector<Label> labels_;  // in the order of first use; a unit has few
};

}  // namespace fort2pli
