// FORTRAN 77 WRITEs that print FORMAT text. On SYSPRINT every WRITE begins a line (SKIP, or
// the line its carriage control chooses). A WRITE whose FORMAT holds text is written with a
// format list of its own, paired with its list (src/io/format_text.cc). The deck is read once:
// a WRITE before its FORMAT writes its default lines, which OUTPUT replaces by its paired lines
// once the FORMAT has come; a statement whose pairing cannot be known keeps the default and is
// reported. The report of a WRITE, READ or format in a variable found only at the FORMAT goes
// to the listing there, naming the statement's line; the messages and the report page give it
// that line.
#include "driver/fold.h"
#include "driver/translator.h"

namespace fort2pli {

namespace {

constexpr std::string_view kNotTranslated = "FORMAT TEXT NOT TRANSLATED FOR THIS STATEMENT";
// The number the statements with a format in a variable wait for: any FORMAT with text.
constexpr std::string_view kAnyFormat = "*";
constexpr char kBlanks[] = "                                ";

std::string_view blanks(std::size_t n) {
  return std::string_view(kBlanks, std::min<std::size_t>(n, sizeof kBlanks - 1));
}

// The place of the apostrophe that closes the string opening at `at`, or npos.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i + 1 < text.size() && text[i + 1] == '\'')
      ++i;
    else
      return i;
  }
  return std::string_view::npos;
}

// Hands `each` the pieces of `text` between the commas outside its parentheses and strings:
// false when those do not balance.
template <typename Each>
bool each_item(std::string_view text, Each each) {
  std::size_t depth = 0, begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      i = string_end(text, i);
      if (i == std::string_view::npos) return false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth-- == 0) return false;
    } else if (c == ',' && depth == 0) {
      if (!each(text.substr(begin, i - begin), begin)) return false;
      begin = i + 1;
    }
  }
  return depth == 0 && each(text.substr(begin), begin);
}

// The place of the last `word` in `text` outside its parentheses and strings, or npos.
std::size_t last_outside(std::string_view text, std::string_view word) {
  std::size_t found = std::string_view::npos, depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      i = string_end(text, i);
      if (i == std::string_view::npos) return found;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0 && text.compare(i, word.size(), word) == 0) {
      found = i;
    }
  }
  return found;
}

bool is_name(std::string_view text) {
  if (text.empty() || !is_upper(text[0])) return false;
  for (char c : text)
    if (!is_upper(c) && !is_digit(c) && c != '_') return false;
  return true;
}

}  // namespace

void Translator::WRITE_F77(const FileName& file, std::string_view label, std::string_view mode,
                           std::string_view format, std::string_view format_label, bool in_group,
                           bool format_in_variable) {
  bool sysprint = same(file, "SYSPRINT");
  auto write_default = [&] {
    if (stmt.WORK_TEXT.empty())  // no list: one record written (PL/I needs a list)
      DISK(label, "PUT FILE (", file, ") SKIP;");
    else
      DISK(label, "PUT FILE (", file, sysprint ? ") SKIP " : ")", mode, stmt.WORK_TEXT, format,
           ";");
  };
  if (format_label.empty()) {
    write_default();
    if (format_in_variable) READ_FORMAT_F77({}, true);
    return;
  }
  FormatTable::Waiting* chain = nullptr;
  const KnownFormat* known = known_format(format_label, chain);
  if (known && !known->has_text) return write_default();
  WriteShape shape;
  shape.file = file;
  shape.label = label;
  shape.indent = unit.BLOCKS.indent();
  shape.sysprint = sysprint;
  shape.alone = stmt.in_logical_if && !in_group;
  if (!known) {
    std::uint32_t first_item = prglist_items();
    write_default();
    shape.texts = stmt.WORK_TEXT;
    return wait_with_default(shape, format_label, chain, first_item);
  }
  if (pair_write(shape, stmt.WORK_TEXT, *known)) return store_paired_lines();
  ERROR(kNotTranslated);
  write_default();
}

