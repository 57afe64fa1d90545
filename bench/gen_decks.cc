// Writes the benchmark decks into a folder: realistic decks of four sizes, a deck of many tiny
// units, units with large symbol tables (20 000, 100 000 and 1 000 000 declared names), and a
// batch of small decks. The same seed always gives the same bytes, and a smaller realistic deck
// is the start of a larger one, so the sizes differ in length only, not in their mix of
// statements.
//
//   gen_decks OUT_DIR
//
// Also writes OUT_DIR/manifest.tsv: one line per benchmark, "name<TAB>cards<TAB>bytes<TAB>path"
// (path relative to OUT_DIR: a deck, or the folder of the batch).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "../tests/splitmix.h"

namespace {

using fort2pli::testing::SplitMix64;

std::string num(long n) { return std::to_string(n); }

// Builds a deck card by card in fixed form. Statements longer than one card are continued on
// further cards, broken after a comma as a programmer would.
class Deck {
 public:
  // Columns 73-80 of the following cards carry a sequence field: a 4-character tag and a
  // number counting in tens, as on a punched deck.
  void set_sequence(std::string tag) {
    tag_ = std::move(tag);
    seq_ = 0;
  }
  void no_sequence() { tag_.clear(); }

  void comment(std::string_view text) { card("C" + std::string(text)); }

  void statement(long label, std::string_view text) {
    std::string field = label > 0 ? num(label) : "";
    std::string head = std::string(5 - field.size(), ' ') + field + " ";
    char mark = '0';
    while (text.size() > 66 - (mark > '0' ? 3 : 0)) {
      std::size_t room = 66 - (mark > '0' ? 3 : 0);
      // After the last ", " that fits (a list separator), else after any comma, else at a
      // blank (generated text has blanks between tokens only).
      std::size_t cut = text.rfind(", ", room - 1);
      if (cut == std::string_view::npos || cut < 30) cut = text.rfind(',', room - 1);
      if (cut == std::string_view::npos || cut < 20) cut = text.rfind(' ', room - 1);
      if (cut == std::string_view::npos || cut < 20) cut = room - 1;  // not in generated decks
      card(head + std::string(text.substr(0, cut + 1)));
      text.remove_prefix(cut + 1);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      head = std::string("     ") + ++mark + "   ";  // continued text indented three columns
    }
    card(head + std::string(text));
  }
  void statement(std::string_view text) { statement(0, text); }

  void separator() {
    out_ += '\n';
    ++cards_;
  }

  long cards() const { return cards_; }
  const std::string& text() const { return out_; }
  // The text built since the last take, which then starts afresh: a long deck is written out
  // piece by piece instead of being held whole.
  std::string take() { return std::exchange(out_, {}); }

 private:
  void card(std::string line) {
    if (tag_.empty()) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
    } else {
      char seq[8];
      std::snprintf(seq, sizeof seq, "%04ld", (++seq_ * 10) % 10000);
      line.resize(72, ' ');
      line += tag_;
      line += seq;
    }
    out_ += line;
    out_ += '\n';
    ++cards_;
  }

  std::string out_;
  long cards_ = 0;
  std::string tag_;  // empty: no sequence field
  long seq_ = 0;
};

// ---- Realistic program units ----

// The names one unit works with: its loop indices, scalars and arrays, all declared.
struct Names {
  std::vector<std::string> ints = {"I", "J", "K", "L", "N", "M", "KOUNT", "NPTS"};
  std::vector<std::string> reals;
  std::vector<std::string> arrays1;  // one subscript
  std::vector<std::string> arrays2;  // two subscripts
};

const std::vector<std::string> kRealNames = {"X",     "Y",    "Z",     "SUM",  "T",    "DT",
                                             "RHO",   "VEL",  "PRESS", "TEMP", "ERR",  "TOL",
                                             "ALPHA", "BETA", "SCALE", "XMAX", "XMIN", "AREA"};
