// The report page writer: escaping of any bytes, the rows a unit becomes, the counts, and the
// batch index. What the pages look like and do in a browser is checked by tests/browser.
#include <signal.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "app/report/index.h"
#include "app/report/page_thread.h"
#include "app/report/recorder.h"
#include "app/report/report.h"
#include "support.h"

namespace fort2pli::report {
namespace {

std::string escaped(std::string_view text, Substitutes how = Substitutes::kMarked) {
  std::string out;
  append_escaped(out, text, how);
  return out;
}

TEST(ReportEscape, EveryByteHasADefinedVisibleForm) {
  struct Case {
    std::string_view in, plain, marked;
  } cases[] = {
      {"A(I) = B", "A(I) = B", "A(I) = B"},
      {"<a href=\"x\">&amp;</a>", "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;",
       "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;"},
      // The PL/I not sign of the translator, and a byte that is no UTF-8 at all.
      {"\xAA=", "\xC2\xAC=", "<span class=x title=\"byte AA\">\xC2\xAC</span>="},
      {"\xC9", "\xEF\xBF\xBD", "<span class=x title=\"byte C9\">\xEF\xBF\xBD</span>"},
      // Control bytes become their control pictures, NUL and DEL included; a run of them is one
      // element naming them all.
      {std::string_view("\0\t\x1F\x7F", 4), "\xE2\x90\x80\xE2\x90\x89\xE2\x90\x9F\xE2\x90\xA1",
       "<span class=x title=\"bytes 00 09 1F 7F\">\xE2\x90\x80\xE2\x90\x89\xE2\x90\x9F\xE2\x90\xA1</span>"},
      // Valid UTF-8 of two, three and four bytes is kept.
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      // A C1 control, though valid UTF-8, has no glyph.
      {"\xC2\x85", "\xEF\xBF\xBD", "<span class=x title=\"bytes C2 85\">\xEF\xBF\xBD</span>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped(c.in, Substitutes::kPlain), c.plain) << c.in;
    EXPECT_EQ(escaped(c.in), c.marked) << c.in;
  }
}

TEST(ReportEscape, MalformedUtf8IsOneSubstituteAByte) {
  const std::string_view replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string_view in;
    std::string_view after;  // what follows the substitutes
    int substitutes;
  } cases[] = {
      {"\xC0\x80", "", 2},          // an overlong NUL
      {"\xED\xA0\x80", "", 3},      // a surrogate
      {"\xE2\x82", "", 2},          // cut short at the end of the text
      {"\xE2\x82X", "X", 2},        // cut short by an ASCII character, which is kept
      {"\xF5\x80\x80\x80", "", 4},  // beyond U+10FFFF
      {"\x80", "", 1},              // a lone continuation byte
  };
  for (const Case& c : cases) {
    std::string want;
    for (int i = 0; i < c.substitutes; ++i) want += replacement;
    want += c.after;
    EXPECT_EQ(escaped(c.in, Substitutes::kPlain), want) << ::testing::PrintToString(c.in);
  }
}

// What a person sees of escaped text: the characters, without the elements around them.
std::u32string seen(std::string_view html) {
  std::string text;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      i = html.find('>', i);
      continue;
    }
    if (html[i] == '&') {
      std::size_t end = html.find(';', i);
      std::string_view name = html.substr(i + 1, end - i - 1);
      text += name == "lt" ? '<' : name == "gt" ? '>' : name == "quot" ? '"' : '&';
      i = end;
      continue;
    }
    text += html[i];
  }
  std::u32string chars;  // decoded from the UTF-8 the page holds
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (text[i + k] & 0x3F);
    chars += c;
    i += n;
  }
  return chars;
}

