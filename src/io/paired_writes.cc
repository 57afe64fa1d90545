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
// The key of the statements whose format is in a variable: they wait for any FORMAT with text.
constexpr std::string_view kAnyFormat = "*";
constexpr char kBlanks[] = "                                ";

std::string_view blanks(std::size_t n) { return std::string_view(kBlanks, std::min<std::size_t>(n, 32)); }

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
  const KnownFormat* known = f77_unit.formats.find(format_label);
  if (known && !known->has_text) return write_default();
  WriteShape shape = write_shape(file, label, in_group);
  if (!known) {
    std::uint32_t first_item = unit.prglist_items;
    write_default();
    wait_with_default(shape, format_label);
    f77_unit.waiting.back().item = first_item;
    f77_unit.waiting.back().items = unit.prglist_items - first_item;
    return;
  }
  if (f77_unit.pairing.pair(f77_unit.formats, *known, shape)) return store_paired_lines();
  ERROR(kNotTranslated);
  write_default();
}

// A READ whose FORMAT holds text, or a statement whose format is in a variable when some FORMAT
// of the unit holds text: the text is not read past.
void Translator::READ_FORMAT_F77(std::string_view format_label, bool format_in_variable) {
  if (format_in_variable) {
    if (f77_unit.formats.any_text())
      ERROR(kNotTranslated);
    else
      wait_for_format(WaitingStatement::kFormatVariable, kAnyFormat);
    return;
  }
  if (format_label.empty()) return;
  const KnownFormat* known = f77_unit.formats.find(format_label);
  if (!known)
    wait_for_format(WaitingStatement::kRead, format_label);
  else if (known->has_text)
    ERROR(kNotTranslated);
}

WriteShape Translator::write_shape(const FileName& file, std::string_view label,
                                   bool in_group) const {
  WriteShape w;
  w.file = file;
  w.label = label;
  w.indent = unit.BLOCKS.indent();
  w.sysprint = same(file, "SYSPRINT");
  w.alone = stmt.in_logical_if && !in_group;
  w.texts = stmt.WORK_TEXT;
  w.elements = f77_unit.list_elements.data();
  w.element_count = f77_unit.list_elements.size();
  return w;
}

void Translator::store_paired_lines() {
  for (const FormatPairing::Line& line : f77_unit.pairing.lines()) {
    Text<200> text = line.text;
    store_folded_at(text, blanks(line.indent));
  }
}

// The statement, the current one, waits for the FORMAT numbered `label`.
void Translator::wait_for_format(WaitingStatement::Kind kind, std::string_view label) {
  auto& waiting = f77_unit.waiting;
  WaitingStatement s;
  s.kind = kind;
  s.line = card.listed_line;
  auto here = static_cast<std::uint32_t>(waiting.size());
  waiting.push_back(s);
  FormatTable::Waiting& chain = f77_unit.formats.waiting(label);
  if (chain.last == FormatTable::kNone)
    chain.first = here;
  else
    waiting[chain.last].next = here;
  chain.last = here;
}

// A WRITE whose default lines were just written waits for its FORMAT, keeping what its pairing
// will need. With a source map its items' run stays where it is until then.
void Translator::wait_with_default(const WriteShape& shape, std::string_view format_label) {
  wait_for_format(WaitingStatement::kWrite, format_label);
  WaitingStatement& s = f77_unit.waiting.back();
  std::string& texts = f77_unit.waiting_texts;
  s.sysprint = shape.sysprint;
  s.alone = shape.alone;
  s.texts_at = static_cast<std::uint32_t>(texts.size());
  s.file_length = static_cast<std::uint8_t>(shape.file.size());
  s.label_length = static_cast<std::uint8_t>(shape.label.size());
  s.indent_length = static_cast<std::uint8_t>(shape.indent.size());
  s.list_length = static_cast<std::uint32_t>(shape.texts.size());
  texts.append(shape.file).append(shape.label).append(shape.texts);
  s.elements_at = static_cast<std::uint32_t>(f77_unit.waiting_elements.size());
  s.elements = static_cast<std::uint32_t>(shape.element_count);
  f77_unit.waiting_elements.insert(f77_unit.waiting_elements.end(), shape.elements,
                                   shape.elements + shape.element_count);
  if (observer) {
    map_waiting_items();  // the statement's items so far: their run is the last one
    s.map_run = static_cast<std::uint32_t>(source.prglist.size() - 1);
    ++source.runs_pinned;
  }
}

// The FORMAT just written: the statements that waited for it are paired or reported.
void Translator::format_met(const KnownFormat& format) {
  FormatTable::Waiting& chain = f77_unit.formats.waiting(stmt.LABEL_DIGITS);
  std::uint32_t first = chain.first;
  chain = {};
  for (std::uint32_t i = first; i != FormatTable::kNone; i = f77_unit.waiting[i].next) {
    WaitingStatement& s = f77_unit.waiting[i];
    if (s.kind == WaitingStatement::kWrite)
      pair_late(s, format);
    else if (format.has_text)
      report_earlier(s.line, kNotTranslated);
  }
  if (!format.has_text) return;
  FormatTable::Waiting& variables = f77_unit.formats.waiting(kAnyFormat);
  first = variables.first;
  variables = {};
  for (std::uint32_t i = first; i != FormatTable::kNone; i = f77_unit.waiting[i].next)
    report_earlier(f77_unit.waiting[i].line, kNotTranslated);
}

// A WRITE met before its FORMAT: its paired lines are folded and kept for OUTPUT.
void Translator::pair_late(WaitingStatement& s, const KnownFormat& format) {
  if (format.has_text) {
    std::string_view texts = f77_unit.waiting_texts;
    WriteShape shape;
    shape.file = texts.substr(s.texts_at, s.file_length);
    shape.label = texts.substr(s.texts_at + s.file_length, s.label_length);
    shape.indent = blanks(s.indent_length);
    shape.sysprint = s.sysprint;
    shape.alone = s.alone;
    shape.texts = texts.substr(s.texts_at + s.file_length + s.label_length, s.list_length);
    shape.elements = f77_unit.waiting_elements.data() + s.elements_at;
    shape.element_count = s.elements;
    if (f77_unit.pairing.pair(f77_unit.formats, format, shape)) {
      std::string& items = f77_unit.paired_items;
      s.paired_at = static_cast<std::uint32_t>(items.size());
      auto keep = [&](std::string_view item) {
        items += static_cast<char>(item.size());  // a piece has fewer than 72 characters
        items += item;
        ++s.paired_items;
      };
      for (const FormatPairing::Line& line : f77_unit.pairing.lines()) {
        Text<200> text = line.text;
        fold_line(text, blanks(line.indent), keep);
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
