/*
 * Writes a unit's cards, diagnostics, marks and early runs as records on tapes, and decodes those
 * card and PL/I records that the inline readers hand over. A record is written whole into one
 * room() and kept by wrote(), so that a reader can later ask need() for all of it. Diagnostics and
 * marks that come behind a line already told go to sorted vectors instead, for InLineOrder to
 * merge. clear() must come between two units, as the counts, the map and the last lines told
 * otherwise carry over.
 */
#include "app/report/unit.h"

#include <limits>

namespace fort2pli::report {

namespace {

// No line is below this, so the first diagnostic or mark of a unit goes to its tape.
constexpr long kNoLineYet = std::numeric_limits<long>::min();

// An empty view may hold a null pointer, which memcpy must not be given even for zero bytes. The
// end is returned, where the next piece goes.
char* put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

void Unit::spill_to(SpillPlace* place) {
  for (Tape* tape : {&cards_, &diagnostics_, &marks_, &pli_, &early_runs_}) tape->spill_to(place);
}

void Unit::clear() {
  name.clear();
  statements = 0;
  interrupted_at = -1;
  for (Tape* tape : {&cards_, &diagnostics_, &marks_, &pli_, &early_runs_}) tape->clear();
  late_diagnostics_.clear();
  late_marks_.clear();
  last_diagnostic_line_ = last_mark_line_ = kNoLineYet;
  cards_told_ = pli_lines_ = 0;
  last_line_ = 0;
  for (MapPart& part : map_) {
    part.runs.clear();
    part.lines = 0;
  }
}

// The bytes of the tapes and records, each counted by `count` (its size, or its capacity).
template <typename Count>
std::uint64_t Unit::bytes_counted(Count count) const {
  // A tape's size includes what went to its file, its capacity only memory. Late messages count by
  // their length either way.
  std::uint64_t bytes = 0;
  for (const Tape* tape : {&cards_, &diagnostics_, &marks_, &pli_, &early_runs_})
    bytes += count(*tape);
  for (const auto& [line, message] : late_diagnostics_) bytes += sizeof line + message.size();
  return bytes + count(late_marks_) * sizeof(Mark) +
         (count(map_[0].runs) + count(map_[1].runs)) * sizeof(SourceRun);
}

std::uint64_t Unit::size_in_bytes() const {
  return bytes_counted([](const auto& held) -> std::uint64_t { return held.size(); });
}

std::size_t Unit::capacity_in_bytes() const {
  return static_cast<std::size_t>(
      bytes_counted([](const auto& held) -> std::uint64_t { return held.capacity(); }));
}

void Unit::add_noted_card(long line, std::string_view text, const CardNote& note,
                          std::string_view original) {
  // A text of 72 bytes with an original of 80 takes 16 + 72 + 12 + 80 = 180 bytes. The note may
  // fall on an unaligned address, hence the memcpy.
  CardHead head{line, static_cast<std::uint32_t>(text.size()), true};
  std::size_t size = sizeof head + text.size() + sizeof note + original.size();
  char* at = cards_.room(size);
  std::memcpy(at, &head, sizeof head);
  at = put(at + sizeof head, text);
  std::memcpy(at, &note, sizeof note);
  put(at + sizeof note, original);
  cards_.wrote(size);
  count_card(line);
}

void Unit::add_changed_card(long line, std::string_view text, std::string_view original) {
  add_noted_card(line, text, {static_cast<std::uint32_t>(original.size()), 0, kHasOriginal},
                 original);
}

void Unit::add_inserted_card(long line, std::uint32_t inserted, bool alone,
                             std::string_view text) {
  add_noted_card(line, text, {0, inserted, alone ? kAlone : 0}, {});
}

long Unit::first_line() const {
  Card first;
  // Reads through a reader of its own, from the start of the tape; 0 also when the first card
  // cannot be read back.
  return CardReader(*this).next(first) ? first.line : 0;
}

void Unit::add_diagnostic(long line, std::string_view message) {
  if (line < last_diagnostic_line_) {
    auto at = std::upper_bound(late_diagnostics_.begin(), late_diagnostics_.end(), line,
                               [](long l, const auto& d) { return l < d.first; });
    late_diagnostics_.emplace(at, line, std::string(message));
    return;
  }
  last_diagnostic_line_ = line;
  DiagnosticHead head{line, message.size()};
  char* at = diagnostics_.room(sizeof head + message.size());
  std::memcpy(at, &head, sizeof head);
  put(at + sizeof head, message);
  diagnostics_.wrote(sizeof head + message.size());
}

void Unit::add_mark(LineRange lines, MarkKind kind) {
  Mark mark{};  // its padding zeroed too: the record may go to a file
  mark.lines = lines;
  mark.kind = kind;
  if (lines.first < last_mark_line_) {
    auto at = std::upper_bound(late_marks_.begin(), late_marks_.end(), lines.first,
                               [](long l, const Mark& m) { return l < m.lines.first; });
    late_marks_.insert(at, mark);
    return;
  }
  last_mark_line_ = lines.first;
  marks_.append(&mark, sizeof mark);
}

void Unit::add_pli_line(std::string_view text, std::initializer_list<LineRange> from) {
  // The line is counted in pli_lines_ here and in the second map part below; each_source needs
  // both to give the line its run.
  add_pli_line(text);
  SourceRun run{1, 0, {}};
  for (const LineRange& range : from) run.from[run.ranges++] = range;  // one or two
  map_[1].runs.push_back(run);
  ++map_[1].lines;
}

void Unit::add_early_runs(Records<SourceRun>& runs) {
  // Copied as raw bytes, the form in which each_source copies them back.
  for (const SourceRun& run : runs) early_runs_.append(&run, sizeof run);
  runs.clear();
}

void Unit::take_map(Records<SourceRun>* declist, std::size_t declist_lines,
                    Records<SourceRun>* prglist, std::size_t prglist_lines) {
  Records<SourceRun>* runs[] = {declist, prglist};
  std::size_t lines[] = {declist_lines, prglist_lines};
  for (int i = 0; i < 2; ++i) {
    // Emptied before the swap, so that the caller gets back records without runs. A part given
    // null keeps its line count but no runs, and each_source reports its lines with no ranges.
    map_[i].runs.clear();
    if (runs[i]) map_[i].runs.swap(*runs[i]);
    map_[i].lines = lines[i];
  }
}

bool Unit::CardReader::next_noted(Card& card, const CardHead& head) {
  CardNote note;
  // The original's size is known only from the note, so the record is asked for twice: up to the
  // note, then whole. The second call may move the buffer, so the views are made from its pointer;
  // they last until the next card is read.
  const char* p = tape_.need(sizeof head + head.size + sizeof note);
  if (!p) return false;
  std::memcpy(&note, p + sizeof head + head.size, sizeof note);
  std::size_t size = sizeof head + head.size + sizeof note + note.original_size;
  if (!(p = tape_.need(size))) return false;
  card.line = static_cast<long>(head.line);
  card.inserted = note.inserted;
  card.alone = note.flags & kAlone;
  card.has_original = note.flags & kHasOriginal;
  card.text = std::string_view(p + sizeof head, head.size);
  card.original =
      std::string_view(p + sizeof head + head.size + sizeof note, note.original_size);
  tape_.skip(size);
  return true;
}

// Only the pointer lies on the tape. The view leads to the caller's text, so it does not depend on
// the reader's buffer.
std::string_view Unit::PliReader::next_view(const PliHead& head) {
  const char* text;
  const char* p = tape_.need(sizeof head + sizeof text);
  if (!p) return {};
  std::memcpy(&text, p + sizeof head, sizeof text);
  tape_.skip(sizeof head + sizeof text);
  return {text, head.size};
}

}  // namespace fort2pli::report
