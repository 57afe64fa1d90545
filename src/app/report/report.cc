// The report page and the batch index: plain HTML with a small inline style sheet and script.
#include "app/report/report.h"

#include "app/report/page_file.h"
#include "app/report/page_thread.h"
#include "app/stages/relaxed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fort2pli::report {

// ---- Unit ----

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

// ---- Escaping ----

namespace {

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of the valid UTF-8 sequence of two to four bytes at the front of `s`, or 0.
std::size_t utf8_sequence(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto continues = [&](std::size_t i, unsigned lo, unsigned hi) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  unsigned lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, lo, hi) && continues(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, lo, hi) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

void append_substitute(std::string& out, unsigned byte, unsigned shown, Substitutes how) {
  if (how == Substitutes::kPlain) {
    append_utf8(out, shown);
    return;
  }
  char title[40];
  std::snprintf(title, sizeof title, "<span class=x title=\"byte %02X\">", byte);
  out += title;
  append_utf8(out, shown);
  out += "</span>";
}

// Printable ASCII other than the markup characters: copied as it is.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (char c : {'&', '<', '>', '"'}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

bool is_plain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

}  // namespace

void append_escaped(std::string& out, std::string_view text, Substitutes how) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && is_plain(text[run])) ++run;
    out.append(text.substr(i, run - i));  // the common case: printable ASCII, copied at once
    if (run == text.size()) return;
    i = run;
    unsigned byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      default: break;
    }
    if (byte < 0x20) {
      append_substitute(out, byte, 0x2400 + byte, how);
      ++i;
    } else if (byte == 0x7F) {
      append_substitute(out, byte, 0x2421, how);
      ++i;
    } else if (std::size_t n = utf8_sequence(text.substr(i)); n > 0) {
      // U+0080-U+009F are controls too: encoded as C2 80-C2 9F.
      if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
        append_substitute(out, byte, 0xFFFD, how);
      else
        out.append(text.substr(i, n));
      i += n;
    } else {
      append_substitute(out, byte, byte == 0xAA ? 0x00AC : 0xFFFD, how);
      ++i;
    }
  }
}

// ---- The page ----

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
function light(e){e.classList.add("hl");lit.push(e);}
function reveal(e){var col=e.parentNode,top=e.offsetTop,h=col.clientHeight;
if(top<col.scrollTop||top+e.offsetHeight>col.scrollTop+h)col.scrollTop=top-h/3;}
function point(row){if(row===current)return;current=row;
for(var i=0;i<lit.length;i++)lit[i].classList.remove("hl");lit=[];light(row);var found=[];
if(row.parentNode.classList.contains("k")){found=plOfLine(row.closest(".u")).get(+row.id)||[];}
else{var r=ranges(row.getAttribute("data-c"));for(var j=0;j<r.length;j+=2)
for(var l=r[j];l<=r[j+1];l++){var c=document.getElementById(""+l);if(c)found.push(c);}}
found.forEach(light);if(found.length)reveal(found[0]);}
function rowOf(e){var t=e.target;return t&&t.closest?t.closest(".k>p,.q>p"):null;}
function on(e){var r=rowOf(e);if(r)point(r);}
document.addEventListener("mouseover",on);document.addEventListener("focusin",on);
document.addEventListener("click",on);
function toHash(){var t=document.getElementById(decodeURIComponent(location.hash.slice(1)));
if(t&&t.parentNode.classList.contains("k"))point(t);}
window.addEventListener("hashchange",toHash);toHash();})();
)js";