const std::vector<std::string> kArray1 = {"A", "B", "W", "V", "COEF", "XS", "YS", "RESID"};
const std::vector<std::string> kArray2 = {"G", "H", "AMAT", "BMAT", "GRID", "FLUX"};
const std::vector<std::string> kIntrinsics1 = {"SQRT", "ABS", "EXP", "SIN", "COS", "ALOG"};
const std::vector<std::string> kWords = {"COMPUTE THE RESIDUAL OF THE CURRENT ITERATE",
                                         "INITIALISE THE WORK ARRAYS",
                                         "SWEEP OVER THE GRID, ROW BY ROW",
                                         "PRINT THE RESULTS OF THIS PASS",
                                         "CHECK FOR CONVERGENCE",
                                         "ACCUMULATE THE PARTIAL SUMS",
                                         "READ THE NEXT SET OF DATA CARDS",
                                         "SCALE THE SOLUTION VECTOR"};
const std::vector<std::string> kArgWords = {"INPUT ARRAY, NOT CHANGED", "WORK ARRAY, OVERWRITTEN",
                                            "NUMBER OF POINTS", "LEADING DIMENSION",
                                            "RESULT, RETURNED TO THE CALLER", "TOLERANCE"};

class UnitWriter {
 public:
  UnitWriter(Deck& deck, SplitMix64& rnd) : d_(deck), r_(rnd) {}

  // One realistic unit: main program, SUBROUTINE or FUNCTION, and its separator card.
  void unit(long index) {
    label_ = 10;
    names_ = Names();
    for (const auto& n : kRealNames)
      if (r_.chance(60)) names_.reals.push_back(n);
    if (names_.reals.size() < 3) names_.reals = {"X", "Y", "SUM"};
    for (const auto& n : kArray1)
      if (r_.chance(50)) names_.arrays1.push_back(n);
    if (names_.arrays1.empty()) names_.arrays1 = {"A"};
    for (const auto& n : kArray2)
      if (r_.chance(40)) names_.arrays2.push_back(n);
    if (names_.arrays2.empty()) names_.arrays2 = {"G"};

    int kind = r_.below(10);  // 1 in 10 a main program, 3 in 10 a FUNCTION
    std::string id = num(index % 10000);
    id.insert(0, 4 - id.size(), '0');
    if (index % 2 == 1)
      d_.set_sequence(id);  // every other unit has sequence numbers
    else
      d_.no_sequence();
    std::string name = (kind == 0 ? "MAIN" : kind <= 3 ? "FN" : "SB") + id;
    d_.comment("     " + std::string(60, '-'));
    d_.comment(std::string("     ") +
               (kind == 0   ? "MAIN PROGRAM "
                : kind <= 3 ? "FUNCTION "
                            : "SUBROUTINE ") +
               name);
    // The header block documents the purpose and the arguments, as in a program library.
    for (int i = r_.between(1, 3); i > 0; --i) d_.comment("     " + r_.pick(kWords));
    d_.comment("");
    std::vector<std::string> args;
    if (kind >= 4) args = {names_.arrays1[0], names_.arrays2[0], "N", "M"};
    if (kind >= 1 && kind <= 3) args = {names_.arrays1[0], "N", names_.reals[0]};
    d_.comment(args.empty() ? "     DATA CARDS ARE READ FROM UNIT 5" : "     ARGUMENTS");
    for (const std::string& a : args)
      d_.comment("       " + a + std::string(8 - a.size(), ' ') + "- " + r_.pick(kArgWords));
    d_.comment("     " + std::string(60, '-'));
    std::string list;
    for (const std::string& a : args) list += (list.empty() ? "(" : ", ") + a;
    if (!list.empty()) list += ")";
    if (kind >= 4) d_.statement("SUBROUTINE " + name + list);
    if (kind >= 1 && kind <= 3) {
      std::string type = kind == 1 ? "REAL " : kind == 2 ? "INTEGER " : "";
      d_.statement(type + "FUNCTION " + name + list);
    }
    declarations(kind == 0);

    int blocks = r_.between(5, 22);
    for (int b = 0; b < blocks; ++b) block(1);
    if (kind >= 1 && kind <= 3) d_.statement(name + " = " + real_expr(2));
    if (kind == 0)
      d_.statement("STOP");
    else
      d_.statement("RETURN");
    d_.statement("END");
    d_.no_sequence();
    d_.separator();
  }

