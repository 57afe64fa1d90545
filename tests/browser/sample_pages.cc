// Writes the pages the browser tests open, with what a person should see on them:
//
//   sample_pages OUT_DIR          OUT_DIR/report.html, OUT_DIR/index.html, OUT_DIR/relaxed.html
//                                 and OUT_DIR/expect.json
//   sample_pages OUT_DIR CARDS    OUT_DIR/big.html: a page of about CARDS cards, for timing
//
// The sample deck is made up by hand to hold every kind of row the page knows: continued
// statements, comments, diagnostics, statements not translated, a card discarded after an END,
// a unit lost at the end of the deck, a rewritten card with its original, a PL/I line made from
// several statements, and cards with markup, control bytes and bytes that are not UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/report/index.h"
#include "app/report/page_writer.h"

namespace {

using fort2pli::Output;
using fort2pli::report::IndexRow;
using fort2pli::report::LineRange;
using fort2pli::report::MarkKind;
using fort2pli::report::PageWriter;
using fort2pli::report::Unit;

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// What the browser test checks against: the cards, each with its id and the input line it
// maps as (0: none, for an inserted card standing alone), and for every PL/I line of the page,
// in order, the ranges of input lines it came from.
struct Expect {
  struct Card {
    std::string id;
    long line;
  };
  std::vector<Card> cards;
  std::vector<std::vector<LineRange>> pli;

  void take(const Unit& unit) {
    Unit::CardReader reader(unit);
    for (Unit::Card c; reader.next(c);) {
      std::string id = std::to_string(c.line);
      if (c.inserted > 0) id += "+" + std::to_string(c.inserted);
      cards.push_back({id, c.alone ? 0 : c.line});
    }
    unit.each_source([&](const fort2pli::SourceRun& run, std::size_t, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) pli.emplace_back(run.from, run.from + run.ranges);
    });
  }
  std::string json() const {
    std::string s = "{\"cards\":[";
    for (std::size_t i = 0; i < cards.size(); ++i)
      s += (i ? "," : "") + std::string("{\"id\":\"") + cards[i].id +
           "\",\"line\":" + std::to_string(cards[i].line) + "}";
    s += "],\"pli\":[";
    for (std::size_t i = 0; i < pli.size(); ++i) {
      s += i ? ",[" : "[";
      for (std::size_t j = 0; j < pli[i].size(); ++j)
        s += (j ? ",[" : "[") + std::to_string(pli[i][j].first) + "," +
             std::to_string(pli[i][j].last) + "]";
      s += "]";
    }
    return s + "]}";
  }
};

// A sample page as it is written: each unit is begun afresh and, once filled, told to the
// expectations and written.
class SamplePage {
 public:
  SamplePage(const std::string& path, std::string_view deck, Expect& expect)
      : out_(path), page_(out_, deck), expect_(expect) {}
  Unit& begin(std::string name, long statements) {
    unit_.clear();
    unit_.name = std::move(name);
    unit_.statements = statements;
    return unit_;
  }
  void write() {
    expect_.take(unit_);
    page_.write_unit(unit_);
  }
  fort2pli::report::DeckTotals finish() {
    fort2pli::report::DeckTotals totals = page_.finish();
    out_.close();
    return totals;
  }

 private:
  Output out_;
  PageWriter page_;
  Unit unit_;
  Expect& expect_;
};

