// The checks the fuzz target makes of a report page and of a batch index, written apart from
// the page writer: what a deck's bytes may become on a page, by the rules the README gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fort2pli::fuzzing {

// Whether every tag of `html` (its style sheet and script aside) is one the pages write, with
// attributes they write, every reference one they write, and no markup character stands bare
// in a text or an attribute: no byte of a deck became markup. Empty when so, else what is wrong.
std::string foreign_markup(std::string_view html);

// Whether the card rows of `page` hold, in order, exactly `cards` as the page shows a card
// (columns 73-80 apart), and its PL/I rows exactly `pli`. Empty when so, else the first row
// that does not.
std::string rows_differ(std::string_view page, const std::vector<std::string>& cards,
                        const std::vector<std::string>& pli);

// Whether the page's policy allows exactly the script it holds, by its hash.
bool policy_names_its_script(std::string_view html);

}  // namespace fort2pli::fuzzing