 private:
  void declarations(bool main) {
    std::string ints = "INTEGER ";
    for (std::size_t i = 0; i < names_.ints.size(); ++i) ints += (i ? ", " : "") + names_.ints[i];
    d_.statement(ints);
    std::string reals = "REAL ";
    for (std::size_t i = 0; i < names_.reals.size(); ++i)
      reals += (i ? ", " : "") + names_.reals[i];
    d_.statement(reals);
    std::string dims = "DIMENSION ";
    bool first = true;
    for (const auto& a : names_.arrays1) {
      dims += (first ? "" : ", ") + a + "(" +
              num(r_.pick(std::vector<int>{10, 50, 100, 200, 1000})) + ")";
      first = false;
    }
    for (const auto& a : names_.arrays2) {
      dims += ", " + a + "(" + num(r_.between(2, 50)) + "," + num(r_.between(2, 50)) + ")";
    }
    d_.statement(dims);
    if (r_.chance(50) || main) d_.statement("COMMON NCYCLE, TIME, WORK(500)");
    if (r_.chance(5)) d_.statement("COMMON /CTRL/ IPRINT, IDEBUG");  // reported: named COMMON
    if (r_.chance(20)) d_.statement("EXTERNAL F" + num(r_.between(1, 99)));
  }

  std::string int_var() { return r_.pick(names_.ints); }
  std::string real_var() { return r_.pick(names_.reals); }
  std::string real_const() {
    switch (r_.below(4)) {
      case 0:
        return num(r_.between(1, 9)) + ".0";
      case 1:
        return "0." + num(r_.between(1, 999));
      case 2:
        return num(r_.between(1, 99)) + ".5E-" + num(r_.between(1, 6));
      default:
        return num(r_.between(1, 999)) + ".";
    }
  }
  std::string subscripted() {
    if (r_.chance(60))
      return r_.pick(names_.arrays1) + "(" + (r_.chance(70) ? int_var() : int_var() + "+1") + ")";
    return r_.pick(names_.arrays2) + "(" + int_var() + "," + int_var() + ")";
  }
  std::string operand(int depth) {
    switch (r_.below(depth > 0 ? 7 : 4)) {
      case 0:
        return real_var();
      case 1:
        return subscripted();
      case 2:
        return real_const();
      case 3:
        return real_var() + "**2";
      case 4:
        return "(" + real_expr(depth - 1) + ")";
      case 5:
        return r_.pick(kIntrinsics1) + "(" + real_expr(depth - 1) + ")";
      default:
        return "AMAX1(" + real_var() + ", " + subscripted() + ")";
    }
  }
  std::string real_expr(int depth) {
    static const char* ops[] = {" + ", " - ", "*", "/"};
    std::string e = operand(depth);
    int n = r_.below(3);
    for (int i = 0; i < n; ++i) e += ops[r_.below(4)] + operand(depth);
    return e;
  }
  std::string condition() {
    static const char* rel[] = {".GT.", ".GE.", ".LT.", ".LE.", ".EQ.", ".NE."};
    std::string c =
        real_var() + " " + rel[r_.below(6)] + " " + (r_.chance(50) ? real_const() : subscripted());
    if (r_.chance(25)) c += " .AND. " + int_var() + " .LE. N";
    return c;
  }
  std::string assignment() {
    std::string target = r_.chance(50) ? subscripted() : real_var();
    return target + " = " + real_expr(r_.chance(15) ? 3 : 2);
  }
  long new_label() {
    long l = label_;
    label_ += 10;
    return l;
  }

  // One piece of a unit's body; `depth` is the DO nesting it stands in.
  void block(int depth) {
    int what = r_.below(20);
    if (what < 6 && depth <= 3) return do_loop(depth);
    if (what < 10) return d_.statement(assignment());
    if (what < 12) return d_.statement("IF (" + condition() + ") " + assignment());
    if (what < 13) return arithmetic_if();
    if (what < 14) return computed_goto();
    if (what < 16) return io();
    if (what < 17)
      return d_.statement("CALL SB" + num(r_.between(1, 999)) + "(" + names_.arrays1[0] + ", N, " +
                          real_expr(1) + ")");
    if (what < 19) return d_.comment("     " + r_.pick(kWords));
    d_.statement(int_var() + " = " + int_var() + " + " + num(r_.between(1, 9)));
  }

  void do_loop(int depth) {
    long end = new_label();
    std::string head =
        "DO " + num(end) + " " + names_.ints[static_cast<std::size_t>(depth - 1)] + " = 1, ";
    head += r_.chance(50) ? "N" : num(r_.between(2, 100));
    if (r_.chance(15)) head += ", " + num(r_.between(2, 4));
    d_.statement(head);
    int body = r_.between(1, 4);
    for (int i = 0; i < body; ++i) block(depth + 1);
    if (r_.chance(80))
      d_.statement(end, "CONTINUE");
    else
      d_.statement(end, assignment());
  }

