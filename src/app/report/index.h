// The index page of a batch: a row for every deck, linking to its page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/report/unit.h"
#include "driver/files.h"

namespace fort2pli::report {

// One row of the batch index: a deck with its page's totals, or the fault that stopped it. A
// deck whose translation was interrupted has its page, which the totals tell of.
struct IndexRow {
  std::string name;  // the deck's folder name: its page is NAME/report.html
  DeckTotals totals;
  std::string fault;  // empty: translated
};

// Writes the index page of a batch: one row a deck, sortable by any column, and a totals row.
void write_index(Output& out, std::string_view title, const std::vector<IndexRow>& rows);

}  // namespace fort2pli::report