// A READ whose FORMAT holds text, or a statement whose format is in a variable when some FORMAT
// of the unit holds text: the text is not read past.
void Translator::READ_FORMAT_F77(std::string_view format_label, bool format_in_variable) {
  FormatTable::Waiting* chain = nullptr;
  if (format_in_variable) {
    if (f77_unit.formats.any_text())
      ERROR(kNotTranslated);
    else
      wait_for_format(WaitingStatement::kFormatVariable, kAnyFormat,
                      f77_unit.formats.indexed() ? &f77_unit.formats.waiting(kAnyFormat) : nullptr);
    return;
  }
  if (format_label.empty()) return;
  const KnownFormat* known = known_format(format_label, chain);
  if (!known)
    wait_for_format(WaitingStatement::kRead, format_label, chain);
  else if (known->has_text)
    ERROR(kNotTranslated);
}

const KnownFormat* Translator::known_format(std::string_view label,
                                            FormatTable::Waiting*& chain) {
  chain = nullptr;
  return f77_unit.formats.indexed() ? f77_unit.formats.find(label, chain) : nullptr;
}

// The WRITE `shape` with the list `list` and the FORMAT `format`: the pairing's lines, or false.
bool Translator::pair_write(WriteShape& shape, std::string_view list, const KnownFormat& format) {
  std::vector<ListElement>& items = f77_unit.list_items;
  if (!split_list(list, items)) return false;
  shape.texts = list;
  shape.elements = items.data();
  shape.element_count = items.size();
  return f77_unit.pairing.pair(f77_unit.formats, format, shape);
}

// The items of a data list as LIST writes it, "(a,b(i),(c(j) DO j=1 TO 3 BY 1))": false when
// it does not read as one (a list cut at the length of its text).
bool Translator::split_list(std::string_view list, std::vector<ListElement>& items) const {
  items.clear();
  if (list.empty()) return true;
  if (list.size() >= Text<500>::capacity || list.size() < 2 || list.front() != '(' ||
      list.back() != ')')
    return false;
  return each_item(list.substr(1, list.size() - 2), [&](std::string_view item, std::size_t at) {
    items.push_back({static_cast<std::uint32_t>(at + 1), static_cast<std::uint32_t>(item.size()),
                     list_item_values(item)});
    return true;
  });
}

// A reference with subscripts or arguments, a constant or an expression is one value; a name, an array's
// elements (a dummy array's are not known: the caller's array may have others); an implied DO,
// its members' values a pass times its passes, when its parameters are integer
// constants; anything else is not known.
long Translator::list_item_values(std::string_view item) const {
  if (item.empty()) return -1;
  if (item.front() == '(' && item.back() == ')') {
    std::string_view inner = item.substr(1, item.size() - 2);
    std::size_t at = last_outside(inner, " DO ");
    if (at == std::string_view::npos) return 1;  // an expression in parentheses: (K**2)
    std::string_view loop = inner.substr(at + 4);
    std::size_t equals = loop.find('='), to = last_outside(loop, " TO "),
                by = last_outside(loop, " BY ");
    if (equals == std::string_view::npos || to == std::string_view::npos ||
        by == std::string_view::npos || !(equals < to && to < by))
      return -1;
    long trips = implied_do_trips(loop.substr(equals + 1, to - equals - 1),
                                  loop.substr(to + 4, by - to - 4), loop.substr(by + 4));
    long values = 0;
    bool known = trips >= 0 && each_item(inner.substr(0, at), [&](std::string_view member,
                                                                   std::size_t) {
      long n = list_item_values(member);
      values += n;
      return n >= 0 && values < (1L << 40);
    });
    constexpr long kMost = 1L << 40;  // more values than any run transmits
    if (!known || (values > 0 && trips > kMost / values)) return -1;
    return values * trips;
  }
  if (!is_name(item)) return 1;
  Symbol symbol;
  if (!unit.SYMBOLS.find(item, symbol) || symbol.dims.empty()) return 1;
  return is_dummy(item) ? -1 : array_elements(symbol.dims);
}

void Translator::store_paired_lines() {
  for (const FormatPairing::Line& line : f77_unit.pairing.lines()) {
    Text<200> text = line.text;
    store_folded_at(text, blanks(line.indent));
  }
}