void sample_report(const std::string& dir, Expect& expect, fort2pli::report::DeckTotals& totals) {
  SamplePage page(dir + "/report.html", "sample <deck> & co", expect);
  Unit& u = page.begin("FORT", 6);
  u.add_card(1, "C     A COMMENT CARD");
  u.add_card(2, "      DIMENSION A(10)");
  u.add_card(3, "      DO 10 I = 1,");
  u.add_card(4, "     1   10");
  u.add_card(5, "      A(I) = I**2                                                    SEQ00050");
  u.add_card(6, "   10 CONTINUE");
  u.add_card(7, "      EQUIVALENCE (A(1), B)");
  u.add_diagnostic(7, "EQUIVALENCE NOT TRANSLATED IN THIS VERSION");
  u.add_mark({7, 7}, MarkKind::kNotTranslated);
  u.add_card(8, "      X = 1 .LT. 2 <script>alert(1)</script> &amp;");
  u.add_card(9, std::string("      Y = \xAA\x01Z\x7F\t\xC3\xA9\x80\xC9\x00", 20));
  u.add_changed_card(10, "      Z = 3", "      Z == 3");
  u.add_card(11, "      END");
  u.add_pli_line(" /* FORTRAN PROGRAM TRANSLATED TO PL/1 */", {{1, 1}, {11, 11}});
  u.add_pli_line(" FORT: PROCEDURE OPTIONS (MAIN);", {{1, 1}, {11, 11}});
  u.add_pli_line("    DECLARE A(10);", {{2, 2}});
  u.add_pli_line("    /* A COMMENT CARD */", {{1, 1}});
  u.add_pli_line("    DO I=1 TO 10 BY 1;", {{3, 4}});
  u.add_pli_line("       A(I)= (I**2);", {{5, 5}});
  u.add_pli_line("       #10: ", {{6, 6}});
  u.add_pli_line("       END;", {{6, 6}});
  u.add_pli_line("    X = 1 < 2 <script>alert(2)</script>;", {{8, 8}});
  u.add_pli_line("    Y = \xAA;", {{9, 9}});
  u.add_pli_line("    Z = 3;", {{10, 10}});
  u.add_pli_line("    /* an unmapped line */", {});
  u.add_pli_line(" END;", {{1, 1}, {11, 11}});
  page.write();

  page.begin("S2", 3);
  u.add_card(12, "      SUBROUTINE S2(N)");
  u.add_card(13, "      FOO BAR");
  u.add_diagnostic(13, "UNRECOGNIZABLE FORTRAN STATEMENT");
  u.add_mark({13, 13}, MarkKind::kNotTranslated);
  u.add_card(14, "      END");
  u.add_card(15, "      LOST = 1");
  u.add_mark({15, 15}, MarkKind::kDiscardedAfterEnd);
  u.add_pli_line(" S2: PROCEDURE (N);", {{12, 12}, {14, 14}});
  u.add_pli_line(" END;", {{12, 12}, {14, 14}});
  page.write();

  page.begin("S3", 2);
  u.add_card(16, "      SUBROUTINE S3");
  u.add_card(17, "      GOTO 5");
  u.add_diagnostic(17, "UNRECOGNIZABLE FORTRAN STATEMENT");
  u.add_mark({17, 17}, MarkKind::kNotTranslated);
  u.add_card(18, "      END");
  u.add_mark({16, 18}, MarkKind::kUnitLost);
  page.write();

  // A unit longer than the screen, whose declaration comes from a late card: pointing at the
  // card must scroll the PL/I column back to its top.
  page.begin("LONG", 82);
  u.add_card(19, "      SUBROUTINE LONG(A)");
  for (long line = 20; line < 100; ++line)
    u.add_card(line, "      A(" + std::to_string(line) + ") = " + std::to_string(line));
  u.add_card(100, "      END");
  u.add_pli_line(" LONG: PROCEDURE (A);", {{19, 19}, {100, 100}});
  u.add_pli_line("    DECLARE A;", {{97, 97}});
  for (long line = 20; line < 100; ++line)
    u.add_pli_line("    A(" + std::to_string(line) + ")= " + std::to_string(line) + ";",
                   {{line, line}});
  u.add_pli_line(" END;", {{19, 19}, {100, 100}});
  page.write();
  totals = page.finish();
}

void sample_index(const std::string& dir, const fort2pli::report::DeckTotals& sample) {
  std::vector<IndexRow> rows;
  rows.push_back({"sample", sample, ""});
  auto deck = [&](const char* name, long cards, long statements, long not_translated,
                  std::vector<fort2pli::report::MessageCount> by) {
    IndexRow r;
    r.name = name;
    r.totals.cards = cards;
    r.totals.units = cards / 10;
    r.totals.statements = statements;
    r.totals.not_translated = not_translated;
    for (const auto& m : by) r.totals.diagnostics += m.count;
    r.totals.by_message = std::move(by);
    rows.push_back(std::move(r));
  };
  deck("zeta", 120, 100, 0, {});
  deck("alpha", 3000, 2500, 250, {{"UNRECOGNIZABLE FORTRAN STATEMENT", 200, 5},
                                  {"NAMED COMMON NOT TRANSLATABLE", 50, 9}});
  deck("mid dle", 45, 40, 4, {{"NO EQUIVALENT FOR BACKSPACE IN PL/1", 4, 2}});
  IndexRow broken;
  broken.name = "broken";
  broken.fault = "broken.f: No such file or directory";
  rows.push_back(broken);
  Output out(dir + "/index.html");
  fort2pli::report::write_index(out, "sample batch", rows);
  out.close();
}

