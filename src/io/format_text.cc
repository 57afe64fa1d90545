// FORTRAN 77 FORMAT text: the table of a unit's FORMATs, the pairing of a WRITE's list with its
// FORMAT's items, and the FORMAT statement's own list with the text left out.
#include "io/format_text.h"

#include <algorithm>
#include <string>

namespace fort2pli {

namespace {

// Bounds on what one WRITE's pairing may do: the pass over a format with large repeat counts
// and no list item to stop it ends here instead of running on.
constexpr std::size_t kStepsMost = 20000;
constexpr std::size_t kPiecesMost = 2000;
constexpr std::size_t kTextMost = 8000;
// A text is printed in pieces of at most this many characters, so that a statement of 200
// characters always holds one.
constexpr std::uint32_t kTextPieceMost = 60;
constexpr std::size_t kLineMost = Text<200>::capacity;
constexpr std::size_t kValuesMost = std::size_t{1} << 40;  // more than any run transmits

constexpr char kBlanks[] = "                                  ";

// The value of a run of digits, saturated.
std::uint32_t count_of(std::string_view digits) {
  std::uint64_t n = 0;
  for (char c : digits) {
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 1000000) return 1000000;
  }
  return static_cast<std::uint32_t>(n);
}

// The printed characters of a string's inside, '' counting as one.
std::uint32_t printed_width(std::string_view inner) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < inner.size(); ++i, ++n)
    if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
  return n;
}

// The bytes of the first `chars` printed characters of a string's inside.
std::size_t bytes_of_characters(std::string_view inner, std::uint32_t chars) {
  std::size_t i = 0;
  for (; i < inner.size() && chars > 0; ++i, --chars)
    if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
  return i;
}

// An integer constant as the expression translation writes one: a sign, digits, blanks around.
bool integer_constant(std::string_view text, long long& value) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
    blanks();
  }
  std::size_t digits = 0;
  long long n = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
    if (n > 100000000000LL) return false;
    n = n * 10 + (text[i] - '0');
  }
  blanks();
  if (digits == 0 || i != text.size()) return false;
  value = negative ? -n : n;
  return true;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

}  // namespace

// ---- The table ----

void FormatTable::clear(bool index_every_format) {
  indexed_ = index_every_format;
  unindexed_.clear();
  labels_.clear();
  formats_.clear();
  items_.clear();
  opens_.clear();
  texts_.clear();
  any_text_ = false;
}

void FormatTable::begin(bool may_hold_text) {
  recording_ = may_hold_text;
  first_ = static_cast<std::uint32_t>(items_.size());
  texts_first_ = static_cast<std::uint32_t>(texts_.size());
  opens_.clear();
  repeat_pending_ = false;
  has_text_ = false;
  pairable_ = true;
  closed_ = false;
}

void FormatTable::repeat(std::string_view digits) {
  if (!recording_) return;
  pending_repeat_ = count_of(digits);
  repeat_pending_ = true;
}

void FormatTable::push(FormatItem::Kind kind, std::uint32_t at, std::uint32_t length,
                       std::uint32_t width) {
  if (closed_) pairable_ = false;  // an item after the list's closing parenthesis
  FormatItem item;
  item.kind = kind;
  item.repeat = repeat_pending_ && kind != FormatItem::kClose ? pending_repeat_ : 1;
  repeat_pending_ = false;
  item.at = at;
  item.length = length;
  item.width = width;
  auto here = static_cast<std::uint32_t>(items_.size());
  if (kind == FormatItem::kOpen) {
    opens_.push_back(here);
  } else if (kind == FormatItem::kClose) {
    if (opens_.empty()) {  // a ")" that closes nothing: not an item of the list
      pairable_ = false;
      return;
    }
    items_[opens_.back()].width = here;
    opens_.pop_back();
    closed_ = opens_.empty();
  }
  items_.push_back(item);
}

void FormatTable::item(FormatItem::Kind kind, std::string_view pli, std::uint32_t width) {
  if (!recording_) return;
  auto at = static_cast<std::uint32_t>(texts_.size());
  texts_ += pli;
  push(kind, at, static_cast<std::uint32_t>(pli.size()), width);
}

