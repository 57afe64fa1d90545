#include "checks.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "driver/pli_lines.h"

namespace fort2pli::testing {
namespace {

constexpr std::string_view kHead = " /* FORTRAN PROGRAM TRANSLATED TO PL/1 */";
constexpr std::string_view kUnitEnd = " END;";

// Whether a file is a whole number of lines: empty, or ending with a line end.
bool ends_with_line_end(std::string_view text) { return text.empty() || text.back() == '\n'; }

// A line without the form feeds of page breaks in front of it.
std::string_view unpaged(std::string_view line) {
  while (!line.empty() && line[0] == '\f') line.remove_prefix(1);
  return line;
}

// The width of a printed line. A form feed at the start of a line is a control character that
// begins a page, not a column: only the characters after it count.
std::size_t width(std::string_view line) {
  return line.size() - (!line.empty() && line[0] == '\f' ? 1 : 0);
}

// The first line of `file` wider than 120 columns, or nothing.
std::string check_widths(std::string_view file, const std::vector<std::string_view>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (width(lines[i]) > 120)
      return std::string(file) + " line " + std::to_string(i + 1) + " has " +
             std::to_string(width(lines[i])) + " characters";
  return "";
}

// Reads a work file as its stored form is defined: lines of exactly 120 characters (the last one
// 1 to 120) each ending with a line end, holding apostrophe-quoted items with doubled
// apostrophes inside, separated by one blank. An independent reader, not the translator's.
std::string read_work_file(std::string_view file, std::string_view stored,
                           std::vector<std::string>& items) {
  items.clear();
  std::string stream;
  if (!ends_with_line_end(stored)) return std::string(file) + " does not end with a line end";
  std::vector<std::string_view> lines = lines_of(stored);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    if (lines[i].empty() || lines[i].size() > 120 || (!last && lines[i].size() != 120))
      return std::string(file) + " line " + std::to_string(i + 1) + " has " +
             std::to_string(lines[i].size()) + " characters";
    stream += lines[i];
  }
  std::size_t at = 0;
  while (at < stream.size()) {
    if (!items.empty()) {
      if (stream[at] != ' ') return std::string(file) + ": no blank between items";
      ++at;
    }
    if (at >= stream.size() || stream[at] != '\'')
      return std::string(file) + ": an item does not begin with an apostrophe";
    std::string item;
    for (++at;; ++at) {
      if (at >= stream.size()) return std::string(file) + ": an item is not closed";
      if (stream[at] != '\'') {
        item += stream[at];
      } else if (at + 1 < stream.size() && stream[at + 1] == '\'') {
        item += '\'';
        ++at;
      } else {
        ++at;
        break;
      }
    }
    items.push_back(std::move(item));
  }
  return "";
}

// The lines an item makes in a print file: cut to the 500 characters of the copying buffer,
// then continued every 120 characters.
void printed_lines(std::string_view item, std::vector<std::string>& out) {
  item = item.substr(0, 500);
  do {
    out.emplace_back(item.substr(0, 120));
    item.remove_prefix(std::min<std::size_t>(item.size(), 120));
  } while (!item.empty());
}

struct Unit {
  std::size_t first, last;  // lines of the comment line and of the closing " END;"
};

// Splits PUNLIST (page breaks removed) into units: each begins with the unit comment and ends
// with " END;" followed by the next unit's comment or by the end of the file.
std::string split_units(const std::vector<std::string_view>& lines, std::vector<Unit>& units) {
  units.clear();
  if (lines.empty() || !unpaged(lines[0]).empty())
    return "PUNLIST does not begin with an empty line";
  for (std::size_t i = 1; i < lines.size();) {
    if (unpaged(lines[i]) != kHead)
      return "PUNLIST line " + std::to_string(i + 1) + " does not begin a unit";
    std::size_t j = i + 1;
    while (j < lines.size() && !(unpaged(lines[j]) == kUnitEnd &&
                                 (j + 1 == lines.size() || unpaged(lines[j + 1]) == kHead)))
      ++j;
    if (j == lines.size()) return "the last unit in PUNLIST has no closing END;";
    units.push_back({i, j});
    i = j + 1;
  }
  return "";
}

// The PL/I lines of every unit as the listing shows them: after each heading "PL/1 VERSION OF
// FORTRAN PROGRAM" and its three empty lines, up to the next unit's heading.
std::vector<std::string_view> listed_pli(const std::vector<std::string_view>& lines,
                                         std::size_t& blocks) {
  std::vector<std::string_view> pli;
  blocks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "\fPL/1 VERSION OF FORTRAN PROGRAM") continue;
    ++blocks;
    for (i += 4; i < lines.size() && lines[i] != "\fFORTRAN SOURCE PROGRAM"; ++i)
      pli.push_back(unpaged(lines[i]));
    --i;
  }
  return pli;
}

}  // namespace