// The statement, the current one, waits for the FORMAT numbered `label`: in `chain`, or, before
// the numbers are indexed, in order until they are.
Translator::WaitingStatement& Translator::wait_for_format(WaitingStatement::Kind kind,
                                                          std::string_view label,
                                                          FormatTable::Waiting* chain) {
  auto& waiting = f77_unit.waiting;
  auto here = static_cast<std::uint32_t>(waiting.size());
  WaitingStatement& s = waiting.emplace_back();
  s.kind = kind;
  s.line = card.listed_line;
  s.texts_at = static_cast<std::uint32_t>(f77_unit.waiting_texts.size());
  s.format_length = static_cast<std::uint8_t>(std::min<std::size_t>(label.size(), 255));
  f77_unit.waiting_texts.append(label.substr(0, s.format_length));
  if (chain) {
    if (chain->last == FormatTable::kNone)
      chain->first = here;
    else
      waiting[chain->last].next = here;
    chain->last = here;
  }
  return s;
}

// The first FORMAT with text: the statements that wait are chained by their numbers, and the
// numbers of the FORMATs to come are kept. A statement whose FORMAT came already, without text,
// waits no more.
void Translator::chain_waiting_statements() {
  f77_unit.formats.start_indexing();
  std::string_view texts = f77_unit.waiting_texts;
  auto& waiting = f77_unit.waiting;
  for (std::uint32_t i = 0; i < waiting.size(); ++i) {
    FormatTable::Waiting* found = nullptr;
    std::string_view label = texts.substr(waiting[i].texts_at, waiting[i].format_length);
    if (f77_unit.formats.find(label, found)) continue;
    FormatTable::Waiting& chain = *found;
    if (chain.last == FormatTable::kNone)
      chain.first = i;
    else
      waiting[chain.last].next = i;
    chain.last = i;
  }
}

// A WRITE whose default lines were just written waits for its FORMAT, keeping what its pairing
// will need. With a source map its items' run stays where it is until then.
void Translator::wait_with_default(const WriteShape& shape, std::string_view format_label,
                                   FormatTable::Waiting* chain, std::uint32_t first_item) {
  WaitingStatement& s = wait_for_format(WaitingStatement::kWrite, format_label, chain);
  s.item = first_item;
  s.items = prglist_items() - first_item;
  s.sysprint = shape.sysprint;
  s.alone = shape.alone;
  s.file_length = static_cast<std::uint8_t>(shape.file.size());
  s.label_length = static_cast<std::uint8_t>(shape.label.size());
  s.indent_length = static_cast<std::uint8_t>(shape.indent.size());
  s.list_length = static_cast<std::uint32_t>(shape.texts.size());
  f77_unit.waiting_texts.append(shape.file).append(shape.label).append(shape.texts);
  if (observer) {
    map_waiting_items();  // the statement's items so far: their run is the last one
    s.map_run = static_cast<std::uint32_t>(source.prglist.size() - 1);
    ++source.runs_pinned;
  }
}

// A labelled FORMAT: with text, its own list leaves the text out, and the statements that
// waited for it are paired or reported.
void Translator::FORMAT_F77() {
  FormatTable& formats = f77_unit.formats;
  if (formats.holds_text() && !formats.indexed()) chain_waiting_statements();
  FormatTable::Waiting waited;
  KnownFormat format = formats.end(stmt.LABEL_DIGITS, waited);
  if (format.has_text) format_without_text(formats, format, stmt.WORK_TEXT);
  DISK(stmt.LABEL_PREFIX, stmt.WORK_TEXT, ";");
  format_met(format, waited);
}

void Translator::format_met(const KnownFormat& format, const FormatTable::Waiting& waited) {
  for (std::uint32_t i = waited.first; i != FormatTable::kNone; i = f77_unit.waiting[i].next) {
    WaitingStatement& s = f77_unit.waiting[i];
    if (s.kind == WaitingStatement::kWrite)
      pair_late(s, format);
    else if (format.has_text)
      report_earlier(s.line, kNotTranslated);
  }
  if (!format.has_text) return;
  FormatTable::Waiting& variables = f77_unit.formats.waiting(kAnyFormat);
  std::uint32_t first = variables.first;
  variables = {};
  for (std::uint32_t i = first; i != FormatTable::kNone; i = f77_unit.waiting[i].next)
    report_earlier(f77_unit.waiting[i].line, kNotTranslated);
}