void FormatTable::text(std::string_view characters) {
  if (!recording_) return;
  auto at = static_cast<std::uint32_t>(texts_.size());
  for (char c : characters) {
    texts_ += c;
    if (c == '\'') texts_ += '\'';
  }
  has_text_ = true;
  push(FormatItem::kText, at, static_cast<std::uint32_t>(texts_.size() - at),
       static_cast<std::uint32_t>(characters.size()));
}

void FormatTable::quoted_text(std::string_view inner, bool closed) {
  if (!closed) pairable_ = false;
  if (!recording_) return;
  has_text_ = true;
  item(FormatItem::kText, inner, printed_width(inner));
}

KnownFormat FormatTable::end(std::string_view label, Waiting& waited) {
  if (!opens_.empty() || items_.size() == first_ || items_[first_].kind != FormatItem::kOpen)
    pairable_ = false;
  KnownFormat f;
  f.has_text = has_text_;
  f.pairable = pairable_;
  if (has_text_) {
    f.first = first_;
    f.count = static_cast<std::uint32_t>(items_.size()) - first_;
    any_text_ = true;
  } else if (recording_) {  // a WRITE needs to know only that it holds none
    items_.resize(first_);
    texts_.resize(texts_first_);
  }
  waited = {};
  if (!indexed_) {  // without text, it is all the same what the number names
    auto length = static_cast<std::uint8_t>(std::min<std::size_t>(label.size(), 255));
    unindexed_ += static_cast<char>(length);
    unindexed_ += label.substr(0, length);
    return f;
  }
  Label& l = labels_[labels_.find_or_append(label)];
  if (l.format == kNone) {
    l.format = static_cast<std::uint32_t>(formats_.size());
    formats_.push_back(f);
  }
  waited = l.waiting;
  l.waiting = {};
  return f;
}

// A FORMAT without text met before the index is what its number names, as it would have been
// with the index: it holds none.
void FormatTable::start_indexing() {
  indexed_ = true;
  std::string_view early = unindexed_;
  while (!early.empty()) {
    std::size_t length = static_cast<unsigned char>(early[0]);
    Label& l = labels_[labels_.find_or_append(early.substr(1, length))];
    if (l.format == kNone) {
      l.format = static_cast<std::uint32_t>(formats_.size());
      formats_.push_back(KnownFormat{});
    }
    early.remove_prefix(length + 1);
  }
  unindexed_.clear();
}

const KnownFormat* FormatTable::find(std::string_view label, Waiting*& waiting) {
  Label& l = labels_[labels_.find_or_append(label)];
  waiting = &l.waiting;
  return l.format == kNone ? nullptr : &formats_[l.format];
}

// ---- The pairing ----

bool FormatPairing::pair(const FormatTable& table, const KnownFormat& f, const WriteShape& w) {
  lines_.clear();
  if (!f.pairable || f.count == 0) return false;
  for (std::size_t i = 0; i < w.element_count; ++i)
    if (w.elements[i].values < 0) return false;
  return walk(table, f, w) && write_statements(w);
}

void FormatPairing::next_element() {
  const WriteShape& w = *write_;
  while (element_ < w.element_count && w.elements[element_].values == 0) ++element_;
  left_in_element_ = element_ < w.element_count ? w.elements[element_].values : 0;
}

