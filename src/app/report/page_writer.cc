// The report page: plain HTML with a small inline style sheet and script.
#include "app/report/page_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace fort2pli::report {

namespace {

constexpr std::string_view kPageStyle = R"css(
:root{--fg:#1b1f24;--dim:#6a737d;--line:#d8dee4;--hl:#fff3b0;--bad:#b42318;--badbg:#fde8e6;
--drop:#eef0f3;--link:#0b57d0}
*{box-sizing:border-box}
body{margin:0;color:var(--fg);background:#fff;font:14px/1.4 system-ui,sans-serif}
#page{display:flex;flex-direction:column;padding:0 1rem 2rem}
#top{order:0}#summary{order:1}.dl{order:2}.u{order:3}#end{order:4}
h1{font-size:1.3rem;margin:1rem 0 .3rem}h2{font-size:1rem;margin:1rem 0 .3rem}
.counts{display:flex;flex-wrap:wrap;gap:.3rem 1.2rem;margin:.3rem 0}.counts b{font-size:1.1rem}
table.bym{border-collapse:collapse;margin:.4rem 0}
.bym td,.bym th{border-bottom:1px solid var(--line);padding:.15rem .6rem;text-align:left}
.bym td.n{text-align:right;font-variant-numeric:tabular-nums}
.dl{margin:0;padding:0 0 0 .2rem;font:12px/1.5 ui-monospace,monospace}
.dl a{display:block;color:var(--link);text-decoration:none}.dl a:hover{text-decoration:underline}
.dl b{display:inline-block;min-width:7ch;text-align:right;margin-right:1ch;font-weight:normal}
.dl i{font-style:normal;color:var(--dim);margin-right:1ch}
.u{margin-top:1.2rem;border-top:2px solid var(--line);content-visibility:auto;
contain-intrinsic-size:auto 30rem}
.u h2 small{font-weight:normal;color:var(--dim);margin-left:.8rem}
.cols{display:grid;grid-template-columns:minmax(0,calc(88ch + 1rem)) minmax(0,1fr);gap:1rem;
align-items:start;font:12.5px/1.45 ui-monospace,monospace}
.k,.q{position:relative;max-height:85vh;overflow:auto;border:1px solid var(--line);
padding:.2rem 0}
.k::before,.q::before{display:block;color:var(--dim);font:11px system-ui,sans-serif;
padding:0 .4rem .2rem}
.k::before{content:"cards"}.q::before{content:"PL/I"}
.k>p,.q>p{margin:0;padding:0 .4rem;min-height:1.45em;white-space:pre}
.k>p{scroll-margin-top:5rem}
.k>p::before,.o>i{display:inline-block;width:6ch;margin-right:1ch;text-align:right;
color:var(--dim);font-style:normal}
.k>p::before{content:attr(id)}
.k>p>i{font-style:normal;color:var(--dim)}
.d,.m,.o{display:block}
.d,.m{white-space:pre-wrap;margin-left:7ch;font:12px/1.4 system-ui,sans-serif}
.d{color:var(--bad);font-weight:600}.d::before{content:"** "}
.m{color:var(--bad);font-style:italic}.m::before{content:"[ "}.m::after{content:" ]"}
.o{color:var(--dim)}
.nt{background:var(--badbg)}.dc,.lost{background:var(--drop)}
.x{outline:1px dotted var(--dim);outline-offset:-1px}
.stop{color:var(--bad);font-weight:600;margin:.6rem 0}
.hl,.k>p:target{background:var(--hl)!important}
@media print{
#page{padding:0}.u{content-visibility:visible;break-inside:auto}
.cols{font-size:7pt}.k,.q{max-height:none;overflow:visible;border:none}
.d,.m{font-size:7pt}a{color:inherit!important}
@page{size:landscape;margin:1cm}}
)css";

constexpr std::string_view kPageScript = R"js(
(function(){"use strict";
var lit=[],current=null,maps=new WeakMap();
function ranges(s){var out=[];if(!s)return out;s.split(",").forEach(function(r){
var d=r.indexOf("-"),a=+(d<0?r:r.slice(0,d));out.push(a,d<0?a:+r.slice(d+1));});return out;}
function plOfLine(unit){var m=maps.get(unit);if(m)return m;m=new Map();
var rows=unit.querySelectorAll(".q>p[data-c]");for(var i=0;i<rows.length;i++){
var r=ranges(rows[i].getAttribute("data-c"));for(var j=0;j<r.length;j+=2)
for(var l=r[j];l<=r[j+1];l++){var list=m.get(l);if(!list)m.set(l,list=[]);list.push(rows[i]);}}
maps.set(unit,m);return m;}
function lineOf(card){return card.classList.contains("alone")?NaN:parseInt(card.id,10);}
function cardsOf(l,found){var c=document.getElementById(""+l);if(c)found.push(c);
for(var k=1;(c=document.getElementById(l+"+"+k));k++)
if(!c.classList.contains("alone"))found.push(c);}
function light(e){e.classList.add("hl");lit.push(e);}
function reveal(e){var col=e.parentNode,top=e.offsetTop,h=col.clientHeight;
if(top<col.scrollTop||top+e.offsetHeight>col.scrollTop+h)col.scrollTop=top-h/3;}
function point(row){if(row===current)return;current=row;
for(var i=0;i<lit.length;i++)lit[i].classList.remove("hl");lit=[];light(row);var found=[];
if(row.parentNode.classList.contains("k")){found=plOfLine(row.closest(".u")).get(lineOf(row))||[];}
else{var r=ranges(row.getAttribute("data-c"));for(var j=0;j<r.length;j+=2)
for(var l=r[j];l<=r[j+1];l++)cardsOf(l,found);}
found.forEach(light);if(found.length)reveal(found[0]);}
function rowOf(e){var t=e.target;return t&&t.closest?t.closest(".k>p,.q>p"):null;}
function on(e){var r=rowOf(e);if(r)point(r);}
document.addEventListener("mouseover",on);document.addEventListener("focusin",on);
document.addEventListener("click",on);
function toHash(){var id=location.hash.slice(1);try{id=decodeURIComponent(id);}catch(e){}
var t=document.getElementById(id);if(t&&t.matches(".k>p"))point(t);}
window.addEventListener("hashchange",toHash);toHash();})();
)js";

constexpr ScriptSource kPageScriptSource(kPageScript);

// What the page shows of a mark: its text, and the class of the cards it covers. A switch, so
// that a kind of mark without them is a warning of the compiler.
struct MarkShown {
  std::string_view text, css_class;
};
constexpr MarkShown shown(MarkKind kind) {
  switch (kind) {
    case MarkKind::kNotTranslated: return {"not translated", "nt"};
    case MarkKind::kDiscardedAfterEnd: return {"discarded: the card after an END card", "dc"};
    case MarkKind::kUnitLost:
      return {"unit lost: the deck ends before this unit is finished; it is not written to PUNLIST",
              "lost"};
    case MarkKind::kInterrupted:
      return {"unit not finished: the translation was interrupted in it; it is not written to "
              "PUNLIST",
              "lost"};
  }
  return {};
}
// The element of a card's sequence field, dimmed by the style sheet: the shortest there is, for
// half the cards of a deck have one. The blanks before it stay, so that a card copied from the
// page keeps its columns.
constexpr char kSequenceStart[] = "<i>", kSequenceClose[] = "</i>";
// A row is a paragraph with no end tag: the next row or the end of the column closes it. The
// line end inside the start tag keeps the file in lines without adding a text node to every
// row (as many nodes as rows, for the browser to build and skip).
constexpr char kRowStart[] = "<p\n";

}  // namespace