  void arithmetic_if() {
    long neg = new_label(), zero = new_label(), pos = new_label(), join = new_label();
    d_.statement("IF (" + real_var() + " - " + real_expr(1) + ") " + num(neg) + ", " + num(zero) +
                 ", " + num(pos));
    d_.statement(neg, assignment());
    d_.statement("GO TO " + num(join));
    d_.statement(zero, assignment());
    d_.statement("GO TO " + num(join));
    d_.statement(pos, assignment());
    d_.statement(join, "CONTINUE");
  }

  void computed_goto() {
    long a = new_label(), b = new_label(), c = new_label(), join = new_label();
    d_.statement("GO TO (" + num(a) + ", " + num(b) + ", " + num(c) + "), " + int_var());
    d_.statement(a, assignment());
    d_.statement("GO TO " + num(join));
    d_.statement(b, assignment());
    d_.statement("GO TO " + num(join));
    d_.statement(c, assignment());
    d_.statement(join, "CONTINUE");
  }

  void io() {
    long fmt = new_label();
    if (r_.chance(40)) {
      d_.statement("READ (5," + num(fmt) + ") " + real_var() + ", " + real_var() + ", N");
      d_.statement(fmt, "FORMAT (2F10.4, I5)");
      return;
    }
    std::string a = r_.pick(names_.arrays1);
    d_.statement("WRITE (6," + num(fmt) + ") " + real_var() + ", (" + a + "(I), I=1,N)");
    d_.statement(fmt, "FORMAT (1X, F12.5/ (1X, 5E14.6))");
  }

  Deck& d_;
  SplitMix64& r_;
  Names names_;
  long label_ = 10;
};

// ---- Decks that stress one cost each ----

// Many units of a few cards each: the per-unit cost of the work files dominates.
void tiny_units(Deck& d, long units) {
  for (long u = 0; u < units; ++u) {
    std::string id = num(u % 100000);
    id.insert(0, 5 - id.size(), '0');
    switch (u % 4) {
      case 0:
        d.statement("SUBROUTINE T" + id + "(X)");
        d.statement("X = X + 1.0");
        d.statement("RETURN");
        break;
      case 1:
        d.statement("FUNCTION F" + id + "(A, B)");
        d.statement("F" + id + " = A*B");
        d.statement("RETURN");
        break;
      case 2:
        d.comment("     MAIN PROGRAM " + id);
        d.statement("I = 1");
        d.statement("STOP");
        break;
      default:
        d.statement("SUBROUTINE S" + id);
        d.statement("CALL T" + id + "(Y)");
        d.statement("RETURN");
        break;
    }
    d.statement("END");
    d.separator();
  }
}

