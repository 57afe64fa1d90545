// The blocks open in a unit's PL/I, innermost last, as a compiler keeps its block records: each
// tells its kind, the statement number that ends it (a numbered loop's) and the indentation it
// restores. The indentation of executable lines, the loops a statement number ends and the
// record of DO statement numbers all come from here.
//
// The FORTRAN IV rules close loops by counting, not by matching: a statement number ends every
// DO of the unit so far that named it, also those it ended before, and each ending takes three
// columns off the indentation whatever that holds. So the record counts every DO a number was
// named by (a loop whose number came earlier is never closed), the indentation stops growing at
// 30 columns but still shrinks by three, and a closing with no block open only shrinks it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/name_table.h"
#include "driver/text.h"

namespace fort2pli {

class BlockStack {
 public:
  enum class Kind : std::uint8_t {
    kNumberedLoop,       // DO n ...: ended by the statement numbered n
    kStatementFunction,  // the nested procedure of a statement function, open for its body
  };
  struct Block {
    Kind kind;
    std::uint8_t indent_before;  // the indentation it restores
    Text<6> terminal;            // a numbered loop's statement number
  };
  static constexpr std::size_t kIndentMax = 30;   // executable lines go no deeper
  static constexpr std::size_t kIndentStep = 3;   // the columns a block indents its body
  static constexpr std::size_t kIndentBase = 4;   // a unit's executable lines outside blocks
  static constexpr std::size_t kRecordedMax = 4096;  // deeper blocks are counted, not recorded

  // The indentation of the next executable line.
  std::string_view indent() const {
    if (indent_ > kIndentMax) __builtin_unreachable();  // told to the compiler, for its bounds
    return std::string_view(kBlanks, indent_);
  }

  // Opens a block inside the innermost one. A numbered loop records its statement number.
  void open(Kind kind, std::string_view terminal = {}) {
    if (kind == Kind::kNumberedLoop) ++do_numbers_[do_numbers_.find_or_append(terminal)].loops;
    if (open_.size() < kRecordedMax)
      open_.push_back({kind, static_cast<std::uint8_t>(indent_), terminal});
    else
      ++unrecorded_;
    indent_ = std::min(indent_ + kIndentStep, kIndentMax);
  }
  // Closes the innermost block, if one is open, by the FORTRAN IV rule: three columns fewer,
  // never fewer than none.
  void close_innermost() {
    if (unrecorded_ > 0)
      --unrecorded_;
    else if (!open_.empty())
      open_.pop_back();
    indent_ = indent_ > kIndentStep ? indent_ - kIndentStep : 0;
  }
  // How many DOs of the unit so far named `label` as their terminal statement: the loops the
  // statement numbered `label` ends.
  int loops_ending_at(std::string_view label) const {
    std::size_t found = do_numbers_.find(label);
    return found == DoNumbers::kNone ? 0 : do_numbers_[found].loops;
  }
  std::size_t depth() const { return open_.size() + unrecorded_; }
  const Block& innermost() const { return open_.back(); }  // when depth() > 0

  // Empties the stack and the record for the next unit, keeping their memory.
  void clear() {
    open_.clear();
    unrecorded_ = 0;
    do_numbers_.clear();
    indent_ = kIndentBase;
  }

 private:
  static constexpr char kBlanks[kIndentMax + 1] = "                              ";
  struct DoCount {
    int loops = 0;
  };
  using DoNumbers = NameTable<DoCount>;

  std::vector<Block> open_;
  std::size_t unrecorded_ = 0;
  std::size_t indent_ = kIndentBase;
  DoNumbers do_numbers_;
};

}  // namespace fort2pli