// A run of bytes shown as substitutes is one element that names them, and a substitute
// repeated more than three times is shown once with its count: a card of odd bytes costs the
// page a few bytes a byte at most, and still takes its columns.
TEST(ReportEscape, ARunOfSubstitutesIsOneElementThatTakesItsColumns) {
  const std::string nul = "\xE2\x90\x80", times = "\xC3\x97", fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, marked;
  } cases[] = {
      {std::string(3, '\0'), "<span class=x title=\"bytes 00 00 00\">" + nul + nul + nul + "</span>"},
      {std::string(4, '\0'), "<span class=x title=\"bytes 00" + times + "4\">" + nul + times + "4 </span>"},
      {std::string(12, '\0'),
       "<span class=x title=\"bytes 00" + times + "12\">" + nul + times + "12" + std::string(8, ' ') +
           "</span>"},
      // Runs end at a character shown as it is; repeats are counted within a run.
      {"\x01\x01\x01\x01\x01" "A\x02\xFF\xFF\xFF\xFF",
       "<span class=x title=\"bytes 01" + times + "5\">\xE2\x90\x81" + times + "5  </span>A"
       "<span class=x title=\"bytes 02 FF" + times + "4\">\xE2\x90\x82" + fffd + times + "4 </span>"},
      {"\xC2\x85\xC2\x85\xC2\x85\xC2\x85\xC2\x85",
       "<span class=x title=\"bytes C2 85" + times + "5\">" + fffd + times + "5  </span>"},
      // A C2 that is no UTF-8 is no repeat of a C2 that begins a character after it.
      {"\xC2\xC2\xA9", "<span class=x title=\"byte C2\">" + fffd + "</span>\xC2\xA9"},
      {"\xC2\xC2\x85", "<span class=x title=\"bytes C2 C2 85\">" + fffd + fffd + "</span>"},
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.in), c.marked) << ::testing::PrintToString(c.in);

  // Every byte that has a substitute, alone, repeated and alternating with another, on a card
  // of 80 columns: a column each, and a bounded cost.
  for (int byte : {0x00, 0x09, 0x1F, 0x7F, 0x80, 0xAA, 0xC9, 0xFF}) {
    for (std::size_t size : {1u, 2u, 3u, 4u, 9u, 10u, 79u, 80u}) {
      std::string same(size, static_cast<char>(byte)), mixed = same;
      for (std::size_t i = 1; i < size; i += 2) mixed[i] = byte == 0x01 ? '\x02' : '\x01';
      for (const std::string& in : {same, mixed}) {
        std::string out = escaped(in);
        EXPECT_EQ(seen(out).size(), size) << ::testing::PrintToString(in);
        EXPECT_LE(out.size(), 40 + (&in == &same ? 2 : 6) * size) << ::testing::PrintToString(in);
      }
    }
  }
}

// The fast copy reads many bytes at a time: every length around its steps, with the one byte
// that needs escaping at every place (or none), must stop exactly where a byte-wise scan does,
// and copy every byte before it (the page goes on from there).
TEST(ReportEscape, CopyPlainStopsAtTheFirstByteToEscape) {
  const char kNotPlain[] = {'&', '<', '>', '"', '\x1F', '\x7F', '\x80', '\xAA', '\xFF', '\0'};
  auto plain_length = [](std::string_view text) {
    std::string out(text.size(), '?');
    std::size_t n = copy_plain(out.data(), text);
    EXPECT_EQ(out.substr(0, n), text.substr(0, n));
    std::string all(text.size(), '?');
    EXPECT_EQ(copy_all_plain(all.data(), text), n == text.size());
    EXPECT_EQ(all, text);
    return n;
  };
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string_view kPlain = " ~ABCXYZ0189+-*/(),.=$'";  // the range's ends included
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += kPlain[(i * 7) % kPlain.size()];
    std::string out(size, '?');
    EXPECT_EQ(copy_plain(out.data(), text), size) << size;
    EXPECT_EQ(out, text) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (char c : kNotPlain) {
        std::string bad = std::string(size, 'A');
        bad[at] = c;
        EXPECT_EQ(plain_length(bad), at) << "size " << size << " at " << at << " byte " << +c;
        bad.back() = '<';  // a second one after it changes nothing
        EXPECT_EQ(plain_length(bad), at) << "size " << size << " at " << at;
      }
    }
  }
}

TEST(ReportEscape, CopyPlainKnowsEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    bool plain = byte >= 0x20 && byte < 0x7F && byte != '&' && byte != '<' && byte != '>' &&
                 byte != '"';
    for (std::size_t size : {5u, 12u, 40u}) {  // each way of reading: bytes, halves, sixteens
      std::string text(size, 'A'), out(size, '?');
      text[3] = static_cast<char>(byte);
      EXPECT_EQ(copy_plain(out.data(), text), plain ? size : 3u) << byte << " in " << size;
      EXPECT_EQ(copy_all_plain(out.data(), text), plain) << byte << " in " << size;
    }
  }
}

// A page written to memory, with the unit the tests fill in.
struct Page {
  std::string html;
  Output out{&html, "report.html"};
  PageWriter writer{out, "deck"};
  Unit unit;

  void write() {
    writer.write_unit(unit);
    unit.clear();
    writer.flush();
    out.flush();
  }
  std::size_t count(const std::string& pattern) const {
    std::regex re(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(html.begin(), html.end(), re), std::sregex_iterator()));
  }
};

// The script between a page's tags, and whether its policy allows that script alone.
std::string script_of(const std::string& html) {
  std::size_t from = html.find("<script>") + 8;
  return html.substr(from, html.find("</script>", from) - from);
}

bool policy_allows_only(const std::string& html, const std::string& script) {
  std::string policy = "content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'sha256-" +
                       std::string(ScriptSource(script).text()) +
                       "'; base-uri 'none'; form-action 'none'\">";
  return html.find(policy) != std::string::npos;
}

