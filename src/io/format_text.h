// FORTRAN 77 FORMAT text: the FORMATs of a unit as the WRITEs that print their text need them,
// and the pairing of such a WRITE's list with its FORMAT's items. PL/I has no literal format
// item: a text goes into the data list, paired with an A item, and the WRITE gets a format list
// of its own in place of R(#n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/name_table.h"
#include "driver/text.h"

namespace fort2pli {

// One item of a FORMAT, in the order of the statement.
struct FormatItem {
  enum Kind : std::uint8_t {
    kText,     // '...' or nH...: characters to print
    kData,     // a data descriptor (F(8,2), A(4), B(1)...): paired with a list item
    kControl,  // a control item that starts no record: COLUMN(n)
    kSpace,    // nX, X, TRn: columns left blank
    kSlash,    // /: the record ends, SKIP
    kColon,    // ':': the record ends here when the list is done
    kOpen,     // ( of a group
    kClose,    // ) of a group
  };
  Kind kind = kData;
  std::uint32_t repeat = 1;          // the count in front of it; of the group for kOpen
  std::uint32_t at = 0, length = 0;  // its text in FormatTable::texts(): the PL/I item, or a
                                     // string's characters as PL/I quotes them
  std::uint32_t width = 0;  // kText: the characters it prints; kSpace: the columns; kOpen: the
                            // place of its kClose among the format's items
};

// A FORMAT met in the unit.
struct KnownFormat {
  std::uint32_t first = 0, count = 0;  // its items, kept only when it holds text
  bool has_text = false;
  bool pairable = false;  // every item known, the groups balanced, nothing after the list
};

// One item of a READ or WRITE list as the pairing sees it: its PL/I text and how many values it
// transmits (an array's elements, an implied DO's), or -1 when that is known only at run time.
struct ListElement {
  std::uint32_t at = 0, length = 0;
  long values = 0;
};

// The FORMATs of one unit by statement number, their items in one buffer and their texts in
// another: a FORMAT costs no allocation of its own once the buffers have grown. The numbers are
// indexed only once they are needed: from the unit's first FORMAT that holds text on, or from
// its beginning when every FORMAT's is (a source map resizes a waiting WRITE's run at its
// FORMAT, with text or not).
class FormatTable {
 public:
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
  // The statements waiting for the FORMAT of a number: a chain through their records.
  struct Waiting {
    std::uint32_t first = kNone, last = kNone;
  };

  void clear(bool index_every_format);
  bool indexed() const { return indexed_; }
  // From now on the numbers are indexed, those of the FORMATs without text met so far too.
  void start_indexing();
  // The FORMAT read now: its items as FMTLIST meets them, when it may hold text.
  void begin(bool may_hold_text);
  bool recording() const { return recording_; }
  // The calls below keep nothing unless recording(); text is met only when it is.
  void repeat(std::string_view digits);  // a count, for the item or group after it
  void item(FormatItem::Kind kind, std::string_view pli = {}, std::uint32_t width = 0);
  void text(std::string_view characters);  // as the card has them: apostrophes doubled here
  void quoted_text(std::string_view inner, bool closed);  // a string's inside, quoted already
  void untranslated() { pairable_ = false; }  // an item the pairing cannot know
  bool holds_text() const { return has_text_; }  // the FORMAT read now
  // The FORMAT numbered `label` is complete. Once indexed, it is what the number names (a later
  // FORMAT of the same number is not), and `waited` is given the chain of the statements that
  // waited for it.
  KnownFormat end(std::string_view label, Waiting& waited);
  // The FORMAT numbered `label`, or null when it has not come: then `waiting` is where the
  // statements that wait for it are chained. Only once indexed.
  const KnownFormat* find(std::string_view label, Waiting*& waiting);
  Waiting& waiting(std::string_view label) { return labels_[labels_.find_or_append(label)].waiting; }
  bool any_text() const { return any_text_; }  // some FORMAT of the unit holds text

  const FormatItem& operator[](std::size_t i) const { return items_[i]; }
  std::string_view text_of(const FormatItem& item) const {
    return std::string_view(texts_).substr(item.at, item.length);
  }