// One pass over the format, groups repeated, to the first data item that finds no list value
// left (or a colon, or the format's end): texts and items in the order they print.
bool FormatPairing::walk(const FormatTable& table, const KnownFormat& f, const WriteShape& w) {
  pieces_.clear();
  text_.clear();
  frames_.clear();
  write_ = &w;
  option_ = w.sysprint ? "SKIP" : "";
  record_start_ = true;
  records_ = 0;
  left_ = 0;
  for (std::size_t i = 0; i < w.element_count; ++i) {
    left_ += w.elements[i].values;
    if (left_ > static_cast<long>(kValuesMost)) return false;
  }
  element_ = 0;
  next_element();
  const std::uint32_t end = table[f.first].width;  // the list's closing parenthesis
  std::size_t steps = 0;
  bool done = false;
  for (std::uint32_t i = f.first + 1; i < end && !done; ++i) {
    if (++steps > kStepsMost || pieces_.size() > kPiecesMost || text_.size() > kTextMost)
      return false;
    const FormatItem& it = table[i];
    switch (it.kind) {
      case FormatItem::kOpen:
        if (it.repeat == 0)
          i = it.width;  // past its closing parenthesis
        else
          frames_.push_back({i, it.repeat});
        break;
      case FormatItem::kClose:
        if (--frames_.back().left > 0)
          i = frames_.back().open;
        else
          frames_.pop_back();
        break;
      case FormatItem::kText:
        for (std::uint32_t r = 0; r < it.repeat; ++r)
          if (!add_text(table.text_of(it)) || text_.size() > kTextMost) return false;
        break;
      case FormatItem::kSpace: {
        std::uint64_t columns = std::uint64_t{it.width} * it.repeat;
        if (columns == 0) break;
        if (w.sysprint && record_start_) {  // the record's first column: a blank, single space
          carriage_control(' ');
          --columns;
        }
        record_start_ = false;
        if (columns > 0) add_item(Piece::kControl, join<24>("X(", number_text(columns), ")"), 1);
        break;
      }
      case FormatItem::kControl: {
        if (it.repeat == 0) break;
        std::string_view item = table.text_of(it);
        // On SYSPRINT the record's first column is the carriage control, which PL/I does not
        // print: column n of the record is column n - 1 of the line.
        std::uint64_t column = 0;
        if (w.sysprint && item.starts_with("COLUMN(") && item.ends_with(")")) {
          for (char c : item.substr(7, item.size() - 8)) column = column * 10 + (c - '0');
          if (record_start_) carriage_control(' ');
        }
        record_start_ = false;
        if (column > 1)
          add_item(Piece::kControl, join<24>("COLUMN(", number_text(column - 1), ")"), it.repeat);
        else
          add_item(Piece::kControl, item, it.repeat);
        break;
      }
      case FormatItem::kSlash:
        for (std::uint32_t r = 0; r < it.repeat; ++r) {
          if (pieces_.size() > kPiecesMost) return false;
          add_item(Piece::kControl, "SKIP", 1, true);
          ++records_;
          record_start_ = true;
        }
        break;
      case FormatItem::kColon:
        done = left_ == 0;
        break;
      case FormatItem::kData:
        done = !take_values(table.text_of(it), it.repeat);
        break;
    }
  }
  if (!done && left_ > 0) return false;  // more list values than one pass of the format
  end_record();
  return true;
}

// `repeat` data items: each takes the next list value; false when none was left for one.
bool FormatPairing::take_values(std::string_view item, std::uint64_t repeat) {
  if (repeat > 0) record_start_ = false;
  while (repeat > 0) {
    if (left_ == 0) return false;
    const ListElement& e = write_->elements[element_];
    if (left_in_element_ == e.values) add_item(Piece::kDatum, {}, 1, false, element_);
    std::uint64_t take = std::min<std::uint64_t>(repeat, static_cast<std::uint64_t>(left_in_element_));
    add_item(Piece::kItem, item, static_cast<std::uint32_t>(take));
    repeat -= take;
    left_ -= static_cast<long>(take);
    left_in_element_ -= static_cast<long>(take);
    if (left_in_element_ == 0) {
      ++element_;
      next_element();
    }
  }
  return true;
}

// Control items after the last value print nothing in PL/I: they are dropped, unless a line
// ends among them, which an empty text after them still does.
void FormatPairing::end_record() {
  std::size_t last = pieces_.size();
  bool record = false;
  while (last > 0 && pieces_[last - 1].kind == Piece::kControl) record |= pieces_[--last].record;
  if (!record) {
    pieces_.resize(last);
    return;
  }
  Piece empty{};
  empty.kind = Piece::kText;
  empty.at = static_cast<std::uint32_t>(text_.size());
  empty.count = 0;
  pieces_.push_back(empty);
}

