/*
 * Builds a batch's index page in two stages: it first goes over the rows to collect the message
 * columns and the sums, then writes the table. The order matters because the header needs every
 * message column before the first row is written. The helpers append to one string, which is
 * handed to the output in pieces, and header, rows and footer must agree on the order of cells.
 * The inline script sorts the rows in the browser by the values the cells carry.
 */
#include "app/report/index.h"

#include <algorithm>
#include <cstdio>

#include "app/report/html.h"

namespace fort2pli::report {

namespace {

void append_number(std::string& out, long n) { out += std::to_string(n); }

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

// A numeric column sorts by `data-v`, and a cell without one counts as -1, so in ascending order
// decks with a fault come before decks with a count of 0. The direction is read before the old
// `aria-sort` is cleared: the first click sorts ascending, the next descending. Only the rows of
// the first tbody move, so the totals stay at the foot.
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

constexpr ScriptSource kIndexScriptSource(kIndexScript);

// `name` as the path of a relative link: bytes other than unreserved ones are percent-encoded,
// so that no name can leave its folder or the attribute.
void append_link(std::string& out, std::string_view name) {
  for (char c : name) {
    // Without the cast, a byte above 127 could be negative where char is signed, and `%02X` would
    // print it sign-extended. As it is, a space gives %20 and the byte 0xE9 gives %E9, which with
    // the terminator just fills `hex`.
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
  // A deck that never gave the message shows 0 in its column.
  return 0;
}

// The share of the statements translated, as a bar and a percentage; `data-v` sorts by it.
void append_share(std::string& out, const DeckTotals& t) {
  // A deck without statements counts as wholly translated, which also avoids dividing by zero.
  // With 200 statements and 50 not translated the share is 0.75: `data-v` is 0.750000, the bar and
  // the text 75.0%.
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
  // The order here must be that of the header in write_index: four fixed columns, then one for
  // each kind.
  append_count_cell(out, t.cards);
  append_count_cell(out, t.units);
  append_share(out, t);
  append_count_cell(out, t.diagnostics);
  for (const std::string& kind : kinds) append_count_cell(out, count_of(t, kind));
}

// The last cell of a translated deck: empty, or where its translation was stopped. Its page
// shows what was done up to there.
void append_interruption(std::string& out, const DeckTotals& t) {
  out += "<td class=\"f\">";
  // A negative value means no interruption and leaves the cell empty; 0 is a stop before any card.
  if (t.interrupted_at > 0) {
    out += "interrupted at card ";
    append_number(out, t.interrupted_at);
  } else if (t.interrupted_at == 0) {
    out += "interrupted before the first card";
  }
  out += "</td>";
}

}  // namespace

void write_index(Output& out, std::string_view title, const std::vector<IndexRow>& rows) {
  // One column for every message any deck gave, in the order they first came.
  std::vector<std::string> kinds;
  DeckTotals sum;
  long faults = 0;
  long interrupted = 0;
  for (const IndexRow& row : rows) {
    // A deck with a fault adds neither columns nor sums; it is only counted for the footer.
    if (!row.fault.empty()) {
      ++faults;
      continue;
    }
    if (row.totals.interrupted_at >= 0) ++interrupted;
    // If one deck gives X and Y and the next Y and Z, the columns are X, Y, Z.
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
    // The 0 stands where a first line would be: a sum over decks has none, and append_counts does
    // not read it.
    sum.by_message.push_back({kind, n, 0});
  }

  std::string s;
  append_head(s, title, kIndexStyle, kIndexScriptSource);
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
      append_interruption(s, row.totals);
    } else {
      append_escaped(s, row.name);
      s += "</td>";
      // Empty cells keep the fault in the last column: with 3 kinds there are 7. The script needs
      // them too, as it looks cells up by column index.
      for (std::size_t i = 0; i < 4 + kinds.size(); ++i) s += "<td></td>";
      s += "<td class=\"f\">";
      append_escaped(s, row.fault);
      s += "</td>";
    }
    s += "</tr>\n";
    // Once more than 64 KiB is gathered it is written out, so the string does not grow with the
    // number of decks.
    if (s.size() > (1 << 16)) {
      out.write(s);
      s.clear();
    }
  }
  s += "</tbody><tfoot><tr><td>";
  // This counts every row, those with a fault included, though the sums beside it leave them out.
  append_number(s, static_cast<long>(rows.size()));
  s += " decks</td>";
  append_counts(s, sum, kinds);
  s += "<td class=\"f\">";
  if (faults > 0) {
    append_number(s, faults);
    s += faults == 1 ? " fault" : " faults";
  }
  // Both counts may appear, as in "2 faults, 1 interrupted"; with neither, the cell stays empty.
  if (interrupted > 0) {
    s += faults > 0 ? ", " : "";
    append_number(s, interrupted);
    s += " interrupted";
  }
  s += "</td></tr></tfoot></table>\n<script>";
  // The script runs as soon as it is parsed and looks the table up by its id, so it must come
  // after the table.
  s += kIndexScript;
  s += "</script></body></html>\n";
  out.write(s);
  out.flush();
}

}  // namespace fort2pli::report