 private:
  void push(FormatItem::Kind kind, std::uint32_t at, std::uint32_t length, std::uint32_t width);
  struct Label {
    std::uint32_t format = kNone;  // in formats_; kNone: not met yet
    Waiting waiting;
  };
  NameTable<Label> labels_;
  std::vector<KnownFormat> formats_;
  std::vector<FormatItem> items_;
  std::vector<std::uint32_t> opens_;  // the groups open while a FORMAT is read
  std::string texts_;
  std::string unindexed_;  // the numbers of the FORMATs met before the index, each behind its length
  std::uint32_t first_ = 0, texts_first_ = 0;  // of the FORMAT read now
  std::uint32_t pending_repeat_ = 0;
  bool repeat_pending_ = false, recording_ = false, indexed_ = false;
  bool has_text_ = false, pairable_ = true, closed_ = false, any_text_ = false;
};

// What the pairing needs of a WRITE: where its PUT statements go and its list.
struct WriteShape {
  std::string_view file;    // SYSPRINT, or FILEu
  std::string_view label;   // "#n: " on its first line, or empty
  std::string_view indent;  // of its lines
  bool sysprint = false;    // printed: a new line and carriage control
  bool alone = false;       // the one statement after a logical IF: several need a DO group
  std::string_view texts;   // its list elements' texts are in here
  const ListElement* elements = nullptr;
  std::size_t element_count = 0;
};

// The pairing's working memory, kept from one WRITE to the next.
class FormatPairing {
 public:
  struct Line {
    Text<200> text;      // indented, and cut at 200 characters as a statement line is
    std::uint8_t indent;  // its indentation, where a folded piece goes on
  };
  // The lines of the PUT statements that print the WRITE `w` with the FORMAT `f` of `table`:
  // false when the pairing cannot be known (a list item of unknown length, more values than
  // one pass of the format, a text between the values of one list item, a line that no
  // statement can hold).
  bool pair(const FormatTable& table, const KnownFormat& f, const WriteShape& w);
  const std::vector<Line>& lines() const { return lines_; }

 private:
  // What the pass over the format gives, in order.
  struct Piece {
    enum Kind : std::uint8_t {
      kDatum,    // a list item begins: `at` is its element
      kItem,     // the data format item of a list value, `count` times
      kText,     // a text, its characters in text_; `count` is its width
      kControl,  // a control item, `count` times
    };
    Kind kind;
    bool record = false;  // kControl: it starts a line (SKIP, PAGE)
    std::uint32_t at = 0, length = 0;
    std::uint32_t count = 1;
  };
  static constexpr std::size_t kNoPiece = static_cast<std::size_t>(-1);

  bool walk(const FormatTable& table, const KnownFormat& f, const WriteShape& w);
  void next_element();
  bool take_values(std::string_view item, std::uint64_t repeat);
  void end_record();
  bool add_text(std::string_view inner);
  void add_item(Piece::Kind kind, std::string_view text, std::uint32_t count,
                bool record = false, std::size_t element = 0);
  void carriage_control(char c);
  bool write_statements(const WriteShape& w);
  void find_units();
  void unit_lengths(std::size_t u, std::size_t& data, std::size_t& format);
  bool pack(const WriteShape& w, std::string_view indent, std::string_view label,
            std::size_t& statements, bool write);
  void write_statement(const WriteShape& w, std::string_view indent, std::string_view label,
                       std::string_view option, std::size_t begin, std::size_t end);
  std::string_view piece_text(const Piece& p) const {
    return std::string_view(text_).substr(p.at, p.length);
  }
  std::string_view datum_text(const Piece& p) const;
  static Text<16> a_item(const Piece& p);  // A(w) of a text piece

  std::vector<Piece> pieces_;
  std::string text_;  // the pieces' texts
  struct Frame {
    std::uint32_t open, left;
  };
  std::vector<Frame> frames_;
  std::vector<std::size_t> units_;  // the piece each unit begins with
  std::vector<Line> lines_;
  Text<16> option_;   // the PUT's SKIP, SKIP(2), SKIP(0) or PAGE; empty: none
  bool record_start_ = true;  // nothing of the record printed yet
  std::size_t records_ = 0;   // records begun by a slash
  const WriteShape* write_ = nullptr;
  std::size_t element_ = 0;   // the list item being paired
  long left_in_element_ = 0, left_ = 0;
};

// The FORMAT statement's own list with its text left out, for the statements that name it in
// R(#n): into `out` as "FORMAT (...)". A list that only text filled is X(0), which writes nothing.
void format_without_text(const FormatTable& table, const KnownFormat& f, Text<500>& out);

// The values an implied DO's parameters give it, when they are integer constants: -1 when not.
long implied_do_trips(std::string_view first, std::string_view last, std::string_view step);
// The elements of an array whose bounds (as DECLARE writes them) are integer constants, or -1.
long array_elements(std::string_view bounds);

}  // namespace fort2pli