constexpr std::string_view kMarkText[] = {
    "not translated",
    "discarded: the card after an END card",
    "unit lost: the deck ends before this unit is finished; it is not written to PUNLIST",
};
constexpr std::string_view kMarkClass[] = {"nt", "dc", "lost"};
// The element of a card's sequence field, dimmed by the style sheet: the shortest there is, for
// half the cards of a deck have one. The blanks before it stay, so that a card copied from the
// page keeps its columns.
constexpr char kSequenceStart[] = "<i>", kSequenceClose[] = "</i>";
// A row is a paragraph with no end tag: the next row or the end of the column closes it. The
// line end inside the start tag keeps the file in lines without adding a text node to every
// row (as many nodes as rows, for the browser to build and skip).
constexpr char kRowStart[] = "<p\n";

void append_number(std::string& out, long n) { out += std::to_string(n); }


void append_head(std::string& out, std::string_view title, std::string_view style) {
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  // Nothing the page holds may reach out: the policy forbids every request.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  append_escaped(out, title, Substitutes::kPlain);
  out += "</title>\n<style>";
  out += style;
  out += "</style></head>\n";
}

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

#if defined(__SSE2__)

namespace {

// The bytes of `v` that are plain, as bytes of all ones.
__m128i plain_mask(__m128i v) {
  // One more than a printable byte is 0x21-0x7F, as a signed byte greater than 0x20; one more
  // than a control is at most 0x20, and one more than DEL or 0x80-0xFF is negative or 0.
  __m128i printable =
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x20));
  // " and & are 0x22 and 0x26, < and > 0x3C and 0x3E: one bit apart, so one test takes each
  // pair (no other byte gives 0x26 with bit 2 set, or 0x3E with bit 1 set).
  __m128i quote_or_amp = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x04)), _mm_set1_epi8(0x26));
  __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3E));
  return _mm_andnot_si128(_mm_or_si128(quote_or_amp, angle), printable);
}

// The bytes of `v` that are plain, one bit each.
unsigned plain_bits(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(plain_mask(v))); }

constexpr unsigned kAllPlain = 0xFFFF;

__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i load8(const char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

// Sixteen bytes at a time, each stored as it is checked, so that the plain bytes before the
// first that is not are copied too; the last sixteen (or the first and last eight of a shorter
// text) overlap what was checked before, so that no byte is read or written outside the text.
std::size_t copy_plain(char* out, std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  auto store16 = [](char* to, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); };
  auto store8 = [](char* to, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(to), v); };
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      __m128i v = load16(p + i);
      store16(out + i, v);
      if (unsigned bits = plain_bits(v); bits != kAllPlain)
        return i + static_cast<std::size_t>(std::countr_one(bits));
    }
    if (i == n) return n;
    __m128i v = load16(p + n - 16);
    store16(out + n - 16, v);
    if (unsigned bits = plain_bits(v); bits != kAllPlain)
      return n - 16 + static_cast<std::size_t>(std::countr_one(bits));
    return n;
  }
  if (n >= 8) {
    __m128i first = load8(p), last = load8(p + n - 8);
    store8(out, first);
    store8(out + n - 8, last);
    unsigned bits = plain_bits(_mm_unpacklo_epi64(first, last));
    if (bits != kAllPlain) {
      auto at = static_cast<std::size_t>(std::countr_one(bits));
      return at < 8 ? at : n - 8 + (at - 8);
    }
    return n;
  }
  std::size_t i = 0;
  for (; i < n && is_plain(p[i]); ++i) out[i] = p[i];
  return i;
}

// As copy_plain, but every byte is copied and tested, and the tests are taken together at the
// end: a card or line costs no branch for each sixteen bytes.
bool copy_all_plain(char* out, std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  auto store16 = [](char* to, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); };
  auto store8 = [](char* to, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(to), v); };
  if (n >= 16) {
    __m128i plain = _mm_set1_epi8(-1);
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      __m128i v = load16(p + i);
      store16(out + i, v);
      plain = _mm_and_si128(plain, plain_mask(v));
    }
    if (n % 16 != 0) {
      __m128i v = load16(p + n - 16);
      store16(out + n - 16, v);
      plain = _mm_and_si128(plain, plain_mask(v));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(plain)) == kAllPlain;
  }
  if (n >= 8) {
    __m128i first = load8(p), last = load8(p + n - 8);
    store8(out, first);
    store8(out + n - 8, last);
    return plain_bits(_mm_unpacklo_epi64(first, last)) == kAllPlain;
  }
  bool plain = true;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = p[i];
    plain = plain && is_plain(p[i]);
  }
  return plain;
}