// A text: its first character chooses the line on SYSPRINT when the record begins with it.
// Pieces of text one after the other are one text, cut in pieces of kTextPieceMost.
bool FormatPairing::add_text(std::string_view inner) {
  if (inner.empty()) return true;
  if (write_->sysprint && record_start_) {
    char c = inner[0];
    if (c == ' ' || c == '0' || c == '1' || c == '+') {
      carriage_control(c);
      inner.remove_prefix(1);
    }
  }
  record_start_ = false;
  if (inner.empty()) return true;
  if (left_in_element_ > 0 && left_in_element_ < write_->elements[element_].values)
    return false;  // between the values of one list item: no place in a PL/I data list
  while (!inner.empty()) {
    Piece* last = pieces_.empty() ? nullptr : &pieces_.back();
    if (!last || last->kind != Piece::kText || last->count >= kTextPieceMost ||
        last->at + last->length != text_.size()) {
      Piece p{};
      p.kind = Piece::kText;
      p.at = static_cast<std::uint32_t>(text_.size());
      p.count = 0;
      pieces_.push_back(p);
      last = &pieces_.back();
    }
    std::size_t bytes = bytes_of_characters(inner, kTextPieceMost - last->count);
    text_.append(inner.substr(0, bytes));
    last->length += static_cast<std::uint32_t>(bytes);
    last->count += printed_width(inner.substr(0, bytes));
    inner.remove_prefix(bytes);
  }
  return true;
}

void FormatPairing::add_item(Piece::Kind kind, std::string_view text, std::uint32_t count,
                             bool record, std::size_t element) {
  if (kind != Piece::kDatum && !record && !pieces_.empty()) {
    Piece& last = pieces_.back();
    if (last.kind == kind && !last.record && piece_text(last) == text) {
      last.count += count;
      return;
    }
  }
  Piece p{};
  p.kind = kind;
  p.record = record;
  p.count = count;
  if (kind == Piece::kDatum) {
    p.at = static_cast<std::uint32_t>(element);
  } else {
    p.at = static_cast<std::uint32_t>(text_.size());
    p.length = static_cast<std::uint32_t>(text.size());
    text_ += text;
  }
  pieces_.push_back(p);
}

// The carriage control character of a record: for the first record the PUT's option, for a
// later one the item of the slash that began it.
void FormatPairing::carriage_control(char c) {
  std::string_view line = c == '1' ? "PAGE" : c == '0' ? "SKIP(2)" : c == '+' ? "SKIP(0)" : "SKIP";
  if (records_ == 0) {
    option_ = line;
    return;
  }
  for (std::size_t i = pieces_.size(); i-- > 0;) {
    if (pieces_[i].kind != Piece::kControl || !pieces_[i].record) continue;
    pieces_[i].at = static_cast<std::uint32_t>(text_.size());
    pieces_[i].length = static_cast<std::uint32_t>(line.size());
    text_ += line;
    return;
  }
}

// ---- The statements ----

namespace {

struct ItemRun {
  Text<48> text;  // a format item is short: the longest, E(w,d,s), has three numbers
  std::uint64_t count = 0;
};

// A format list's items, each repeated run written once with its iteration factor.
class FormatListWriter {
 public:
  explicit FormatListWriter(Text<200>& out) : out_(out) {}
  void add(std::string_view text, std::uint64_t count) {
    if (run_.count > 0 && run_.text.view() == text) {
      run_.count += count;
      return;
    }
    flush();
    run_.text = text;
    run_.count = count;
  }
  void flush() {
    if (run_.count == 0) return;
    if (!first_) out_ += ",";
    first_ = false;
    if (run_.count > 1) out_.append("(", number_text(run_.count), ")");
    out_ += run_.text;
    run_.count = 0;
  }

 private:
  Text<200>& out_;
  ItemRun run_;
  bool first_ = true;
};

// The length of an item repeated `count` times as the list writes it, with its comma.
std::size_t item_length(std::string_view text, std::uint64_t count) {
  return text.size() + 1 + (count > 1 ? number_text(count).size() + 2 : 0);
}

}  // namespace

std::string_view FormatPairing::datum_text(const Piece& p) const {
  const ListElement& e = write_->elements[p.at];
  return write_->texts.substr(e.at, e.length);
}

Text<16> FormatPairing::a_item(const Piece& p) {
  if (p.count == 0) return "A";
  return join<16>("A(", number_text(p.count), ")");
}

