// The statement writer's folding of a line into the pieces PRGLIST holds.
#pragma once

#include <cstddef>
#include <string_view>

#include "driver/text.h"

namespace fort2pli {

// Hands `write` the pieces of `w`, each under 72 columns, and returns their number: a piece ends
// before the last blank or comma at or before column 72, but not inside the indentation, or
// after column 71 when there is none; the next piece begins with the indentation and that blank
// or comma.
template <typename Write>
[[gnu::always_inline]] inline std::size_t fold_line(Text<200>& w, std::string_view indent,
                                                    Write& write) {
  for (std::size_t pieces = 1;; ++pieces) {
    if (w.size() < 72) {
      write(w.view());
      return pieces;
    }
    std::size_t p = 72;
    for (std::size_t q = 72; q >= indent.size() + 2; --q) {
      char c = w[q - 1];
      if (c == ' ' || c == ',') {
        p = q;
        break;
      }
    }
    write(w.view().substr(0, p - 1));
    w = join<200>(indent, w.view().substr(p - 1));  // join builds a new text: no overlap
  }
}

}  // namespace fort2pli