#else

bool copy_all_plain(char* out, std::string_view text) {
  return copy_plain(out, text) == text.size();
}

std::size_t copy_plain(char* out, std::string_view text) {
  std::size_t i = 0;
  for (; i < text.size() && is_plain(text[i]); ++i) out[i] = text[i];
  return i;
}

#endif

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
  append_head(head, title, kPageStyle);
  head += "<body><div id=\"page\">\n<header id=\"top\"><h1>";
  append_escaped(head, deck_name);
  head += " <small>translation report</small></h1></header>\n";
  out_.write(head);
}

void PageWriter::count(const Unit& unit) {
  totals_.cards += static_cast<long>(unit.cards().size());
  totals_.statements += unit.statements;
  if (!unit.pli_lines().empty()) ++totals_.units;
  for (const Unit::Mark& m : unit.marks()) {
    switch (m.kind) {
      case MarkKind::kNotTranslated: ++totals_.not_translated; break;
      case MarkKind::kDiscardedAfterEnd:
        totals_.cards_discarded += m.lines.last - m.lines.first + 1;
        break;
      case MarkKind::kUnitLost: ++totals_.units_lost; break;
    }
  }
  for (const Unit::Diagnostic& d : unit.diagnostics()) {
    ++totals_.diagnostics;
    std::string_view message = unit.message(d);
    auto known = std::find_if(totals_.by_message.begin(), totals_.by_message.end(),
                              [&](const MessageCount& m) { return m.message == message; });
    if (known == totals_.by_message.end())
      totals_.by_message.push_back({std::string(message), 1, d.line});
    else
      ++known->count;
  }
}

namespace {

// The indexes 0..n-1 of `items`, sorted by the line each begins at, in their order on a line.
template <typename Items, typename LineOf>
void sort_by_line(std::vector<std::uint32_t>& order, const Items& items, LineOf line_of) {
  order.resize(items.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    long la = line_of(items[a]), lb = line_of(items[b]);
    return la < lb || (la == lb && a < b);
  });
}

}  // namespace