// Each text or list item begins a unit: the control items before it, it, and its data items.
// A PUT statement holds whole units, so that no control item stands after its last value.
void FormatPairing::find_units() {
  units_.clear();
  std::size_t pending = kNoPiece;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    switch (pieces_[i].kind) {
      case Piece::kControl:
        if (pending == kNoPiece) pending = i;
        break;
      case Piece::kText:
      case Piece::kDatum:
        units_.push_back(pending == kNoPiece ? i : pending);
        pending = kNoPiece;
        break;
      case Piece::kItem:
        pending = kNoPiece;  // controls between the values of one item are its own
        break;
    }
  }
}

// The data list and format list lengths of the unit `u`, as a statement writes them.
void FormatPairing::unit_lengths(std::size_t u, std::size_t& data, std::size_t& format) {
  std::size_t end = u + 1 < units_.size() ? units_[u + 1] : pieces_.size();
  data = 0;
  format = 0;
  for (std::size_t i = units_[u]; i < end; ++i) {
    const Piece& p = pieces_[i];
    if (p.kind == Piece::kDatum) {
      data += datum_text(p).size() + 1;
    } else if (p.kind == Piece::kText) {
      data += p.length + 3;
      format += item_length(a_item(p), 1);
    } else {
      format += item_length(piece_text(p), p.count);
    }
  }
}

// The statements: as many units to each as its line holds. With `write`, the lines are made.
bool FormatPairing::pack(const WriteShape& w, std::string_view indent, std::string_view label,
                         std::size_t& statements, bool write) {
  statements = 0;
  std::size_t u = 0;
  while (u < units_.size()) {
    bool first = statements == 0;
    std::string_view option = first ? std::string_view(option_) : std::string_view();
    // indent, label, PUT FILE (f) [option ]EDIT( data )( format );
    std::size_t fixed = indent.size() + (first ? label.size() : 0) + 10 + w.file.size() + 1 +
                        (option.empty() ? 0 : option.size() + 2) + 5 + 2 + 2;
    std::size_t data = 0, format = 0, begin = u;
    for (; u < units_.size(); ++u) {
      std::size_t d, f;
      unit_lengths(u, d, f);
      if (fixed + data + d + format + f > kLineMost) break;
      data += d;
      format += f;
    }
    if (u == begin) return false;  // one unit alone is too long for a line
    ++statements;
    if (write) write_statement(w, indent, first ? label : std::string_view(), option, begin, u);
  }
  return true;
}

void FormatPairing::write_statement(const WriteShape& w, std::string_view indent,
                                    std::string_view label, std::string_view option,
                                    std::size_t begin, std::size_t end) {
  std::size_t last = end < units_.size() ? units_[end] : pieces_.size();
  Text<200> line = join<200>(indent, label, "PUT FILE (", w.file, ")");
  if (!option.empty()) line.append(" ", option, " ");
  line += "EDIT(";
  bool first = true;
  for (std::size_t i = units_[begin]; i < last; ++i) {
    const Piece& p = pieces_[i];
    if (p.kind != Piece::kDatum && p.kind != Piece::kText) continue;
    if (!first) line += ",";
    first = false;
    if (p.kind == Piece::kDatum)
      line += datum_text(p);
    else
      line.append("'", piece_text(p), "'");
  }
  line += ")(";
  FormatListWriter list(line);
  for (std::size_t i = units_[begin]; i < last; ++i) {
    const Piece& p = pieces_[i];
    if (p.kind == Piece::kText)
      list.add(a_item(p), 1);
    else if (p.kind != Piece::kDatum)
      list.add(piece_text(p), p.count);
  }
  list.flush();
  line += ");";
  lines_.push_back({line, static_cast<std::uint8_t>(indent.size())});
}