TEST(ReportPage, IsSelfContainedAndAsksForNothing) {
  Page page;
  page.unit.add_card(1, "      END");
  page.write();
  page.writer.finish();
  EXPECT_EQ(page.html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_TRUE(policy_allows_only(page.html, script_of(page.html)));
  EXPECT_EQ(page.count("src=|<link|url\\(|@import|https?:"), 0u);
  EXPECT_EQ(page.count("<script>"), 1u);
  EXPECT_NE(page.html.find("</html>\n"), std::string::npos);
}

// The hash of the policy: SHA-256 in base64, at compile time as at run time, checked on the
// examples of its standard and on lengths around the ends of its blocks.
TEST(ReportPolicy, HashesAsTheStandardSays) {
  static_assert(ScriptSource("abc").digest[0] == 'u' && ScriptSource("abc").digest[43] == '=');
  struct Case {
    std::string in;
    std::string_view digest;
  } cases[] = {
      {"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
      {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
      {std::string(55, 'x'), "1eKFaDzU78AtAhpcYgFGlJWJAQBdb3HongmJ+sd+QHI="},
      {std::string(56, 'x'), "BMJiYTcO51QVSdFt7jIMcj4/0UZx5moJmv4KN3wWiI4="},
      {std::string(64, 'x'), "fOEAlx9k5wAej+WlGXPs3+HO1Cvv5+6NX9YhlQa1OTw="},
      {std::string(1000000, 'a'), "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA="},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptSource(c.in).text(), c.digest) << c.in.size();
  std::string index;
  Output out(&index, "index.html");
  write_index(out, "batch", {});
  EXPECT_TRUE(policy_allows_only(index, script_of(index)));
}

TEST(ReportPage, IsWrittenUnitByUnitWithTheCountsLast) {
  Page page;
  page.unit.name = "FIRST";
  page.unit.add_card(1, "      X = 1");
  page.unit.add_card(2, "      END");
  page.unit.add_pli_line("    X= 1;", {{1, 1}});
  page.writer.write_unit(page.unit);
  page.unit.clear();
  // The units go out as the writer's buffer fills, long before the end; the counts are not
  // known yet.
  long line = 3;
  while (page.html.find("<p\nid=2>      END") == std::string::npos && line < 10000) {
    page.unit.add_card(line++, "      X = 1" + std::string(61, ' ') + "00000010");
    page.writer.write_unit(page.unit);
    page.unit.clear();
  }
  EXPECT_LT(line, 2000);  // 128 KiB of the page at most wait in the writer
  EXPECT_EQ(page.html.find("id=\"summary\""), std::string::npos);
  page.writer.finish();
  EXPECT_LT(page.html.find("\nid=" + std::to_string(line - 1) + ">"),
            page.html.find("id=\"summary\""));
}

TEST(ReportPage, CardsCarryTheirDiagnosticsMarksAndOriginals) {
  Page page;
  Unit& u = page.unit;
  u.add_card(10, "      FOO");
  u.add_card(11, "     1BAR");
  u.add_card(12, "      END");
  u.add_changed_card(13, "      Y = 2", "      Y == 2");
  // Given out of order: each still lands on its line.
  u.add_diagnostic(12, "SECOND");
  u.add_diagnostic(11, "FIRST");
  u.add_mark({10, 11}, MarkKind::kNotTranslated);
  u.add_diagnostic(40, "AFTER THE LAST CARD");
  page.write();
  const std::string& h = page.html;
  // The mark's class on both its cards, its text once, on the first.
  EXPECT_NE(h.find("<p\nclass=\"nt \" id=10>      FOO<span class=m>not translated</span><p"),
            std::string::npos);
  EXPECT_NE(h.find("<p\nclass=\"nt \" id=11>     1BAR<span class=d>FIRST</span><p"),
            std::string::npos);
  EXPECT_NE(h.find("<p\nid=12>      END<span class=d>SECOND</span><p"), std::string::npos);
  EXPECT_NE(h.find("id=13>      Y = 2<span class=o"), std::string::npos);
  EXPECT_NE(h.find("<i>before</i>      Y == 2</span>"), std::string::npos);
  // Said of a line no card has: shown on a row of its own after the last card.
  EXPECT_NE(h.find("<p\n><span class=d>AFTER THE LAST CARD</span></div>"), std::string::npos);
  // The diagnostics list, in line order, jumps to the cards.
  std::size_t list = h.find("<nav class=\"dl\">");
  ASSERT_NE(list, std::string::npos);
  EXPECT_LT(h.find("href=\"#11\"", list), h.find("href=\"#12\"", list));
}

TEST(ReportPage, PliLinesNameTheirInputLines) {
  Page page;
  page.unit.add_card(1, "      SUBROUTINE S");
  page.unit.add_card(2, "      END");
  page.unit.add_pli_line(" S: PROCEDURE;", {{1, 1}, {2, 2}});
  page.unit.add_pli_line("    X= A(1)+B;", {{3, 5}});
  page.unit.add_pli_line("    /* unmapped */", {});
  page.write();
  EXPECT_NE(page.html.find("<p\ndata-c=1,2> S: PROCEDURE;<p"), std::string::npos);
  EXPECT_NE(page.html.find("<p\ndata-c=3-5>    X= A(1)+B;<p"), std::string::npos);
  EXPECT_NE(page.html.find("<p\n>    /* unmapped */</div>"), std::string::npos);
}

// The page copies plain stretches many bytes at a time and replaces markup characters in place:
// every row must still read as append_escaped writes its text, wherever the bytes to escape
// fall, for a card (its sequence field apart) and a PL/I line alike.
TEST(ReportPage, RowsReadAsAppendEscapedWritesThem) {
  const std::string_view pieces[] = {"<", "A<=B&C", "\"\"", "\xAA=", "<\xC9>", "&\x01&",
                                     "\xC3\xA9<"};
  for (std::string_view piece : pieces) {
    for (std::size_t before = 0; before + piece.size() <= 72; before += 5) {
      std::string text = std::string(before, 'A') + std::string(piece) + "ZZ";
      Page page;
      page.unit.add_card(7, text.substr(0, 72));
      page.unit.add_pli_line(text, {{7, 7}});
      page.write();
      std::string want;
      append_escaped(want, text);
      std::string card_want;
      append_escaped(card_want, text.substr(0, 72));
      EXPECT_NE(page.html.find("<p\nid=7>" + card_want + "</div>"), std::string::npos)
          << ::testing::PrintToString(text);
      EXPECT_NE(page.html.find("<p\ndata-c=7>" + want + "</div>"), std::string::npos)
          << ::testing::PrintToString(text);
    }
  }
}

// Numbers are written from the last one kept as text: one more, the same, or any other must
// all come out right, across every carry into a new digit.
TEST(ReportPage, LineNumbersAcrossEveryCarry) {
  Page page;
  const long lines[] = {1,     2,     9,     10,     11,     19,     20,     99,
                        100,   101,   999,   1000,   1000,   1001,   1099,   1100,
                        9999,  10000, 99999, 100000, 129999, 130000, 999999, 1000000,
                        123456789012345678};
  std::string want_ids, want_sources;
  for (long line : lines) {
    page.unit.add_card(line, "      X = 1");
    want_ids += " " + std::to_string(line);
  }
  // Sources go back as well as forth; the same number twice in a row, and one more.
  const LineRange sources[] = {{8, 9}, {8, 9}, {9, 10}, {3, 3}, {99, 101}, {5, 1000}, {1001, 1001}};
  for (const LineRange& from : sources) {
    page.unit.add_pli_line("    X = 1;", {from});
    want_sources += " " + std::to_string(from.first);
    if (from.last != from.first) want_sources += "-" + std::to_string(from.last);
  }
  page.write();
  std::string ids, found_sources;
  std::regex id("\nid=([0-9]+)>"), source("\ndata-c=([0-9-]+)>");
  for (std::sregex_iterator m(page.html.begin(), page.html.end(), id), end; m != end; ++m)
    ids += " " + (*m)[1].str();
  for (std::sregex_iterator m(page.html.begin(), page.html.end(), source), end; m != end; ++m)
    found_sources += " " + (*m)[1].str();
  EXPECT_EQ(ids, want_ids);
  EXPECT_EQ(found_sources, want_sources);
  EXPECT_NE(page.html.find("lines 1\xE2\x80\x93" "123456789012345678, 7 PL/I lines"),
            std::string::npos);
}

TEST(ReportPage, CountsWhatItShowed) {
  Page page;
  Unit& u = page.unit;
  u.statements = 4;
  for (long line = 1; line <= 5; ++line) u.add_card(line, "      X = 1");
  u.add_diagnostic(2, "UNRECOGNIZABLE FORTRAN STATEMENT");
  u.add_diagnostic(3, "NAMED COMMON NOT TRANSLATABLE");
  u.add_diagnostic(4, "UNRECOGNIZABLE FORTRAN STATEMENT");
  u.add_mark({2, 2}, MarkKind::kNotTranslated);
  u.add_mark({4, 4}, MarkKind::kNotTranslated);
  u.add_mark({6, 6}, MarkKind::kDiscardedAfterEnd);
  u.add_pli_line(" END;", {{5, 5}});
  page.write();
  u.statements = 1;
  u.add_card(6, "      END");
  u.add_mark({6, 6}, MarkKind::kUnitLost);
  page.write();
  const DeckTotals& t = page.writer.finish();
  EXPECT_EQ(t.cards, 6);
  EXPECT_EQ(t.units, 1);
  EXPECT_EQ(t.units_lost, 1);
  EXPECT_EQ(t.statements, 5);
  EXPECT_EQ(t.not_translated, 2);
  EXPECT_EQ(t.cards_discarded, 1);
  EXPECT_EQ(t.diagnostics, 3);
  ASSERT_EQ(t.by_message.size(), 2u);
  EXPECT_EQ(t.by_message[0].message, "UNRECOGNIZABLE FORTRAN STATEMENT");
  EXPECT_EQ(t.by_message[0].count, 2);
  EXPECT_EQ(t.by_message[0].first_line, 2);
  EXPECT_EQ(t.by_message[1].count, 1);
  EXPECT_NE(page.html.find("<b>6</b> cards"), std::string::npos);
  EXPECT_NE(page.html.find("<b>1</b> unit lost"), std::string::npos);
}

// Units of every size, some larger than a batch of the page thread, with the diagnostics,
// marks and sources that make each row different.
void fill_unit(Unit& unit, long& line, int i) {
  int cards = i % 7 == 0 ? 4000 : 1 + i % 13;
  for (int c = 0; c < cards; ++c, ++line) {
    unit.add_card(line, "      X" + std::to_string(line) + " = " + std::to_string(i));
    unit.add_pli_line("    X" + std::to_string(line) + " = " + std::to_string(i) + ";",
                      {{line, line}});
  }
  if (i % 3 == 0) unit.add_diagnostic(line - 1, "UNKNOWN STATEMENT TYPE");
  if (i % 5 == 0) unit.add_mark({line - 1, line - 1}, MarkKind::kNotTranslated);
  unit.name = i % 2 ? "S" + std::to_string(i) : "";
}

// Hands `count` such units to `sink`, each of them left empty for the next, and going to the
// files of `place` past its bound (null: held in memory).
void take_units(UnitSink& sink, int count, SpillPlace* place = nullptr) {
  Unit unit;
  long line = 1;
  for (int i = 0; i < count; ++i) {
    unit.spill_to(place);
    fill_unit(unit, line, i);
    sink.take(unit);
    EXPECT_TRUE(unit.cards() == 0 && unit.pli_lines() == 0);
  }
}

// The page thread writes the units in the order taken, as the writer alone would, also those
// of its units that went to files.
TEST(ReportPageThread, WritesThePageTheWriterWrites) {
  std::string alone_html, threaded_html;
  {
    Output out(&alone_html, "report.html");
    PageWriter writer(out, "deck");
    take_units(writer, 200);
    writer.finish();
  }
  testing::TempDir dir;
  SpillPlace place{dir.str(), 16 << 10};
  Output out(&threaded_html, "report.html");
  PageWriter writer(out, "deck");
  PageThread thread(writer);
  take_units(thread, 200, &place);
  const DeckTotals& totals = thread.finish();
  EXPECT_EQ(totals.units, 200);
  EXPECT_EQ(threaded_html.size(), alone_html.size());
  EXPECT_TRUE(threaded_html == alone_html);
}

// A disk that fills while the page is written: the fault of the writer's thread reaches the
// translation (the next unit handed over, or the end), and nothing waits for ever.
TEST(ReportPageThread, AFaultOfThePageReachesTheTranslation) {
  struct FullAfter : OutputSink {
    std::size_t room;
    void take(std::string_view bytes) override {
      if (bytes.size() > room) throw EnvError("report.html: No space left on device");
      room -= bytes.size();
    }
  };
  for (std::size_t room : {std::size_t{0}, std::size_t{10000}, std::size_t{300000}}) {
    SCOPED_TRACE(room);
    FullAfter full;
    full.room = room;
    Output out(full, "report.html");
    PageWriter writer(out, "deck");
    std::string fault;
    try {
      PageThread thread(writer);
      take_units(thread, 400);
      thread.finish();
    } catch (const EnvError& e) {
      fault = e.what();
    }
    EXPECT_EQ(fault, "report.html: No space left on device");
  }
  // A page abandoned halfway (the translation met a fault of its own) is not waited for.
  std::string html;
  Output out(&html, "report.html");
  PageWriter writer(out, "deck");
  {
    PageThread thread(writer);
    take_units(thread, 8);
  }
  EXPECT_EQ(html.find("</html>"), std::string::npos);
}

// The recorder makes units of what a translation tells: a rewritten card keeps its original,
// each PL/I line gets the run of its work file that covers it, a unit the deck ends inside is
// marked lost, and an empty one is not shown.
TEST(ReportRecorder, BuildsUnitsFromTheTranslation) {
  std::string html;
  Output out(&html, "report.html");
  PageWriter writer(out, "deck");
  PageRecorder recorder(writer);
  recorder.card_rewritten(2, "      X=1;");
  recorder.card(1, "      SUBROUTINE S");
  recorder.card(2, "      X = 1");
  recorder.card(3, "      END");
  recorder.card(4, "      STRAY");
  recorder.discarded(4);
  // Written at once: the recorder may keep views of the texts that last.
  for (const char* line : {" S:PROCEDURE;", "    DECLARE Y FLOAT;"}) recorder.pli_line(line, true);
  recorder.pli_line(std::string("    X = 1;"), false);  // a copy, for this one goes
  // DECLIST's second line is past its runs; PRGLIST's second run is past its lines (a work
  // file whose items did not all read back).
  Records<SourceRun> declist, prglist, none;
  declist.push_back({1, 2, {{1, 1}, {3, 3}}});
  prglist.push_back({1, 1, {{2, 2}, {}}});
  prglist.push_back({1, 1, {{3, 3}, {}}});
  recorder.unit_end({"S", true, 2, &declist, &prglist, 2, 1});
  EXPECT_TRUE(declist.empty() && prglist.empty()) << "taken, empty records left in their place";
  recorder.card(5, "      Y = 2");
  recorder.card(6, "      END");
  recorder.unit_end({"", false, 1, &none, &none, 0, 0});
  recorder.unit_end({"", false, 0, &none, &none, 0, 0});  // the deck ended after a separator card
  const DeckTotals& t = writer.finish();
  EXPECT_EQ(t.cards, 6);
  EXPECT_EQ(t.units, 1);
  EXPECT_EQ(t.units_lost, 1);
  EXPECT_EQ(t.statements, 3);
  EXPECT_EQ(t.cards_discarded, 1);
  EXPECT_NE(html.find("id=2>      X = 1<span class=o"), std::string::npos);
  EXPECT_NE(html.find("<i>before</i>      X=1;</span>"), std::string::npos);
  EXPECT_NE(html.find("<p\nclass=\"dc \" id=4>"), std::string::npos);
  EXPECT_NE(html.find("<p\nclass=\"lost \" id=5>"), std::string::npos);
  EXPECT_NE(html.find("<p\nclass=\"lost \" id=6>"), std::string::npos);
  EXPECT_NE(html.find("<p\ndata-c=1,3> S:PROCEDURE;<p\n>    DECLARE Y FLOAT;<p\ndata-c=2>    "
                      "X = 1;</div>"),
            std::string::npos);
  EXPECT_NE(html.find("Unit 1: S<small>"), std::string::npos);
  EXPECT_EQ(html.find("Unit 3"), std::string::npos);
}

// A deck that raises the stop flag as it hands out the card of line `stop_at`, as a signal
// would while that card is read; 0 raises it before the first.
class StoppingDeck final : public LineSource {
 public:
  StoppingDeck(std::string_view bytes, long stop_at, StopFlag& stop)
      : deck_(bytes), stop_at_(stop_at), stop_(stop) {
    if (stop_at == 0) stop_ = SIGINT;
  }
  bool next_line(std::string_view& line, bool& overlong) override {
    bool read = deck_.next_line(line, overlong);
    if (read && deck_.line_number() == stop_at_) stop_ = SIGINT;
    return read;
  }
  long line_number() const override { return deck_.line_number(); }
  const std::string& name() const override { return deck_.name(); }
  void stop_on(const StopFlag* stop) override { deck_.stop_on(stop); }

 private:
  DeckReader deck_;
  long stop_at_;
  StopFlag& stop_;
};

// An interrupted page says so at its top, whether the translation stopped inside a unit,
// between two, or before any card; the unit it stopped in is marked, not lost to the deck.
TEST(ReportPage, AnInterruptedPageSaysWhereItStopped) {
  const std::string deck =
      "      X = 1\n      GOTO 10\n      END\n\n"          // lines 1-4
      "      SUBROUTINE S\n      Y = 2\n      END\n\n"     // 5-8
      "      Z = 3\n      W = 4\n      V = 5\n      END\n\n";  // 9-13
  const std::string kNotFinished = "unit not finished: the translation was interrupted in it";
  struct Case {
    long stop_at;
    std::string said;
    long units, cards;
    bool unit_cut;
  } cases[] = {
      {10, "stopped at card <a href=\"#10\">10</a>; units after it are not shown", 2, 10, true},
      {8, "stopped at card <a href=\"#8\">8</a>; units after it are not shown", 2, 8, false},
      {0, "stopped before the first card; units after it are not shown", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at);
    testing::TempDir dir;
    StopFlag stop{0};
    StoppingDeck cards(deck, c.stop_at, stop);
    std::string listing, messages;
    Output listing_out(&listing, "standard output"), messages_out(&messages, "standard error");
    Options options;
    options.dir = dir.str();
    options.stop = &stop;
    DeckTotals totals;
    std::string path = (dir.path() / "report.html").string();
    Translation run = run_translation_with_page(cards, nullptr, listing_out, messages_out,
                                                options, {path, "deck"}, totals);
    ASSERT_EQ(run.fault, "");
    EXPECT_EQ(run.stats.stopped_by, SIGINT);
    std::string page = testing::read_file(path).value_or("");
    EXPECT_NE(page.find("<section id=\"summary\"><p class=\"stop\">interrupted: the translation " +
                        c.said + "</p>"),
              std::string::npos);
    EXPECT_EQ(totals.interrupted_at, c.stop_at);
    EXPECT_EQ(totals.units, c.units);
    EXPECT_EQ(totals.cards, c.cards);
    EXPECT_EQ(totals.units_lost, 0);
    EXPECT_EQ(page.find("unit lost"), std::string::npos);
    EXPECT_EQ(page.find(kNotFinished) != std::string::npos, c.unit_cut);
    if (c.unit_cut) {
      EXPECT_NE(page.find("<p\nclass=\"lost \" id=9>"), std::string::npos);
    }
    EXPECT_NE(page.find("</html>\n"), std::string::npos);
  }
}

// A tape holds its records in memory up to its bound and goes on in a file past it: every
// record comes back whole and in order, wherever the pieces it is read in end, records larger
// than a piece and than the bound included; its memory stays at the bound.
TEST(ReportTape, ReadsBackWhatWentToItsFile) {
  testing::TempDir dir;
  const std::size_t kLarge = 300 << 10;  // more than a piece read back
  for (std::size_t bound : {std::size_t{64}, std::size_t{4096}, SpillPlace::kHeldAtMost}) {
    SCOPED_TRACE(bound);
    SpillPlace place{dir.str(), bound};
    Tape tape;
    tape.spill_to(&place);
    auto record = [&](int i) {
      std::uint32_t size = i % 1000 == 999 ? kLarge : static_cast<std::uint32_t>(i * 37 % 300);
      std::string r(sizeof size, '\0');
      std::memcpy(r.data(), &size, sizeof size);
      for (std::uint32_t k = 0; k < size; ++k) r += static_cast<char>('A' + (i + k) % 26);
      return r;
    };
    for (int round = 0; round < 2; ++round) {  // cleared, the tape serves again
      for (int i = 0; i < 5000; ++i) tape.append(record(i).data(), record(i).size());
      EXPECT_LE(tape.capacity(), std::max(bound, kLarge + 4));
      TapeReader reader(tape);
      for (int i = 0; i < 5000; ++i) {
        std::uint32_t size;
        const char* p = reader.need(sizeof size);
        ASSERT_NE(p, nullptr) << i;
        std::memcpy(&size, p, sizeof size);
        p = reader.need(sizeof size + size);
        ASSERT_EQ(std::string(p, sizeof size + size), record(i)) << i;
        reader.skip(sizeof size + size);
      }
      EXPECT_EQ(reader.need(1), nullptr);
      tape.clear();
      EXPECT_TRUE(tape.empty());
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the files have no names";
}

// A tape whose file cannot be made drops what it held, reads as empty, and tells its place,
// which keeps the first fault: that loses the page (report.cc drops it), not the translation,
// which goes on to its end as it would without a page.
TEST(ReportTape, AFileThatCannotBeMadeLosesThePageNotTheRun) {
  testing::TempDir dir;
  std::optional<std::string> tmpdir;
  if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
  ::setenv("TMPDIR", "/nonexistent-folder", 1);
  SpillPlace place("/nonexistent-folder", 64);
  Tape tape;
  tape.spill_to(&place);
  std::string record(40, 'x');
  for (int i = 0; i < 3; ++i) tape.append(record.data(), record.size());
  EXPECT_EQ(TapeReader(tape).need(1), nullptr);

  std::string deck;
  for (int i = 0; i < 500; ++i) deck += "      X = " + std::to_string(i) + "\n";
  deck += "      END\n\n";
  std::string html, listing, messages;
  Output out(&html, "report.html"), listing_out(&listing, "listing"),
      messages_out(&messages, "messages");
  PageWriter writer(out, "deck");
  PageRecorder recorder(writer, &place);
  Options options;
  options.dir = dir.str();
  options.observer = &recorder;
  DeckReader cards(deck);
  Translation run = run_translation(cards, listing_out, messages_out, options);
  if (tmpdir)
    ::setenv("TMPDIR", tmpdir->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(run.stats.units, 1);
  EXPECT_EQ(testing::read_file(dir.path() / "PUNLIST"), testing::punlist_of(deck));
  EXPECT_TRUE(place.failed());
  EXPECT_EQ(place.fault(),
            "temporary file of the report page in /nonexistent-folder: No such file or directory");
}

// A long unit with every kind of row: changed and inserted cards, diagnostics and marks (some
// told out of line order), PL/I lines copied and kept as views, and runs of PRGLIST told
// before its end or with it.
void fill_long_unit(Unit& u, bool runs_early, std::deque<std::string>& lasting) {
  u.name = "LONG";
  u.statements = 3000;
  Records<SourceRun> declist, prglist;
  declist.push_back({1, 1, {{1, 1}, {}}});
  u.add_pli_line("    DECLARE A(3000);");
  for (long line = 1; line <= 3000; ++line) {
    std::string n = std::to_string(line), card = "      A(" + n + ") = B + " + std::string(line % 50, 'C');
    if (line % 97 == 0)
      u.add_changed_card(line, card, "      a(" + n + ")=b+c");
    else
      u.add_card(line, card);
    if (line % 101 == 0) u.add_inserted_card(line, 1, false, "     1+ D");
    if (line % 89 == 0) {
      u.add_diagnostic(line, "UNRECOGNIZABLE FORTRAN STATEMENT");
      u.add_mark({line, line}, MarkKind::kNotTranslated);
      continue;
    }
    if (line % 2) {
      u.add_pli_line("    A(" + n + ")= B+" + std::string(line % 50, 'C') + ";");
    } else {
      lasting.push_back("    A(" + n + ")= B;");
      u.add_pli_line_view(lasting.back());
    }
    prglist.push_back({1, 1, {{line, line}, {}}});
    if (runs_early && prglist.size() == 700) u.add_early_runs(prglist);
  }
  u.add_diagnostic(5, "TOLD LATE");
  u.add_mark({1, 3000}, MarkKind::kUnitLost);
  u.add_mark({3001, 3001}, MarkKind::kDiscardedAfterEnd);
  u.take_map(&declist, 1, &prglist, u.pli_lines() - 1);
}

// A unit in files, its runs told early, is written as the same unit held in memory.
TEST(ReportPage, AUnitInFilesIsWrittenAsOneInMemory) {
  std::deque<std::string> lasting;
  Page held;
  fill_long_unit(held.unit, false, lasting);
  held.write();
  testing::TempDir dir;
  SpillPlace place{dir.str(), 512};
  Page spilled;
  spilled.unit.spill_to(&place);
  fill_long_unit(spilled.unit, true, lasting);
  EXPECT_GT(spilled.unit.size_in_bytes(), 200000u);
  EXPECT_LT(spilled.unit.capacity_in_bytes(), 65536u) << "the texts are in files";
  spilled.write();
  EXPECT_EQ(spilled.html.size(), held.html.size());
  EXPECT_TRUE(spilled.html == held.html);
  EXPECT_NE(held.html.find("<b>5</b><i>LONG</i>TOLD LATE"), std::string::npos);
}

// A unit longer than the runs the translator holds: its runs, offered as they fill, still map
// every PL/I line to its card.
TEST(ReportRecorder, MapsALongUnitWhoseRunsCameEarly) {
  std::string deck;
  const long kStatements = 10000;
  for (long i = 1; i <= kStatements; ++i) deck += "      X = " + std::to_string(i) + "\n";
  deck += "      END\n\n";
  testing::TempDir dir;
  RunSettings settings;
  settings.page = (dir.path() / "report.html").string();
  std::string page = testing::translate(deck, dir.path(), settings).page.value_or("");
  long mapped = 0;
  for (long i = 1; i <= kStatements; ++i) {
    std::string row = "<p\ndata-c=" + std::to_string(i) + ">    X= " + std::to_string(i) + ";";
    mapped += page.find(row) != std::string::npos;
  }
  EXPECT_EQ(mapped, kStatements);
}

TEST(ReportPage, AFileThatCannotBeWrittenIsAFaultNamingIt) {
  Output out("/nonexistent-folder/report.html");
  PageWriter writer(out, "deck");
  try {
    writer.finish();
    FAIL() << "no fault";
  } catch (const EnvError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/report.html"), std::string::npos);
  }
}

TEST(ReportIndex, RowsLinksFaultsAndTotals) {
  std::vector<IndexRow> rows(5);
  rows[0].name = "a b";
  rows[0].totals.cards = 10;
  rows[0].totals.units = 2;
  rows[0].totals.statements = 8;
  rows[0].totals.not_translated = 2;
  rows[0].totals.diagnostics = 2;
  rows[0].totals.by_message = {{"ONE", 2, 3}};
  rows[1].name = "../up";
  rows[1].totals.cards = 5;
  rows[1].totals.statements = 5;
  rows[1].totals.diagnostics = 1;
  rows[1].totals.by_message = {{"TWO", 1, 1}};
  rows[2].name = "gone";
  rows[2].fault = "gone.f: No such file <or> directory";
  // Interrupted: their pages show what was done up to the stop.
  rows[3].name = "stopped";
  rows[3].totals.interrupted_at = 7;
  rows[4].name = "early";
  rows[4].totals.interrupted_at = 0;
  std::string html;
  Output out(&html, "index.html");
  write_index(out, "batch", rows);
  // Names stay in their folder and in their attribute.
  EXPECT_NE(html.find("<a href=\"a%20b/report.html\">a b</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"..%2Fup/report.html\">../up</a>"), std::string::npos);
  // A column for each kind of diagnostic, with the decks that gave none at 0.
  EXPECT_NE(html.find("<button>ONE</button></th><th class=\"n k\"><button>TWO</button>"),
            std::string::npos);
  EXPECT_NE(html.find("<td data-v=\"2\">2</td><td data-v=\"0\">0</td><td class=\"f\">"),
            std::string::npos);
  EXPECT_NE(html.find("<td>gone</td>"), std::string::npos);
  EXPECT_NE(html.find("gone.f: No such file &lt;or&gt; directory"), std::string::npos);
  EXPECT_EQ(html.find("gone/report.html"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"stopped/report.html\">stopped</a>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"f\">interrupted at card 7</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"early/report.html\">early</a>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"f\">interrupted before the first card</td></tr>"),
            std::string::npos);
  // Totals: 15 cards, 11 of 13 statements translated, one fault, two decks interrupted.
  std::size_t foot = html.find("<tfoot>");
  ASSERT_NE(foot, std::string::npos);
  EXPECT_NE(html.find("<td>5 decks</td><td data-v=\"15\">15</td>", foot), std::string::npos);
  EXPECT_NE(html.find("<td data-v=\"0.846154\">", foot), std::string::npos);
  EXPECT_NE(html.find("1 fault, 2 interrupted</td>", foot), std::string::npos);
}

}  // namespace
}  // namespace fort2pli::report