// The unit's part of the diagnostics list: placed at the top of the page by the style sheet.
void PageWriter::write_diagnostics_list(const Unit& unit) {
  bool any_mark = std::any_of(unit.marks().begin(), unit.marks().end(), [](const Unit::Mark& m) {
    return m.kind != MarkKind::kNotTranslated;
  });
  if (unit.diagnostics().empty() && !any_mark) return;
  sink_.put("<nav class=\"dl\">");
  auto item = [&](long line, std::string_view text) {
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
  std::size_t d = 0, m = 0;
  while (d < diagnostic_order_.size() || m < mark_order_.size()) {
    const Unit::Diagnostic* diag =
        d < diagnostic_order_.size() ? &unit.diagnostics()[diagnostic_order_[d]] : nullptr;
    const Unit::Mark* mark = m < mark_order_.size() ? &unit.marks()[mark_order_[m]] : nullptr;
    if (mark && (!diag || mark->lines.first < diag->line)) {
      if (mark->kind != MarkKind::kNotTranslated)
        item(mark->lines.first, kMarkText[static_cast<int>(mark->kind)]);
      ++m;
    } else {
      item(diag->line, unit.message(*diag));
      ++d;
    }
  }
  sink_.put("</nav>\n");
}

void PageWriter::write_unit(const Unit& unit) {
  ++unit_number_;
  count(unit);
  sort_by_line(diagnostic_order_, unit.diagnostics(),
               [](const Unit::Diagnostic& d) { return d.line; });
  sort_by_line(mark_order_, unit.marks(), [](const Unit::Mark& m) { return m.lines.first; });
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
  if (!unit.cards().empty()) {
    sink_.put("lines ");
    sink_.number(unit.cards().front().line);
    sink_.put("\xE2\x80\x93");  // an en dash
    sink_.number(unit.cards().back().line);
    sink_.put(", ");
  }
  sink_.number(static_cast<long>(unit.pli_lines().size()));
  sink_.put(" PL/I lines</small></h2>\n<div class=\"cols\"><div class=\"k\">");

  next_diagnostic_ = next_mark_ = 0;
  active_marks_.clear();
  // A card before the first line anything is said of, and with no original, is written bare.
  const std::vector<Unit::Original>& originals = unit.originals();
  std::size_t next_original = 0;
  auto card_of_original = [&]() -> std::size_t {
    if (next_original == originals.size()) return std::numeric_limits<std::size_t>::max();
    return originals[next_original].card;
  };
  std::size_t original_card = card_of_original();
  long said_from = first_line_said(unit);
  for (std::size_t i = 0; i < unit.cards().size(); ++i) {
    const Unit::Card& card = unit.cards()[i];
    if (i != original_card && card.line < said_from && write_bare_card(card.line, unit.text(card)))
      continue;
    const Unit::Original* original = nullptr;
    if (i == original_card) {
      original = &originals[next_original++];
      original_card = card_of_original();
    }
    write_card(unit, &card, original);
    said_from = first_line_said(unit);
  }
  // Whatever is said of lines after the last card is shown on a row of its own.
  if (next_mark_ < mark_order_.size() || next_diagnostic_ < diagnostic_order_.size())
    write_card(unit, nullptr, nullptr);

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

// The lines of a run share the start of their rows: it is made once.
void PageWriter::write_pli_lines(const Unit& unit) {
  const Records<Unit::PliLine>& lines = unit.pli_lines();
  char row_start[kPliRowStartMost];
  unit.each_source([&](const SourceRun& run, std::size_t first, std::size_t count) {
    std::string_view start(row_start, make_pli_row_start(row_start, run, source_numbers_));
    for (std::size_t line = first; line < first + count; ++line) {
      // The row in one piece, but for a line that needs escaping.
      std::string_view text = unit.text(lines[line]);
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
  });
}

// The first line that a mark or diagnostic not yet shown is said of, from the next card on
// (every line while a mark is open): the cards before it have nothing said of them.
long PageWriter::first_line_said(const Unit& unit) const {
  if (!active_marks_.empty()) return std::numeric_limits<long>::min();
  long line = std::numeric_limits<long>::max();
  if (next_mark_ < mark_order_.size())
    line = unit.marks()[mark_order_[next_mark_]].lines.first;
  if (next_diagnostic_ < diagnostic_order_.size())
    line = std::min(line, unit.diagnostics()[diagnostic_order_[next_diagnostic_]].line);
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

// One card row: the line number, the text, then what was said of the card. A null `card` is
// the row after the last card, for what is said of later lines.
void PageWriter::write_card(const Unit& unit, const Unit::Card* card,
                            const Unit::Original* original) {
  long line = card ? card->line : std::numeric_limits<long>::max();
  std::size_t began = next_mark_;
  for (; next_mark_ < mark_order_.size(); ++next_mark_) {
    const Unit::Mark& m = unit.marks()[mark_order_[next_mark_]];
    if (m.lines.first > line) break;
    active_marks_.push_back(&m);
  }
  std::erase_if(active_marks_, [&](const Unit::Mark* m) { return m->lines.last < line; });

  sink_.put(kRowStart);
  if (!active_marks_.empty()) {
    sink_.put("class=\"");
    for (const Unit::Mark* m : active_marks_) {  // a mark's class goes on every card it covers
      sink_.put(kMarkClass[static_cast<int>(m->kind)]);
      sink_.put(' ');
    }
    sink_.put("\" ");
  }
  if (card) {
    sink_.put("id=");
    sink_.number(card->line);
    sink_.put('>');
    write_card_text(unit.text(*card));
    if (original) {
      sink_.put("<span class=o title=\"the card before it was rewritten\"><i>before</i>");
      sink_.escaped(unit.text(*original));
      sink_.put("</span>");
    }
  } else {
    sink_.put('>');
  }
  for (std::size_t i = began; i < next_mark_; ++i) {  // and its text on the first
    sink_.put("<span class=m>");
    sink_.put(kMarkText[static_cast<int>(unit.marks()[mark_order_[i]].kind)]);
    sink_.put("</span>");
  }
  for (; next_diagnostic_ < diagnostic_order_.size(); ++next_diagnostic_) {
    const Unit::Diagnostic& d = unit.diagnostics()[diagnostic_order_[next_diagnostic_]];
    if (d.line > line) break;
    sink_.put("<span class=d>");
    sink_.escaped(unit.message(d));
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

void PageWriter::write_summary() {
  sink_.put("<section id=\"summary\"><div class=\"counts\">");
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
  if (totals_.diagnostics > 0 || totals_.cards_discarded > 0 || totals_.units_lost > 0)
    sink_.put("<h2>Diagnostics by line</h2>");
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

// ---- Recording a translation ----

void PageRecorder::card_of_note(long line, std::string_view text) {
  if (!unit_has_text_ && text.find_first_not_of(' ') != std::string_view::npos)
    unit_has_text_ = true;
  if (!originals_.empty() && originals_.front().first == line) {
    unit_.add_changed_card(line, text, originals_.front().second);
    originals_.erase(originals_.begin());
    return;
  }
  unit_.add_card(line, text);
}

void PageRecorder::card_rewritten(long line, std::string_view original) {
  originals_.emplace_back(line, original);
}

void PageRecorder::left_out(LineRange cards) { unit_.add_mark(cards, MarkKind::kNotTranslated); }

void PageRecorder::diagnostic(long line, std::string_view message) {
  unit_.add_diagnostic(line, message);
}

void PageRecorder::discarded(long line) {
  unit_.add_mark({line, line}, MarkKind::kDiscardedAfterEnd);
}

void PageRecorder::unit_end(const UnitDone& done) {
  // The deck ending after a unit's separator card leaves an empty unit: nothing to show.
  if (!done.written && unit_.cards().empty()) return;
  unit_.name = done.written && done.name.empty() ? std::string_view("main program") : done.name;
  unit_.statements = done.statements;
  unit_.take_map(done.declist, done.declist_lines, done.prglist, done.prglist_lines);
  if (!done.written && unit_has_text_)
    unit_.add_mark({unit_.cards().front().line, unit_.cards().back().line}, MarkKind::kUnitLost);
  page_.take(unit_);
  unit_has_text_ = false;
}

namespace {

// The cards of the relaxed card reader, each changed one told to the recorder with its original
// just before the translator reads it (and tells the recorder of it in turn).
class ChangedCardsTold final : public LineSource {
 public:
  ChangedCardsTold(RelaxedReader& cards, PageRecorder& recorder)
      : cards_(cards), recorder_(recorder) {}
  bool next_line(std::string_view& line, bool& overlong) override {
    if (!cards_.next_line(line, overlong)) return false;
    if (cards_.changed()) recorder_.card_rewritten(cards_.line_number(), cards_.original());
    return true;
  }
  long line_number() const override { return cards_.line_number(); }
  const std::string& name() const override { return cards_.name(); }
  void stop_on(const StopFlag* stop) override { cards_.stop_on(stop); }

 private:
  RelaxedReader& cards_;
  PageRecorder& recorder_;
};

}  // namespace

Translation run_translation_with_page(LineSource& deck, Output& listing, Output& messages,
                                      const Options& options, const std::string& page_path,
                                      DeckTotals& totals) {
  Translation result;
  try {
    PageFile file(page_path);
    file.open();  // a page that cannot be written stops the run here
    Output page_out(file, page_path);
    PageWriter page(page_out, deck.name());
    std::optional<PageThread> writer;
    if (PageThread::may_use_a_second_core()) writer.emplace(page);
    PageRecorder recorder(writer ? static_cast<UnitSink&>(*writer) : page);
    Options recorded = options;
    recorded.observer = &recorder;
    std::optional<ChangedCardsTold> told;
    if (auto* relaxed = dynamic_cast<RelaxedReader*>(&deck)) told.emplace(*relaxed, recorder);
    result = run_translation(told ? static_cast<LineSource&>(*told) : deck, listing, messages,
                             recorded);
    if (!result.fault.empty()) return result;
    totals = writer ? writer->finish() : page.finish();
    page_out.close();
    file.close();
  } catch (const EnvError& e) {
    result.fault = e.what();
  }
  return result;
}

// ---- The batch index ----

namespace {

constexpr std::string_view kIndexStyle = R"css(
body{margin:1rem;color:#1b1f24;font:14px/1.4 system-ui,sans-serif}
h1{font-size:1.3rem}
table{border-collapse:collapse}
th,td{border-bottom:1px solid #d8dee4;padding:.2rem .5rem;text-align:right;
font-variant-numeric:tabular-nums;vertical-align:bottom}
th:first-child,td:first-child,td.f,th:last-child{text-align:left}
td{white-space:nowrap}td.f{white-space:normal}
th button{font:inherit;font-weight:600;border:none;background:none;padding:0;cursor:pointer;
text-align:inherit;max-width:11em;white-space:normal}
th.k button{font-size:11px;font-weight:500}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
tfoot td{font-weight:600;border-top:2px solid #1b1f24}
.bar{display:inline-block;width:6rem;height:.7rem;background:#fde8e6;vertical-align:middle;
margin-right:.4rem}.bar i{display:block;height:100%;background:#2e7d32}
td.f{color:#b42318}a{color:#0b57d0}
@media print{th button::after{content:none!important}}
)css";

constexpr std::string_view kIndexScript = R"js(
(function(){"use strict";var table=document.getElementById("decks");
function key(cell,numeric){var v=cell.getAttribute("data-v");
return numeric?(v===null?-1:+v):cell.textContent.toLowerCase();}
table.tHead.addEventListener("click",function(e){var th=e.target.closest("th");if(!th)return;
var col=th.cellIndex,numeric=th.classList.contains("n"),
dir=th.getAttribute("aria-sort")==="ascending"?-1:1;
Array.prototype.forEach.call(table.tHead.rows[0].cells,function(c){c.removeAttribute("aria-sort");});
th.setAttribute("aria-sort",dir>0?"ascending":"descending");
var body=table.tBodies[0],rows=Array.prototype.slice.call(body.rows);
rows.sort(function(a,b){var x=key(a.cells[col],numeric),y=key(b.cells[col],numeric);
return (x<y?-1:x>y?1:0)*dir;});
var f=document.createDocumentFragment();rows.forEach(function(r){f.appendChild(r);});
body.appendChild(f);});})();
)js";

// `name` as the path of a relative link: bytes other than unreserved ones are percent-encoded,
// so that no name can leave its folder or the attribute.
void append_link(std::string& out, std::string_view name) {
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
}

long count_of(const DeckTotals& t, std::string_view message) {
  for (const MessageCount& m : t.by_message)
    if (m.message == message) return m.count;
  return 0;
}

// The share of the statements translated, as a bar and a percentage; `data-v` sorts by it.
void append_share(std::string& out, const DeckTotals& t) {
  double share = t.statements > 0
                     ? static_cast<double>(t.statements - t.not_translated) / t.statements
                     : 1.0;
  char cell[160];
  std::snprintf(cell, sizeof cell,
                "<td data-v=\"%.6f\"><span class=\"bar\"><i style=\"width:%.1f%%\"></i></span>"
                "%.1f%%</td>",
                share, share * 100, share * 100);
  out += cell;
}

void append_count_cell(std::string& out, long n) {
  out += "<td data-v=\"";
  append_number(out, n);
  out += "\">";
  append_number(out, n);
  out += "</td>";
}

// The counts of one deck (or the totals) after the name cell.
void append_counts(std::string& out, const DeckTotals& t, const std::vector<std::string>& kinds) {
  append_count_cell(out, t.cards);
  append_count_cell(out, t.units);
  append_share(out, t);
  append_count_cell(out, t.diagnostics);
  for (const std::string& kind : kinds) append_count_cell(out, count_of(t, kind));
}

}  // namespace

void write_index(Output& out, std::string_view title, const std::vector<IndexRow>& rows) {
  // One column for every message any deck gave, in the order they first came.
  std::vector<std::string> kinds;
  DeckTotals sum;
  long faults = 0;
  for (const IndexRow& row : rows) {
    if (!row.fault.empty()) {
      ++faults;
      continue;
    }
    for (const MessageCount& m : row.totals.by_message)
      if (std::find(kinds.begin(), kinds.end(), m.message) == kinds.end())
        kinds.push_back(m.message);
    sum.cards += row.totals.cards;
    sum.units += row.totals.units;
    sum.statements += row.totals.statements;
    sum.not_translated += row.totals.not_translated;
    sum.diagnostics += row.totals.diagnostics;
  }
  for (const std::string& kind : kinds) {
    long n = 0;
    for (const IndexRow& row : rows) n += count_of(row.totals, kind);
    sum.by_message.push_back({kind, n, 0});
  }

  std::string s;
  append_head(s, title, kIndexStyle);
  s += "<body><h1>";
  append_escaped(s, title);
  s += "</h1>\n<table id=\"decks\"><thead><tr><th><button>deck</button></th>"
       "<th class=\"n\"><button>cards</button></th><th class=\"n\"><button>units</button></th>"
       "<th class=\"n\"><button>translated</button></th>"
       "<th class=\"n\"><button>diagnostics</button></th>";
  for (const std::string& kind : kinds) {
    s += "<th class=\"n k\"><button>";
    append_escaped(s, kind);
    s += "</button></th>";
  }
  s += "<th><button>fault</button></th></tr></thead>\n<tbody>\n";
  for (const IndexRow& row : rows) {
    s += "<tr><td>";
    if (row.fault.empty()) {
      s += "<a href=\"";
      append_link(s, row.name);
      s += "/report.html\">";
      append_escaped(s, row.name);
      s += "</a></td>";
      append_counts(s, row.totals, kinds);
      s += "<td class=\"f\"></td>";
    } else {
      append_escaped(s, row.name);
      s += "</td>";
      for (std::size_t i = 0; i < 4 + kinds.size(); ++i) s += "<td></td>";
      s += "<td class=\"f\">";
      append_escaped(s, row.fault);
      s += "</td>";
    }
    s += "</tr>\n";
    if (s.size() > (1 << 16)) {
      out.write(s);
      s.clear();
    }
  }
  s += "</tbody><tfoot><tr><td>";
  append_number(s, static_cast<long>(rows.size()));
  s += " decks</td>";
  append_counts(s, sum, kinds);
  s += "<td class=\"f\">";
  if (faults > 0) {
    append_number(s, faults);
    s += faults == 1 ? " fault" : " faults";
  }
  s += "</td></tr></tfoot></table>\n<script>";
  s += kIndexScript;
  s += "</script></body></html>\n";
  out.write(s);
  out.flush();
}

}  // namespace fort2pli::report