// ---- The page's buffer ----

PageWriter::Sink::Sink(Output& out) : out_(out), buf_(kSize) {}

void PageWriter::Sink::flush() {
  out_.write(std::string_view(buf_.data(), used_));
  used_ = 0;
}

void PageWriter::Sink::make_room(std::size_t n) {
  flush();
  if (n > buf_.size()) buf_.resize(n);
}

bool DecimalText::count_up() {
  for (std::size_t i = length_; i-- > 0;) {
    if (digits_[i] != '9') {
      ++digits_[i];
      return true;
    }
    digits_[i] = '0';
  }
  return false;
}

// Two digits at a time, written from the right into a scratch buffer and kept in one move.
void DecimalText::format(long n) {
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  char digits[2 * kMost];
  char* end = digits + kMost;
  char* first = end;
  auto value = n < 0 ? 0 - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  for (; value >= 100; value /= 100) {
    first -= 2;
    std::memcpy(first, kPairs.data() + (value % 100) * 2, 2);
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, kPairs.data() + value * 2, 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  if (n < 0) *--first = '-';
  std::memcpy(digits_, first, kMost);
  length_ = static_cast<std::size_t>(end - first);
}

void PageWriter::Sink::number(long n) {
  room(DecimalText::kMost);
  numbers_.set(n);
  std::memcpy(at(), numbers_.data(), DecimalText::kMost);
  used_ += numbers_.size();
}

// From the first byte that needs escaping on, as the markup characters (a PL/I comparison, say)
// are replaced in place.
void PageWriter::Sink::escaped_from(std::string_view text, std::size_t plain) {
  used_ += plain;
  text.remove_prefix(plain);
  for (;;) {
    std::string_view reference;
    switch (text.front()) {
      case '&': reference = "&amp;"; break;
      case '<': reference = "&lt;"; break;
      case '>': reference = "&gt;"; break;
      case '"': reference = "&quot;"; break;
      default: {  // a control or a byte that is not ASCII: rarer still
        scratch_.clear();
        append_escaped(scratch_, text);
        put(scratch_);
        return;
      }
    }
    text.remove_prefix(1);
    room(reference.size() + text.size());
    std::memcpy(at(), reference.data(), reference.size());
    used_ += reference.size();
    plain = copy_plain(at(), text);
    used_ += plain;
    if (plain == text.size()) return;
    text.remove_prefix(plain);
  }
}

PageWriter::PageWriter(Output& out, std::string_view deck_name)
    : out_(out), sink_(out), deck_name_(deck_name) {
  std::string head;
  std::string title(deck_name);
  title += ": translation report";
  append_head(head, title, kPageStyle, kPageScriptSource);
  head += "<body><div id=\"page\">\n<header id=\"top\"><h1>";
  append_escaped(head, deck_name);
  head += " <small>translation report</small></h1></header>\n";
  out_.write(head);
}

void PageWriter::count(const Unit::Mark& m) {
  switch (m.kind) {
    case MarkKind::kNotTranslated: ++totals_.not_translated; break;
    case MarkKind::kDiscardedAfterEnd:
      totals_.cards_discarded += m.lines.last - m.lines.first + 1;
      break;
    case MarkKind::kUnitLost: ++totals_.units_lost; break;
    case MarkKind::kInterrupted: break;  // the top of the page tells of the stop
  }
}

void PageWriter::count(const Unit::Diagnostic& d) {
  ++totals_.diagnostics;
  auto known = std::find_if(totals_.by_message.begin(), totals_.by_message.end(),
                            [&](const MessageCount& m) { return m.message == d.message; });
  if (known == totals_.by_message.end())
    totals_.by_message.push_back({std::string(d.message), 1, d.line});
  else
    ++known->count;
}

// The unit's part of the diagnostics list: placed at the top of the page by the style sheet.
// Every diagnostic and every mark but "not translated", in the order of their lines.
void PageWriter::write_diagnostics_list(const Unit& unit) {
  bool open = false;
  auto item = [&](long line, std::string_view text) {
    if (!open) sink_.put("<nav class=\"dl\">");
    open = true;
    sink_.put("<a href=\"#");
    sink_.number(line);
    sink_.put("\"><b>");
    sink_.number(line);
    sink_.put("</b><i>");
    if (unit.name.empty()) {
      sink_.put("unit ");
      sink_.number(unit_number_);
    } else {
      sink_.escaped(unit.name);
    }
    sink_.put("</i>");
    sink_.escaped(text);
    sink_.put("</a>");
  };
  Said said{unit.diagnostics(), unit.marks()};
  for (;;) {
    const Unit::Diagnostic* diag = said.diagnostics.peek();
    const Unit::Mark* mark = said.marks.peek();
    if (!diag && !mark) break;
    if (mark && (!diag || mark->lines.first < diag->line)) {
      if (mark->kind != MarkKind::kNotTranslated) item(mark->lines.first, shown(mark->kind).text);
      said.marks.pop();
    } else {
      item(diag->line, diag->message);
      said.diagnostics.pop();
    }
  }
  if (open) sink_.put("</nav>\n");
  listed_ = listed_ || open;
}

void PageWriter::write_unit(const Unit& unit) {
  if (unit.interrupted_at >= 0) totals_.interrupted_at = unit.interrupted_at;
  if (unit.cards() == 0 && unit.interrupted_at >= 0) return;  // stopped between units
  ++unit_number_;
  totals_.cards += static_cast<long>(unit.cards());
  totals_.statements += unit.statements;
  if (unit.pli_lines() > 0) ++totals_.units;
  write_diagnostics_list(unit);

  sink_.put("<section class=\"u\" id=\"u");
  sink_.number(unit_number_);
  sink_.put("\"><h2>Unit ");
  sink_.number(unit_number_);
  if (!unit.name.empty()) {
    sink_.put(": ");
    sink_.escaped(unit.name);
  }
  sink_.put("<small>");
  if (unit.cards() > 0) {
    sink_.put("lines ");
    sink_.number(unit.first_line());
    sink_.put("\xE2\x80\x93");  // an en dash
    sink_.number(unit.last_line());
    sink_.put(", ");
  }
  sink_.number(static_cast<long>(unit.pli_lines()));
  sink_.put(" PL/I lines</small></h2>\n<div class=\"cols\"><div class=\"k\">");

  active_marks_.clear();
  // A card of the deck before the first line anything is said of, unchanged, is written bare.
  Said said{unit.diagnostics(), unit.marks()};
  long said_from = first_line_said(said);
  Unit::CardReader cards(unit);
  for (Unit::Card card; cards.next(card);) {
    if (!card.has_original && card.inserted == 0 && card.line < said_from &&
        write_bare_card(card.line, card.text))
      continue;
    write_card(said, &card);
    said_from = first_line_said(said);
  }
  // Whatever is said of lines after the last card is shown on a row of its own.
  if (said.marks.peek() || said.diagnostics.peek()) write_card(said, nullptr);

  sink_.put("</div><div class=\"q\">");
  write_pli_lines(unit);
  sink_.put("</div></div></section>\n");
}

namespace {

// The start of the row of a PL/I line from `run`: "<p\ndata-c=3-5,9>", a value that needs no
// quotes; "<p\n>" for a line mapped to nothing. Returns its length.
constexpr std::size_t kPliRowStartMost = 160;  // two ranges of two numbers, and room to spare
std::size_t make_pli_row_start(char (&out)[kPliRowStartMost], const SourceRun& run,
                               DecimalText& numbers) {
  char* at = out;
  auto number = [&](long n) {
    numbers.set(n);
    std::memcpy(at, numbers.data(), DecimalText::kMost);
    at += numbers.size();
  };
  std::memcpy(at, "<p\ndata-c=", 10);
  at += run.ranges > 0 ? 10 : 3;
  for (std::uint32_t i = 0; i < run.ranges; ++i) {
    if (i > 0) *at++ = ',';
    number(run.from[i].first);
    if (run.from[i].last != run.from[i].first) {
      *at++ = '-';
      number(run.from[i].last);
    }
  }
  *at++ = '>';
  return static_cast<std::size_t>(at - out);
}

}  // namespace

// The lines of a run share the start of their rows: it is made once. The loop over the rows is
// kept inline, as the row of every PL/I line of the page goes through it.
void PageWriter::write_pli_lines(const Unit& unit) {
  Unit::PliReader lines(unit);
  char row_start[kPliRowStartMost];
  auto write_run = [&](const SourceRun& run, std::size_t,
                       std::size_t count) __attribute__((always_inline)) {
    std::string_view start(row_start, make_pli_row_start(row_start, run, source_numbers_));
    for (std::size_t line = 0; line < count; ++line) {
      // The row in one piece, but for a line that needs escaping.
      std::string_view text = lines.next();
      char* at = sink_.reserve(start.size() + text.size());
      copy_line_bytes(at, start.data(), start.size());
      at += start.size();
      if (copy_all_plain(at, text)) {
        sink_.commit(at + text.size());
      } else {
        sink_.commit(at);
        sink_.escaped(text);
      }
    }
  };
  unit.each_source(write_run);
}

// The first line that a mark or diagnostic not yet shown is said of, from the next card on
// (every line while a mark is open): the cards before it have nothing said of them.
long PageWriter::first_line_said(const Said& said) const {
  if (!active_marks_.empty()) return std::numeric_limits<long>::min();
  long line = std::numeric_limits<long>::max();
  if (const Unit::Mark* m = said.marks.peek()) line = m->lines.first;
  if (const Unit::Diagnostic* d = said.diagnostics.peek()) line = std::min(line, d->line);
  return line;
}

// The row of a card with nothing said of it, written in one piece: false, and nothing written,
// when its text needs escaping.
bool PageWriter::write_bare_card(long line, std::string_view text) {
  static constexpr std::string_view kStart = "<p\nid=", kSequence = kSequenceStart,
                                    kSequenceEnd = kSequenceClose;
  char* at = sink_.reserve(kStart.size() + DecimalText::kMost + 1 + text.size() +
                           kSequence.size() + kSequenceEnd.size());
  std::memcpy(at, kStart.data(), kStart.size());
  at += kStart.size();
  card_numbers_.set(line);
  std::memcpy(at, card_numbers_.data(), DecimalText::kMost);
  at += card_numbers_.size();
  *at++ = '>';
  // The whole card in one copy; the sequence field is then moved over for its element to go
  // before it, dimmed as write_card_text shows it.
  if (!copy_all_plain(at, text)) return false;
  if (text.size() <= 72) {
    sink_.commit(at + text.size());
    return true;
  }
  std::size_t sequence = text.size() - 72;
  at += 72;
  move_bytes(at + kSequence.size(), at, sequence);
  std::memcpy(at, kSequence.data(), kSequence.size());
  at += kSequence.size() + sequence;
  std::memcpy(at, kSequenceEnd.data(), kSequenceEnd.size());
  sink_.commit(at + kSequenceEnd.size());
  return true;
}

// A card's id: its line, and for a card a reader stage inserted, which one after that line
// ("12+1"): the script maps such a card as the card of its line, unless it stands alone.
void PageWriter::write_card_id(const Unit::Card& card) {
  sink_.put("id=");
  sink_.number(card.line);
  if (card.inserted > 0) {
    sink_.put('+');
    sink_.number(card.inserted);
  }
  sink_.put('>');
}

// One card row: the line number, the text, then what was said of the card. A null `card` is
// the row after the last card, for what is said of later lines.
void PageWriter::write_card(Said& said, const Unit::Card* card) {
  long line = card ? card->line : std::numeric_limits<long>::max();
  began_marks_.clear();
  for (const Unit::Mark* m; (m = said.marks.peek()) && m->lines.first <= line; said.marks.pop()) {
    count(*m);
    began_marks_.push_back(*m);
    active_marks_.push_back(*m);
  }
  std::erase_if(active_marks_, [&](const Unit::Mark& m) { return m.lines.last < line; });

  sink_.put(kRowStart);
  bool alone = card && card->alone;
  if (!active_marks_.empty() || alone) {
    sink_.put("class=\"");
    for (const Unit::Mark& m : active_marks_) {  // a mark's class goes on every card it covers
      sink_.put(shown(m.kind).css_class);
      sink_.put(' ');
    }
    if (alone) sink_.put("alone ");
    sink_.put("\" ");
  }
  if (card) {
    write_card_id(*card);
    write_card_text(card->text);
    if (card->has_original) {
      sink_.put("<span class=o title=\"the card before it was rewritten\"><i>before</i>");
      sink_.escaped(card->original);
      sink_.put("</span>");
    } else if (card->inserted > 0) {
      sink_.put("<span class=o title=\"a card the rewriting added\"><i>added</i></span>");
    }
  } else {
    sink_.put('>');
  }
  for (const Unit::Mark& m : began_marks_) {  // and its text on the first
    sink_.put("<span class=m>");
    sink_.put(shown(m.kind).text);
    sink_.put("</span>");
  }
  for (const Unit::Diagnostic* d;
       (d = said.diagnostics.peek()) && d->line <= line; said.diagnostics.pop()) {
    count(*d);
    sink_.put("<span class=d>");
    sink_.escaped(d->message);
    sink_.put("</span>");
  }
}

// Columns 73-80 are the sequence field, which the translator ignores: shown dimmed.
void PageWriter::write_card_text(std::string_view text) {
  sink_.escaped(text.substr(0, 72));
  if (text.size() > 72) {
    sink_.put(kSequenceStart);
    sink_.escaped(text.substr(72));
    sink_.put(kSequenceClose);
  }
}

// An interrupted translation says so first: the units after the card it stopped at are not
// on the page, however finished it looks.
void PageWriter::write_interruption() {
  if (totals_.interrupted_at < 0) return;
  sink_.put("<p class=\"stop\">interrupted: the translation stopped ");
  if (totals_.interrupted_at > 0) {
    sink_.put("at card <a href=\"#");
    sink_.number(totals_.interrupted_at);
    sink_.put("\">");
    sink_.number(totals_.interrupted_at);
    sink_.put("</a>");
  } else {
    sink_.put("before the first card");
  }
  sink_.put("; units after it are not shown</p>");
}

void PageWriter::write_summary() {
  sink_.put("<section id=\"summary\">");
  write_interruption();
  sink_.put("<div class=\"counts\">");
  auto figure = [&](long n, std::string_view one, std::string_view many) {
    sink_.put("<span><b>");
    sink_.number(n);
    sink_.put("</b> ");
    sink_.put(n == 1 ? one : many);
    sink_.put("</span>");
  };
  figure(totals_.cards, "card", "cards");
  figure(totals_.units, "unit translated", "units translated");
  if (totals_.units_lost > 0) figure(totals_.units_lost, "unit lost", "units lost");
  figure(totals_.statements, "statement", "statements");
  figure(totals_.not_translated, "not translated", "not translated");
  figure(totals_.diagnostics, "diagnostic", "diagnostics");
  if (totals_.cards_discarded > 0)
    figure(totals_.cards_discarded, "card discarded", "cards discarded");
  sink_.put("</div>\n");
  if (totals_.by_message.empty()) {
    sink_.put("<p>No diagnostics.</p>");
  } else {
    sink_.put("<table class=\"bym\"><tr><th>diagnostic</th><th>count</th>"
              "<th>first at line</th></tr>");
    for (const MessageCount& m : totals_.by_message) {
      sink_.put("<tr><td>");
      sink_.escaped(m.message);
      sink_.put("</td><td class=\"n\">");
      sink_.number(m.count);
      sink_.put("</td><td class=\"n\"><a href=\"#");
      sink_.number(m.first_line);
      sink_.put("\">");
      sink_.number(m.first_line);
      sink_.put("</a></td></tr>");
    }
    sink_.put("</table>\n");
  }
  if (listed_) sink_.put("<h2>Diagnostics by line</h2>");
  sink_.put("</section>\n");
}

const DeckTotals& PageWriter::finish() {
  write_summary();
  sink_.put("<footer id=\"end\"></footer></div>\n<script>");
  sink_.put(kPageScript);
  sink_.put("</script></body></html>\n");
  sink_.flush();
  out_.flush();
  return totals_;
}

}  // namespace fort2pli::report
