// The HTML of the pages: text escaped as the page shows it, copied in bulk where it needs no
// escaping, and the head every page begins with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/report/sha256.h"

namespace fort2pli::report {

// How append_escaped writes a substitute for a byte.
enum class Substitutes : std::uint8_t {
  kMarked,  // in an element that says which byte it stands for: for the text of the page
  kPlain,   // the character alone: for attribute values and the page's title
};

// `text` as HTML text or attribute value, appended to `out`. Markup characters become
// references. Valid UTF-8 is copied; a byte that is not part of valid UTF-8 is shown as U+FFFD,
// except 0xAA, the not sign of the PL/I this translator writes, shown as U+00AC (¬). Control
// characters are shown as their Unicode control pictures (NUL as U+2400, tab as U+2409, DEL as
// U+2421), and the C1 controls U+0080-U+009F as U+FFFD. Each substitute takes one column, as
// the byte did on the card. Marked, a run of substitutes is one element that names its bytes,
// and a substitute repeated more than three times in a row is shown once with its count and
// blanks to its columns: any byte costs the page a few bytes at most.
void append_escaped(std::string& out, std::string_view text,
                    Substitutes substitutes = Substitutes::kMarked);

// Copies to `out` (room for all of `text`) the bytes at the front of `text` that append_escaped
// copies as they are (printable ASCII other than & < > "), and returns how many there are: all
// of them, for nearly every card and PL/I line. Bytes of `out` past that count are unspecified.
std::size_t copy_plain(char* out, std::string_view text);

// Copies all of `text` to `out` (room for all of it) and tells whether copy_plain would have
// copied all of it.
bool copy_all_plain(char* out, std::string_view text);

// The page's head up to its body: the title, a policy that forbids every request and allows no
// script but `script` (the page's one, by its hash), and the style sheet `style`.
void append_head(std::string& out, std::string_view title, std::string_view style,
                 const ScriptSource& script);

}  // namespace fort2pli::report