std::string broken_promise(const Result& r, const Expect& expect) {
  if (r.stats.lost_items) return "a work file could not be read back";
  constexpr std::string_view kEnd = "END OF INPUT\n";
  if (r.listing.size() < kEnd.size() ||
      std::string_view(r.listing).substr(r.listing.size() - kEnd.size()) != kEnd)
    return "the listing does not end with END OF INPUT";

  if (!ends_with_line_end(r.listing)) return "the listing does not end with a line end";
  std::vector<std::string_view> listing = lines_of(r.listing);
  if (std::string w = check_widths("listing", listing); !w.empty()) return w;

  std::vector<std::string_view> punlist;
  std::vector<Unit> units;
  if (r.punlist) {
    if (!ends_with_line_end(*r.punlist)) return "PUNLIST does not end with a line end";
    punlist = lines_of(*r.punlist);
    if (std::string w = check_widths("PUNLIST", punlist); !w.empty()) return w;
    if (std::string w = split_units(punlist, units); !w.empty()) return w;
  }
  if (static_cast<long>(units.size()) != r.stats.units)
    return "PUNLIST holds " + std::to_string(units.size()) + " units, the run reports " +
           std::to_string(r.stats.units);
  if (expect.units >= 0 && r.stats.units != expect.units)
    return std::to_string(r.stats.units) + " units translated, " + std::to_string(expect.units) +
           " expected";

  std::size_t blocks = 0;
  std::vector<std::string_view> pli = listed_pli(listing, blocks);
  if (static_cast<long>(blocks) != r.stats.units)
    return "the listing shows another number of units";
  std::vector<std::string_view> punched;
  for (std::size_t i = 1; i < punlist.size(); ++i) punched.push_back(unpaged(punlist[i]));
  if (pli != punched) return "the listing's PL/I differs from PUNLIST";

  std::vector<std::string> declist, prglist;
  if (!r.declist) return "DECLIST was not written";
  if (std::string w = read_work_file("DECLIST", *r.declist, declist); !w.empty()) return w;
  if (declist.empty() || declist[0] != kHead) return "DECLIST does not begin with the unit comment";
  if (r.prglist)
    if (std::string w = read_work_file("PRGLIST", *r.prglist, prglist); !w.empty()) return w;

  if (expect.ends_after_unit) {
    // The unit begun after the last separator card wrote only its comment; PRGLIST still holds
    // the executable text of the last unit in PUNLIST, which must read back as its last lines.
    if (declist.size() != 1) return "DECLIST holds more than the comment of an unbegun unit";
    if (prglist.empty() || prglist.back() != kUnitEnd) return "PRGLIST does not end with END;";
    if (units.empty()) return "no unit in PUNLIST";
    std::vector<std::string> expected;
    for (const std::string& item : prglist) printed_lines(item, expected);
    const Unit& last = units.back();
    std::size_t lines = last.last - last.first + 1;
    if (expected.size() > lines) return "PRGLIST holds more lines than the last unit";
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (unpaged(punlist[last.last + 1 - expected.size() + i]) != expected[i])
        return "PRGLIST item line " + std::to_string(i + 1) + " differs from PUNLIST";
  }
  return "";
}

std::string broken_strings(const std::vector<std::string_view>& lines, std::size_t indent) {
  bool in_comment = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (in_comment) {
        if (line.substr(i, 2) == "*/") in_comment = false, ++i;
      } else if (line.substr(i, 2) == "/*") {
        in_comment = true, ++i;
      } else if (line[i] == '\'') {
        for (++i; i < line.size() && (line[i] != '\'' || line.substr(i, 2) == "''");)
          i += line[i] == '\'' ? 2 : 1;
        if (i >= line.size()) return "line " + std::to_string(n + 1) + " ends inside a string";
      }
    }
    if (in_comment || !line.ends_with("'") || n + 1 == lines.size()) continue;
    std::size_t skip = indent == std::string_view::npos ? lines[n + 1].find_first_not_of(' ') : indent;
    std::string_view next = lines[n + 1].substr(std::min(lines[n + 1].size(), skip));
    if (next.starts_with("B") && (next.size() == 1 || !std::isalnum(static_cast<unsigned char>(next[1]))))
      return "line " + std::to_string(n + 2) + " begins with the B of a bit string";
  }
  return "";
}

namespace {

// Whether the string that `rest`, its characters from some place on, belongs to ends as a bit
// string, with 'B.
bool ends_as_bit_string(std::string_view rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '\'') continue;
    if (rest.substr(i, 2) == "''") {
      ++i;
      continue;
    }
    return rest.substr(i + 1, 1) == "B" &&
           (i + 2 == rest.size() || !std::isalnum(static_cast<unsigned char>(rest[i + 2])));
  }
  return false;
}

}  // namespace

std::string broken_fold(std::string_view text, std::string_view indent) {
  std::vector<std::string> lines;
  fold_statement_line(text, indent, [&](std::string_view line) { lines.emplace_back(line); });
  std::string whole;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > kStatementLineMost)
      return "line " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) + " characters";
    if (i > 0 && lines[i].compare(0, indent.size(), indent) != 0)
      return "line " + std::to_string(i + 1) + " is not indented";
    whole += i == 0 ? lines[i] : lines[i].substr(indent.size());
  }
  // A join the text has not at that place is one the writer made, inside a string: the
  // pieces of a bit string are bit strings.
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (std::string_view join : {"' || '", "'B || '"})
      if (whole.compare(at, join.size(), join) == 0 && text.compare(at, join.size(), join) != 0) {
        if ((join[1] == 'B') != ends_as_bit_string(text.substr(at)))
          return "a piece ends as another kind of string at the text's character " + std::to_string(at + 1);
        whole.erase(at, join.size());
      }
    if (at >= whole.size() || text[at] != whole[at])
      return "the lines lose the text at its character " + std::to_string(at + 1);
  }
  if (whole.size() != text.size()) return "the lines add to the text";
  if (!broken_strings({text}).empty()) return "";
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return broken_strings(views, indent.size());
}

}  // namespace fort2pli::testing