// A WRITE met before its FORMAT: its paired lines are folded and kept for OUTPUT.
void Translator::pair_late(WaitingStatement& s, const KnownFormat& format) {
  if (format.has_text) {
    std::string_view texts = std::string_view(f77_unit.waiting_texts).substr(s.texts_at);
    WriteShape shape;
    texts.remove_prefix(s.format_length);
    shape.file = texts.substr(0, s.file_length);
    shape.label = texts.substr(s.file_length, s.label_length);
    shape.indent = blanks(s.indent_length);
    shape.sysprint = s.sysprint;
    shape.alone = s.alone;
    if (pair_write(shape, texts.substr(s.file_length + s.label_length, s.list_length), format)) {
      std::string& items = f77_unit.paired_items;
      s.paired_at = static_cast<std::uint32_t>(items.size());
      auto keep = [&](std::string_view item) {
        items += static_cast<char>(item.size());  // a piece has fewer than 72 characters
        items += item;
        ++s.paired_items;
      };
      for (const FormatPairing::Line& line : f77_unit.pairing.lines()) {
        Text<200> text = line.text;
        fold_pieces(text, blanks(line.indent), keep);
      }
      s.paired = true;
      f77_unit.paired_late = true;
    } else {
      report_earlier(s.line, kNotTranslated);
    }
  }
  if (!observer) return;
  if (s.paired) source.prglist[s.map_run].lines += s.paired_items - s.items;
  --source.runs_pinned;
}

// PRGLIST's items as OUTPUT's copy takes them, the default lines of each WRITE paired after
// them replaced by its paired lines. Apart from OUTPUT's own copy, which each item of every
// other unit goes through in line.
bool Translator::copy_text_with_paired_writes(std::size_t limit, bool lasting) {
  auto copy = [&](std::string_view text) {
    if (text.size() > PrintFile::kWidth && text.find('\'') != std::string_view::npos) {
      print_in_pieces(text);
    } else {
      SYSPRINT.new_line(text);
      PUNLIST.new_line(text);
    }
    if (observer) {
      ++source.lines_told[1];
      observer->pli_line(text, lasting);
    }
  };
  const std::vector<WaitingStatement>& waiting = f77_unit.waiting;
  std::size_t next = 0;
  auto next_paired = [&] {
    while (next < waiting.size() && !waiting[next].paired) ++next;
  };
  next_paired();
  std::uint32_t item = 0;
  return PRGLIST.read_items(limit, [&](std::string_view text) {
    if (next == waiting.size() || item < waiting[next].item) {
      ++item;
      return copy(text);
    }
    const WaitingStatement& s = waiting[next];
    if (item == s.item) {
      std::string_view lines = std::string_view(f77_unit.paired_items).substr(s.paired_at);
      for (std::uint32_t i = 0; i < s.paired_items; ++i) {
        std::size_t n = static_cast<unsigned char>(lines[0]);
        copy(lines.substr(1, n));
        lines.remove_prefix(n + 1);
      }
    }
    if (++item == s.item + s.items) {
      ++next;
      next_paired();
    }
  });
}

// A diagnostic of the statement on input line `line`, found at the current one: the listing,
// which has listed that statement already, gives it here with the line it names.
void Translator::report_earlier(long line, std::string_view message) {
  InputPlace place = SYSIN.place_of(line);
  Text<120> where = join<120>(" (LINE ", std::to_string(place.line));
  if (place.file != SYSIN.name()) where.append(" OF ", place.file);
  where += ")";
  SYSPRINT.new_line(join<120>("**********", message, where, "**********"));
  ++stats_.diagnostics;
  warn(line, message);
  if (observer) {
    observer->diagnostic(line, message);
    ++source.diagnostics_before;  // none of the current statement's
  }
}

}  // namespace fort2pli