// A deck as the relaxed reader hands it on, stopped in its second unit: a changed card and the
// continuation card inserted after it, a separator inserted after END, a run of NUL bytes, and
// the unit the translation was stopped in.
void sample_relaxed(const std::string& dir, Expect& expect) {
  SamplePage page(dir + "/relaxed.html", "relaxed", expect);
  Unit& u = page.begin("main program", 2);
  u.add_card(1, "C     READ THROUGH THE RELAXED READER");
  u.add_changed_card(2, "      WRITE (6,10) ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, THETA,",
                     "      print 10, alpha, beta, gamma, delta, epsilon, zeta, eta, theta, iota");
  u.add_inserted_card(2, 1, false, "     1IOTA");
  u.add_card(3, "   10 FORMAT (9F8.2)");
  u.add_card(4, "      END");
  u.add_inserted_card(4, 1, true, "");
  u.add_pli_line(" /* FORTRAN PROGRAM TRANSLATED TO PL/1 */", {{1, 1}, {4, 4}});
  u.add_pli_line(" FORT: PROCEDURE OPTIONS (MAIN);", {{1, 1}, {4, 4}});
  u.add_pli_line("    /* READ THROUGH THE RELAXED READER */", {{1, 1}});
  u.add_pli_line("    PUT FILE (SYSPRINT)EDIT(ALPHA,BETA,GAMMA,DELTA,EPSILON,ZETA,ETA,THETA,",
                 {{2, 2}});
  u.add_pli_line("       IOTA)(R(#10));", {{2, 2}});
  u.add_pli_line("    #10: FORMAT (9F(8,2));", {{3, 3}});
  u.add_pli_line(" END;", {{1, 1}, {4, 4}});
  page.write();

  page.begin("", 0);
  u.add_card(5, "      SUBROUTINE S");
  u.add_card(6, "      X = " + std::string(12, '\0') + "1");
  u.add_card(7, "      Y = 2");
  u.add_mark({5, 7}, MarkKind::kInterrupted);
  u.interrupted_at = 7;
  page.write();
  page.finish();
}

void write_expect(const std::string& dir, const Expect& report, const Expect& relaxed) {
  std::string s = report.json();
  s.pop_back();
  // The text a person sees on the rows with markup and odd bytes (after the line number).
  s += ",\"texts\":{\"8\":" + json_string("      X = 1 .LT. 2 <script>alert(1)</script> &amp;") +
       ",\"9\":" + json_string("      Y = \xC2\xAC\xE2\x90\x81Z\xE2\x90\xA1\xE2\x90\x89\xC3\xA9\xEF\xBF\xBD"
                                 "\xEF\xBF\xBD\xE2\x90\x80") +
       "},\"relaxed\":" + relaxed.json() + "}\n";
  Output out(dir + "/expect.json");
  out.write(s);
  out.close();
}

// A page of about `cards` cards in units of 60: the size of a large deck, for timing.
void big_page(const std::string& dir, long cards) {
  Output out(dir + "/big.html");
  PageWriter page(out, "big");
  Unit u;
  long line = 0;
  std::vector<LineRange> from;
  while (line < cards) {
    u.clear();
    u.name = "S" + std::to_string(line / 60 + 1);
    u.statements = 55;
    u.add_card(++line, "      SUBROUTINE " + u.name + "(A, N)");
    long head = line;
    for (int i = 0; i < 57; ++i) {
      ++line;
      u.add_card(line, "      A(I) = A(I)*2.5 + SQRT(FLOAT(I)) + " + std::to_string(line));
      if (i % 20 == 7) {
        u.add_diagnostic(line, "UNRECOGNIZABLE FORTRAN STATEMENT");
        u.add_mark({line, line}, MarkKind::kNotTranslated);
      } else {
        u.add_pli_line("       A(I)= A(I)*2.5+SQRT(FLOAT(I))+" + std::to_string(line) + ";",
                       {{line, line}});
      }
    }
    u.add_card(++line, "      END");
    u.add_card(++line, "");
    u.add_pli_line(" " + u.name + ": PROCEDURE (A,N);", {{head, head}, {line - 1, line - 1}});
    u.add_pli_line(" END;", {{head, head}, {line - 1, line - 1}});
    page.write_unit(u);
  }
  page.finish();
  out.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: sample_pages OUT_DIR [CARDS]\n");
    return 2;
  }
  std::string dir = argv[1];
  try {
    if (argc == 3) {
      big_page(dir, std::atol(argv[2]));
      return 0;
    }
    Expect expect, relaxed;
    fort2pli::report::DeckTotals totals;
    sample_report(dir, expect, totals);
    sample_index(dir, totals);
    sample_relaxed(dir, relaxed);
    write_expect(dir, expect, relaxed);
  } catch (const fort2pli::EnvError& e) {
    std::fprintf(stderr, "sample_pages: %s\n", e.what());
    return 1;
  }
  return 0;
}