// One unit with `names` declared names, `loops` DO loops over them and `plain` groups of
// statements outside loops: the symbol table and the DO label counts are searched for nearly
// every token. Statement numbers have five digits at most, so a unit has at most 17 000 loops.
void large_unit(Deck& d, SplitMix64& r, int names, int loops, int plain) {
  // Letter prefixes that are no keyword, so that no name's leading letters classify a statement.
  static const std::vector<std::string> kPrefixes = {
      "A",  "B",  "CX", "DV", "EP", "FL", "GA", "HT", "P",  "Q",  "RH", "SG", "TM", "U",
      "VX", "WK", "XA", "YB", "ZC", "AL", "BE", "CO", "DL", "EK", "FX", "GR", "HX", "PR",
      "QS", "RX", "ST", "TH", "UV", "VY", "WZ", "XP", "YQ", "ZR", "AN", "BM"};
  std::vector<std::string> all;
  for (int i = 0; i < names; ++i) {
    const std::string& p = kPrefixes[static_cast<std::size_t>(i) % kPrefixes.size()];
    all.push_back(p + num(i / static_cast<int>(kPrefixes.size())));
  }
  d.comment("     ONE LARGE UNIT: " + num(names) + " DECLARED NAMES, " + num(loops) + " DO LOOPS");
  d.statement("SUBROUTINE BIGONE(N)");
  // Every fourth name is an array; the others are typed INTEGER or REAL, eight to a statement.
  std::vector<std::string> arrays;
  std::vector<std::string> scalars;
  for (int i = 0; i < names; ++i)
    (i % 4 == 0 ? arrays : scalars).push_back(all[static_cast<std::size_t>(i)]);
  for (std::size_t i = 0; i < scalars.size(); i += 8) {
    std::string s = (i / 8) % 2 ? "REAL " : "INTEGER ";
    for (std::size_t k = i; k < std::min(scalars.size(), i + 8); ++k)
      s += (k > i ? ", " : "") + scalars[k];
    d.statement(s);
  }
  for (std::size_t i = 0; i < arrays.size(); i += 6) {
    std::string s = "DIMENSION ";
    for (std::size_t k = i; k < std::min(arrays.size(), i + 6); ++k)
      s += (k > i ? ", " : "") + arrays[k] + "(" + num(r.between(10, 500)) + ")";
    d.statement(s);
  }
  long label = 10000;
  int written = 0;
  auto pick_scalar = [&]() -> const std::string& {
    return r.pick(scalars);
  };
  auto pick_array = [&]() -> const std::string& {
    return r.pick(arrays);
  };
  static const char* kIndex[] = {"I", "J", "K"};
  while (written < loops) {
    int depth = std::min(r.between(1, 3), loops - written);
    bool shared = depth > 1 && r.chance(30);  // the loops of a nest end at one statement
    std::vector<long> ends;
    for (int k = 0; k < depth; ++k) {
      long end = shared && k > 0 ? ends.back() : (label += 5);
      ends.push_back(end);
      d.statement("DO " + num(end) + " " + kIndex[k] + " = 1, " +
                  (r.chance(50) ? "N" : num(r.between(2, 400))));
    }
    written += depth;
    for (int k = depth - 1; k >= 0; --k) {
      std::string idx = kIndex[k];
      d.statement(pick_array() + "(" + idx + ") = " + pick_array() + "(" + idx + ") + " +
                  pick_scalar() + "*" + pick_array() + "(" + idx + "+1)");
      if (r.chance(30))
        d.statement("IF (" + pick_scalar() + " .GT. " + pick_scalar() + ") " + pick_scalar() +
                    " = " + pick_scalar());
      if (k == 0 || !shared) d.statement(ends[static_cast<std::size_t>(k)], "CONTINUE");
    }
  }
  for (int i = 0; i < plain; ++i) {
    d.statement(pick_array() + "(I) = " + pick_array() + "(J) + " + pick_scalar() + "*" +
                pick_scalar());
    if (r.chance(30))
      d.statement("IF (" + pick_scalar() + " .GT. " + pick_scalar() + ") " + pick_scalar() +
                  " = " + pick_scalar());
  }
  d.statement("RETURN");
  d.statement("END");
  d.separator();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  f.close();
  if (!f) {
    std::cerr << "gen_decks: " << path.string() << ": cannot be written\n";
    std::exit(1);
  }
}

struct Entry {
  std::string name;
  long cards;
  std::size_t bytes;
  std::string path;
};

// Writes what `deck` holds so far to `out` and counts it: a long deck goes out piece by piece.
void write_piece(std::ofstream& out, Deck& deck, std::size_t& bytes) {
  std::string text = deck.take();
  bytes += text.size();
  out << text;
}

// One subroutine of `cards` cards, the statements of a realistic unit over and over (comments,
// assignments, logical IFs, GO TO and CONTINUE), and a separator card: what the length of one
// unit costs the report page, whose rows of a unit are its cards and PL/I lines.
Entry long_unit(const std::filesystem::path& dir, const std::string& name, long cards) {
  std::ofstream out(dir / (name + ".deck"), std::ios::binary);
  Deck d;
  std::size_t bytes = 0;
  d.statement("SUBROUTINE LONG(A, N)");
  d.statement("DIMENSION A(1000)");
  for (long label = 10; d.cards() < cards - 3; label = label % 99990 + 10) {
    d.comment("     ACCUMULATE THE PARTIAL SUMS");
    d.statement("SUM = SUM + A(I)*2.5 + SQRT(FLOAT(I))");
    d.statement("IF (SUM .GT. 1.0E6) GO TO " + num(label));
    d.statement(label, "CONTINUE");
    if (d.cards() % 4096 < 4) write_piece(out, d, bytes);
  }
  d.statement("END");
  d.separator();
  write_piece(out, d, bytes);
  out.close();
  if (!out) {
    std::cerr << "gen_decks: " << (dir / (name + ".deck")).string() << ": cannot be written\n";
    std::exit(1);
  }
  return {name, d.cards(), bytes, name + ".deck"};
}