bool FormatPairing::write_statements(const WriteShape& w) {
  find_units();
  if (units_.empty()) {  // nothing to print but the line itself
    Text<200> line = join<200>(w.indent, w.label, "PUT FILE (", w.file, ") ",
                               option_.empty() ? std::string_view("SKIP") : option_.view(), ";");
    lines_.push_back({line, static_cast<std::uint8_t>(w.indent.size())});
    return true;
  }
  std::size_t statements = 0;
  if (!pack(w, w.indent, w.label, statements, false)) return false;
  if (statements == 1 || !w.alone) return pack(w, w.indent, w.label, statements, true);
  // After a logical IF the statements are one DO group.
  std::string_view inner(kBlanks, std::min<std::size_t>(w.indent.size() + 3, 30));
  if (!pack(w, inner, {}, statements, false)) return false;
  lines_.push_back({join<200>(w.indent, w.label, "DO;"), static_cast<std::uint8_t>(w.indent.size())});
  pack(w, inner, {}, statements, true);
  lines_.push_back({join<200>(inner, "END;"), static_cast<std::uint8_t>(inner.size())});
  return true;
}

// ---- The FORMAT statement's own list ----

void format_without_text(const FormatTable& table, const KnownFormat& f, Text<500>& out) {
  out = "FORMAT (";
  std::uint32_t begin = f.first, end = f.first + f.count;
  if (f.count > 0 && table[f.first].kind == FormatItem::kOpen) {
    begin = f.first + 1;
    if (table[f.first].width > f.first) end = table[f.first].width;
  }
  constexpr std::size_t kGroupsMost = 32;  // deeper groups are kept even when empty
  std::size_t group_begins[kGroupsMost];
  std::size_t depth = 0;
  auto separate = [&] {
    if (out.back() != '(') out += ",";
  };
  auto close_group = [&] {
    --depth;
    if (out.back() != '(') {
      out += ")";
    } else if (depth < kGroupsMost) {
      out = out.view().substr(0, group_begins[depth]);  // a group of text only: gone
    } else {
      out += "X(0))";
    }
  };
  for (std::uint32_t i = begin; i < end; ++i) {
    const FormatItem& it = table[i];
    Text<16> count;
    if (it.repeat != 1) count = join<16>("(", number_text(it.repeat), ")");
    switch (it.kind) {
      case FormatItem::kText:
      case FormatItem::kColon:
        break;
      case FormatItem::kOpen:
        if (depth < kGroupsMost) group_begins[depth] = out.size();
        ++depth;
        separate();
        out.append(count, "(");
        break;
      case FormatItem::kClose:
        if (depth > 0) close_group();
        break;
      case FormatItem::kSpace:
        separate();
        out.append(count, "X(", number_text(it.width), ")");
        break;
      case FormatItem::kSlash:
        separate();
        out.append(count, "SKIP");
        break;
      case FormatItem::kData:
      case FormatItem::kControl:
        separate();
        out.append(count, table.text_of(it));
        break;
    }
  }
  while (depth > 0) close_group();
  if (out.back() == '(') out += "X(0)";
  out += ")";
}

// ---- Counts of list values ----

long implied_do_trips(std::string_view first, std::string_view last, std::string_view step) {
  long long m1, m2, m3;
  if (!integer_constant(first, m1) || !integer_constant(last, m2) ||
      !integer_constant(step, m3) || m3 == 0)
    return -1;
  long long trips = (m2 - m1 + m3) / m3;
  return trips < 0 ? 0 : static_cast<long>(std::min<long long>(trips, kValuesMost));
}

long array_elements(std::string_view bounds) {
  if (bounds.size() < 3 || bounds.front() != '(' || bounds.back() != ')') return -1;
  bounds = bounds.substr(1, bounds.size() - 2);
  long long elements = 1;
  while (!bounds.empty()) {
    std::size_t comma = bounds.find(',');
    std::string_view bound = bounds.substr(0, comma);
    bounds = comma == std::string_view::npos ? std::string_view() : bounds.substr(comma + 1);
    if (comma != std::string_view::npos && bounds.empty()) return -1;
    std::size_t colon = bound.find(':');
    long long lower = 1, upper;
    if (colon != std::string_view::npos &&
        !integer_constant(bound.substr(0, colon), lower))
      return -1;
    if (!integer_constant(colon == std::string_view::npos ? bound : bound.substr(colon + 1), upper))
      return -1;
    if (upper < lower) return 0;
    elements *= upper - lower + 1;
    if (elements > static_cast<long long>(kValuesMost)) return -1;
  }
  return static_cast<long>(elements);
}

}  // namespace fort2pli
