#include "app/report/unit.h"

namespace fort2pli::report {

void Unit::clear() {
  name.clear();
  statements = 0;
  pool_.clear();
  cards_.clear();
  originals_.clear();
  diagnostics_.clear();
  marks_.clear();
  pli_.clear();
  for (MapPart& part : map_) {
    part.runs.clear();
    part.lines = 0;
  }
}

// The bytes of the texts and records, each counted by `count` (its size, or its capacity).
template <typename Count>
std::size_t Unit::bytes_counted(Count count) const {
  return count(pool_) + count(cards_) * sizeof(Card) + count(originals_) * sizeof(Original) +
         count(diagnostics_) * sizeof(Diagnostic) + count(marks_) * sizeof(Mark) +
         count(pli_) * sizeof(PliLine) +
         (count(map_[0].runs) + count(map_[1].runs)) * sizeof(SourceRun);
}

std::size_t Unit::size_in_bytes() const {
  return bytes_counted([](const auto& held) { return held.size(); });
}

std::size_t Unit::capacity_in_bytes() const {
  return bytes_counted([](const auto& held) { return held.capacity(); });
}

void Unit::Pool::grow(std::size_t more) {
  std::size_t capacity = std::max<std::size_t>({4096, 2 * capacity_, size_ + more});
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
  bytes_ = std::move(bigger);
  capacity_ = capacity;
}

void Unit::add_card_making_room(long line, std::string_view text) {
  if (cards_.full()) cards_.grow();
  std::uint32_t at = keep(text);
  cards_.append_unchecked({line, at, static_cast<std::uint32_t>(text.size())});
}

void Unit::add_pli_line_making_room(std::string_view text) {
  if (pli_.full()) pli_.grow();
  std::uint32_t at = keep(text);
  pli_.append_unchecked({nullptr, at, static_cast<std::uint32_t>(text.size())});
}

void Unit::add_pli_line_view_making_room(std::string_view text) {
  pli_.grow();
  add_pli_line_view(text);
}

void Unit::add_changed_card(long line, std::string_view text, std::string_view original) {
  originals_.push_back({static_cast<std::uint32_t>(cards_.size()), keep(original),
                        static_cast<std::uint32_t>(original.size())});
  add_card(line, text);
}

void Unit::add_diagnostic(long line, std::string_view message) {
  diagnostics_.push_back({line, keep(message), static_cast<std::uint32_t>(message.size())});
}

void Unit::add_mark(LineRange lines, MarkKind kind) { marks_.push_back({lines, kind}); }

void Unit::add_pli_line(std::string_view text, std::initializer_list<LineRange> from) {
  add_pli_line(text);
  SourceRun run{1, 0, {}};
  for (const LineRange& range : from) run.from[run.ranges++] = range;  // one or two
  map_[1].runs.push_back(run);
  ++map_[1].lines;
}

void Unit::take_map(Records<SourceRun>* declist, std::size_t declist_lines,
                    Records<SourceRun>* prglist, std::size_t prglist_lines) {
  Records<SourceRun>* runs[] = {declist, prglist};
  std::size_t lines[] = {declist_lines, prglist_lines};
  for (int i = 0; i < 2; ++i) {
    map_[i].runs.clear();
    if (runs[i]) map_[i].runs.swap(*runs[i]);
    map_[i].lines = lines[i];
  }
}

}  // namespace fort2pli::report