// `cards` blank lines: every one a card of one unit the deck ends inside, and every one
// reported as unrecognizable: a diagnostic and a mark for each card of the page.
Entry blank_cards(const std::filesystem::path& dir, const std::string& name, long cards) {
  write_text(dir / (name + ".deck"), std::string(static_cast<std::size_t>(cards), '\n'));
  return {name, cards, static_cast<std::size_t>(cards), name + ".deck"};
}


// The realistic decks in one pass: every deck gets the units until it holds its cards, so a
// smaller deck is the start of a larger one.
std::vector<Entry> realistic(const std::filesystem::path& dir,
                             const std::vector<std::pair<std::string, long>>& sizes) {
  std::vector<Entry> entries;
  std::vector<std::ofstream> files;
  for (const auto& [name, cards] : sizes) {
    entries.push_back({name, 0, 0, name + ".deck"});
    files.emplace_back(dir / entries.back().path, std::ios::binary);
  }
  SplitMix64 r(20240601);
  Deck d;
  UnitWriter w(d, r);
  std::size_t bytes = 0;
  for (long u = 1; d.cards() < sizes.back().second; ++u) {
    w.unit(u);
    std::string text = d.take();
    bytes += text.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (entries[i].cards >= sizes[i].second) continue;  // that deck is complete
      files[i] << text;
      entries[i].cards = d.cards();
      entries[i].bytes = bytes;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].close();
    if (!files[i]) {
      std::cerr << "gen_decks: " << (dir / entries[i].path).string() << ": cannot be written\n";
      std::exit(1);
    }
  }
  return entries;
}

Entry one_large_unit(const std::filesystem::path& dir, const std::string& name, int names,
                     int loops, int plain) {
  SplitMix64 r(77);
  Deck d;
  large_unit(d, r, names, loops, plain);
  write_text(dir / (name + ".deck"), d.text());
  return {name, d.cards(), d.text().size(), name + ".deck"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_decks OUT_DIR\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir / "batch", ec);
  if (ec) {
    std::cerr << "gen_decks: " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::vector<Entry> entries;
  entries = realistic(dir, {{"realistic_10k", 10'000},
                            {"realistic_100k", 100'000},
                            {"realistic_1m", 1'000'000},
                            {"realistic_10m", 10'000'000}});
  {
    Deck d;
    tiny_units(d, 100000);
    write_text(dir / "tiny_units.deck", d.text());
    entries.push_back({"tiny_units", d.cards(), d.text().size(), "tiny_units.deck"});
  }
  entries.push_back(one_large_unit(dir, "large_unit", 20'000, 5'000, 0));
  // Units of many names and no loops, each ten times the other in every part: the cost of a
  // name as the table grows.
  entries.push_back(one_large_unit(dir, "names_100k", 100'000, 0, 100'000));
  entries.push_back(one_large_unit(dir, "names_1m", 1'000'000, 0, 1'000'000));
  entries.push_back(long_unit(dir, "unit_1m", 1'000'000));
  entries.push_back(blank_cards(dir, "blank_10m", 10'000'000));
  {
    // A thousand decks of a few units each, of different lengths, as a batch job would bring.
    SplitMix64 r(4242);
    long cards = 0;
    std::size_t bytes = 0;
    for (int i = 0; i < 1000; ++i) {
      Deck d;
      UnitWriter w(d, r);
      int units = r.between(1, 8);
      for (int u = 1; u <= units; ++u) w.unit(i * 10 + u);
      char file[32];
      std::snprintf(file, sizeof file, "deck%04d.deck", i);
      write_text(dir / "batch" / file, d.text());
      cards += d.cards();
      bytes += d.text().size();
    }
    entries.push_back({"batch_1000", cards, bytes, "batch"});
  }
  std::string manifest;
  for (const Entry& e : entries)
    manifest += e.name + "\t" + num(e.cards) + "\t" + num(static_cast<long>(e.bytes)) + "\t" +
                e.path + "\n";
  write_text(dir / "manifest.tsv", manifest);
  return 0;
}
