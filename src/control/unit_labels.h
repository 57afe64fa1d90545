// The statement numbers of a FORTRAN 77 unit: which statements define them and how the unit
// refers to them, so that its END can define, for PL/I, every label some statement names.
#pragma once

#include <cstddef>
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

  // The table keeps its memory from one unit to the next; only the numbers used are reset.
  void clear() {
    for (std::uint32_t number : order_) uses_[number] = 0;
    order_.clear();
  }

  // Notes `use` of the statement number `digits`; the uses noted before. Anything but one to
  // five digits is no statement number, and is not noted.
  std::uint8_t note(std::string_view digits, Use use) {
    std::uint32_t number = number_of(digits);
    if (number == kNoNumber) return 0;
    if (uses_.empty()) uses_.resize(kNumbers);  // once a translation
    std::uint8_t before = uses_[number];
    if (before == 0) order_.push_back(number);
    uses_[number] = static_cast<std::uint8_t>(before | use);
    return before;
  }

  // The uses noted so far of `digits`.
  std::uint8_t uses_of(std::string_view digits) const {
    std::uint32_t number = number_of(digits);
    return number == kNoNumber || uses_.empty() ? 0 : uses_[number];
  }

  // The numbers used, in the order of their first use, each with its uses.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (std::uint32_t number : order_) visit(Label{number, uses_[number]});
  }

 private:
  static constexpr std::size_t kNumbers = 100000;  // 0 to 99999: five digits
  static constexpr std::uint32_t kNoNumber = kNumbers;
  static std::uint32_t number_of(std::string_view digits) {
    std::uint32_t number = 0;
    if (digits.empty() || digits.size() > 5) return kNoNumber;
    for (char c : digits) {
      if (c < '0' || c > '9') return kNoNumber;
      number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
  }
  std::vector<std::uint8_t> uses_;      // by number: a look-up costs no search
  std::vector<std::uint32_t> order_;    // the numbers used in the unit
};

}  // namespace fort2pli
