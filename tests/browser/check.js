// Opens the sample pages in headless Chromium and checks what a person would see on them.
//
//   node check.js CHROMIUM DIR      DIR holds report.html, index.html and expect.json
//   node check.js CHROMIUM DIR --time big.html    prints how long the page takes to open
//   node check.js CHROMIUM DIR --screenshot PAGE PNG LINE   a picture of PAGE, pointing at
//                                                        the card of input line LINE
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { Browser } = require("./cdp.js");

const [chromium, dir, ...rest] = process.argv.slice(2);
const expect = rest[0] === "--time" || rest[0] === "--screenshot" ? null : JSON.parse(fs.readFileSync(path.join(dir, "expect.json"), "utf8"));
const url = (name) => pathToFileURL(path.join(dir, name)).href;

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  if (ok) {
    passed++;
    console.log(`ok   ${what}`);
  } else {
    failed++;
    console.log(`FAIL ${what}${detail ? `\n     ${detail}` : ""}`);
  }
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const show = (a, b) => `got ${JSON.stringify(a)}, expected ${JSON.stringify(b)}`;
function checkSame(what, got, wanted) {
  check(what, same(got, wanted), show(got, wanted));
}

// The input lines of a PL/I line's ranges; the PL/I lines (by index) of a card, by the line it
// maps as (0: none); the cards (by id) of a PL/I line.
const linesOf = (ranges) => ranges.flatMap(([a, b]) => Array.from({ length: b - a + 1 }, (_, i) => a + i));
const pliOf = (e, line) => e.pli.flatMap((ranges, i) => (linesOf(ranges).includes(line) ? [i] : []));
const cardsOf = (e, ranges) => e.cards.filter((c) => linesOf(ranges).includes(c.line)).map((c) => c.id);

// What is highlighted now: the card ids and the indexes of the PL/I rows.
const LIT = `(function () {
  const pli = Array.from(document.querySelectorAll(".q>p"));
  return {
    cards: Array.from(document.querySelectorAll(".k>p.hl")).map((e) => e.id),
    pli: pli.flatMap((e, i) => (e.classList.contains("hl") ? [i] : [])),
  };
})()`;

// Pointing at each card of the page lights exactly the PL/I it became, scrolled into view;
// pointing at each PL/I line lights exactly its cards.
async function checkPointing(page, e, what) {
  let wrong = [], hidden = [];
  for (const card of e.cards) {
    await page.mouse(`[id="${card.id}"]`);
    const lit = await page.eval(LIT), wanted = { cards: [card.id], pli: pliOf(e, card.line) };
    if (!same(lit, wanted)) wrong.push(`card ${card.id}: ${show(lit, wanted)}`);
    if (!(await page.eval(FIRST_LIT_VISIBLE(".q>p.hl")))) hidden.push(card.id);
  }
  check(`${what}: pointing at a card lights exactly its PL/I lines`, wrong.length === 0, wrong.slice(0, 5).join("\n     "));
  check(`${what}: the lit PL/I lines are scrolled into view`, hidden.length === 0, `cards ${hidden.join(", ")}`);
  wrong = [], hidden = [];
  // The rows are addressed by their place among all PL/I rows of the page.
  await page.eval(`document.querySelectorAll(".q>p").forEach((e, i) => e.setAttribute("data-row", i))`);
  for (let i = 0; i < e.pli.length; i++) {
    await page.mouse(`[data-row="${i}"]`);
    const lit = await page.eval(LIT);
    const wanted = { cards: cardsOf(e, e.pli[i]), pli: [i] };
    if (!same(lit, wanted)) wrong.push(`PL/I line ${i}: ${show(lit, wanted)}`);
    if (!(await page.eval(FIRST_LIT_VISIBLE(".k>p.hl")))) hidden.push(i);
  }
  check(`${what}: pointing at a PL/I line lights exactly its cards`, wrong.length === 0, wrong.slice(0, 5).join("\n     "));
  check(`${what}: the lit cards are scrolled into view`, hidden.length === 0, `PL/I lines ${hidden.join(", ")}`);
}

// Whether the first highlighted row of the column opposite the pointer lies within the
// visible part of its column.
const FIRST_LIT_VISIBLE = (selector) => `(function () {
  const e = document.querySelector(${JSON.stringify(selector)});
  if (!e) return true;
  const col = e.parentNode.getBoundingClientRect(), r = e.getBoundingClientRect();
  return r.top >= col.top - 1 && r.bottom <= col.bottom + 1;
})()`;

async function checkReport(browser) {
  const page = await browser.newPage();
  await page.open(url("report.html"));
  const rows = await page.eval(`({
    cards: Array.from(document.querySelectorAll(".k>p[id]")).map((e) => e.id),
    pli: Array.from(document.querySelectorAll(".q>p")).map((e) => e.getAttribute("data-c")),
  })`);
  checkSame("report: one row for every card, in input order", rows.cards, expect.cards.map((c) => c.id));
  checkSame("report: one row for every PL/I line, each with its input lines",
    rows.pli, expect.pli.map((r) => (r.length ? r.map(([a, b]) => (a === b ? `${a}` : `${a}-${b}`)).join(",") : null)));

  const layout = await page.eval(`(function () {
    const top = (s) => document.querySelector(s).getBoundingClientRect().top;
    const k = document.querySelector(".k").getBoundingClientRect(), q = document.querySelector(".q").getBoundingClientRect();
    return { summaryFirst: top("#summary") < top(".dl") && top(".dl") < top(".u"),
             sideBySide: k.right <= q.left && Math.abs(k.top - q.top) < 2 && k.width > 200 && q.width > 200 };
  })()`);
  check("report: counts and the diagnostics list stand above the units", layout.summaryFirst);
  check("report: cards on the left, PL/I on the right", layout.sideBySide);

  const summary = await page.eval(`document.getElementById("summary").innerText`);
  check("report: counts of cards, units and diagnostics by message", /100\s+cards/.test(summary) &&
    /3\s+units translated/.test(summary) && /1\s+unit lost/.test(summary) &&
    /UNRECOGNIZABLE FORTRAN STATEMENT\s+2\s+13/.test(summary), summary);

  // Markup and odd bytes show as text: nothing of the cards became an element.
  const texts = await page.eval(`({
    scripts: document.scripts.length,
    8: document.getElementById("8").textContent,
    9: document.getElementById("9").textContent,
    pli: Array.from(document.querySelectorAll(".q>p")).find((e) => e.textContent.includes("alert(2)")).textContent,
  })`);
  checkSame("report: a card's markup is shown as text", texts[8], expect.texts[8]);
  checkSame("report: bytes not UTF-8 and control bytes shown as defined", texts[9], expect.texts[9]);
  check("report: no card or PL/I line made an element", texts.scripts === 1 && texts.pli.includes("<script>"), JSON.stringify(texts));

  // The sequence field stands dimmed in columns 73-80 after the card's own blanks: a card
  // copied from the page keeps its columns.
  const sequence = await page.eval(`(function () {
    const row = document.getElementById("5"), field = row.lastElementChild, range = document.createRange();
    range.setStart(row.firstChild, 0);
    range.setEnd(row.firstChild, 1);
    const first = range.getBoundingClientRect(), at = field.getBoundingClientRect().left - first.left;
    return { text: row.textContent, column: Math.round(at / first.width) + 1, dimmed: getComputedStyle(field).color !== getComputedStyle(row).color,
             upright: getComputedStyle(field).fontStyle === "normal" };
  })()`);
  checkSame("report: the sequence field is dimmed in columns 73-80, the card's columns kept", sequence,
    { text: "      A(I) = I**2" + " ".repeat(52) + "SEQ00050", column: 73, dimmed: true, upright: true });

  const marks = await page.eval(`["7", "10", "13", "15", "16"].map((id) => document.getElementById(id).innerText)`);
  check("report: a statement not translated is marked", /not translated/.test(marks[0]) && /EQUIVALENCE NOT TRANSLATED/.test(marks[0]), marks[0]);
  check("report: a rewritten card shows its original", /before +Z == 3/.test(marks[1]), marks[1]);
  check("report: the diagnostic is on its card", /UNRECOGNIZABLE FORTRAN STATEMENT/.test(marks[2]), marks[2]);
  check("report: a card discarded after END is marked", /discarded/.test(marks[3]), marks[3]);
  check("report: a unit lost at the end of the deck is marked", /unit lost/.test(marks[4]), marks[4]);

  await checkPointing(page, expect, "report");

  // The diagnostics list jumps to the card.
  const list = await page.eval(`Array.from(document.querySelectorAll(".dl a")).map((a) => a.getAttribute("href"))`);
  checkSame("report: the diagnostics list names every diagnostic and mark", list, [7, 13, 15, 16, 17].map((line) => `#${line}`));
  await page.mouse(`.dl a[href="#13"]`, true);
  await new Promise((r) => setTimeout(r, 100));
  const jumped = await page.eval(`(function () {
    const r = document.getElementById("13").getBoundingClientRect();
    return { hash: location.hash, visible: r.top >= -1 && r.bottom <= innerHeight + 1, lit: document.getElementById("13").classList.contains("hl") };
  })()`);
  checkSame("report: a diagnostic of the list jumps to its card and lights it", jumped, { hash: "#13", visible: true, lit: true });

  checkSame("report: no request leaves the page", page.requests, [url("report.html")]);

  // Without script and printed, both columns and the marks are there as text.
  for (const [how, options] of [["without script", { script: false }], ["printed", { media: "print" }]]) {
    const p = await browser.newPage();
    await p.open(url("report.html"), options);
    const seen = await p.eval(`(function () {
      const k = document.querySelector("#u4 .k"), q = document.querySelector("#u4 .q");
      const kr = k.getBoundingClientRect(), qr = q.getBoundingClientRect();
      return { cards: document.querySelectorAll(".k>p[id]").length, pli: document.querySelectorAll(".q>p").length,
               sideBySide: kr.right <= qr.left && kr.width > 100 && qr.width > 100,
               whole: k.scrollHeight <= k.clientHeight + 1 && q.scrollHeight <= q.clientHeight + 1,
               summaryFirst: document.getElementById("summary").getBoundingClientRect().top < document.querySelector(".u").getBoundingClientRect().top,
               text: document.body.innerText };
    })()`);
    check(`report ${how}: every row, both columns side by side, counts on top`,
      seen.cards === expect.cards.length && seen.pli === expect.pli.length && seen.sideBySide && seen.summaryFirst,
      JSON.stringify({ ...seen, text: undefined }));
    check(`report ${how}: the marks are text`, /not translated/.test(seen.text) && /discarded/.test(seen.text) && /unit lost/.test(seen.text));
    if (how === "printed") check("report printed: a long unit is not cut to a scroll box", seen.whole);
  }
}

// A page read through the relaxed reader and interrupted: the cards it inserted, each with a row
// id of its own and its mapping, the stop told at the top, a run of NUL bytes, and fragments
// that are no valid percent-encoding.
async function checkRelaxed(browser) {
  const e = expect.relaxed;
  const page = await browser.newPage();
  await page.open(url("relaxed.html") + "#%E0%A4%A");
  const ids = await page.eval(`Array.from(document.querySelectorAll(".k>p[id]")).map((e) => e.id)`);
  checkSame("relaxed: every card has a row id of its own, inserted cards too", ids, e.cards.map((c) => c.id));
  await checkPointing(page, e, "relaxed");
  const added = await page.eval(`["2+1", "4+1"].map((id) => document.getElementById(id).innerText)`);
  check("relaxed: an inserted card is marked as added", added.every((t) => /added/.test(t)), JSON.stringify(added));

  for (const hash of ["#%", "#%zz", "#%E0%A4%A", "#%C0%80", "#2%2B1"]) {
    await page.eval(`location.hash = ${JSON.stringify(hash)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  check("relaxed: no fragment makes the page's script throw", page.exceptions.length === 0, page.exceptions.join("; "));
  checkSame("relaxed: a fragment naming an inserted card lights it",
    await page.eval(`document.getElementById("2+1").classList.contains("hl")`), true);

  const stop = await page.eval(`(function () {
    const s = document.querySelector("#summary .stop");
    return { text: s.textContent, link: s.querySelector("a").getAttribute("href"),
             first: s.getBoundingClientRect().bottom <= document.querySelector(".counts").getBoundingClientRect().top };
  })()`);
  checkSame("relaxed: an interrupted page says so at its top", stop,
    { text: "interrupted: the translation stopped at card 7; units after it are not shown", link: "#7", first: true });
  check("relaxed: the unit it stopped in is marked", /unit not finished/.test(await page.eval(`document.getElementById("5").innerText`)));

  // Twelve NUL bytes: one element, named, that takes their twelve columns.
  const run = await page.eval(`(function () {
    const row = document.getElementById("6"), x = row.querySelector(".x"), range = document.createRange();
    range.setStart(row.firstChild, 0);
    range.setEnd(row.firstChild, 1);
    const column = range.getBoundingClientRect().width, left = row.firstChild.parentNode.getBoundingClientRect().left;
    range.setStart(x.nextSibling, 0);
    range.setEnd(x.nextSibling, 1);
    return { text: x.textContent, title: x.title, elements: row.querySelectorAll(".x").length,
             columns: Math.round(x.getBoundingClientRect().width / column),
             after: Math.round((range.getBoundingClientRect().left - x.parentNode.querySelector(".x").getBoundingClientRect().left) / column) };
  })()`);
  checkSame("relaxed: a run of NUL bytes is shown once with its count, in its columns", run,
    { text: "\u2400\u00d712" + " ".repeat(8), title: "bytes 00\u00d712", elements: 1, columns: 12, after: 12 });
}

// The policy allows the page's own script by its hash and no other inline script.
async function checkPolicy(browser) {
  const html = fs.readFileSync(path.join(dir, "report.html"), "utf8");
  fs.writeFileSync(path.join(dir, "injected.html"),
    html.replace("</body>", `<script>document.body.setAttribute("data-injected", "ran")</script></body>`));
  const page = await browser.newPage();
  await page.open(url("injected.html"));
  await page.mouse(`[id="5"]`);
  const seen = await page.eval(`({ injected: document.body.getAttribute("data-injected"),
                                   own: document.getElementById("5").classList.contains("hl") })`);
  checkSame("report: the policy runs the page's own script and no other", seen, { injected: null, own: true });
}

async function checkIndex(browser) {
  const page = await browser.newPage();
  await page.open(url("index.html"));
  const column = (n) => `Array.from(document.querySelectorAll("#decks tbody tr")).map((r) => r.cells[${n}].textContent)`;
  const header = await page.eval(`Array.from(document.querySelectorAll("#decks thead th")).map((h) => h.textContent)`);
  checkSame("index: a column for each count and each kind of diagnostic", header,
    ["deck", "cards", "units", "translated", "diagnostics", "EQUIVALENCE NOT TRANSLATED IN THIS VERSION",
     "UNRECOGNIZABLE FORTRAN STATEMENT", "NAMED COMMON NOT TRANSLATABLE", "NO EQUIVALENT FOR BACKSPACE IN PL/1", "fault"]);
  checkSame("index: one row a deck, in the order given", await page.eval(column(0)), ["sample", "zeta", "alpha", "mid dle", "broken"]);
  const links = await page.eval(`Array.from(document.querySelectorAll("#decks tbody a")).map((a) => a.getAttribute("href"))`);
  checkSame("index: each translated deck links to its page", links, ["sample/report.html", "zeta/report.html", "alpha/report.html", "mid%20dle/report.html"]);
  const broken = await page.eval(`document.querySelector("#decks tbody tr:last-child").innerText`);
  check("index: a deck that failed is listed with its fault", /broken/.test(broken) && /No such file or directory/.test(broken), broken);
  const totals = await page.eval(`Array.from(document.querySelector("#decks tfoot tr").cells).map((c) => c.textContent)`);
  check("index: a totals row", totals[0] === "5 decks" && totals[1] === String(100 + 120 + 3000 + 45) && totals[totals.length - 1] === "1 fault", JSON.stringify(totals));
  const bar = await page.eval(`document.querySelectorAll("#decks tbody tr")[2].cells[3].querySelector(".bar i").style.width`);
  checkSame("index: the bar shows the share of statements translated", bar, "90%");

  const sorts = [
    ["cards", 1, true, [-1, 45, 100, 120, 3000]],
    ["cards", 1, true, [3000, 120, 100, 45, -1]],
    ["deck", 0, false, ["alpha", "broken", "mid dle", "sample", "zeta"]],
    ["UNRECOGNIZABLE FORTRAN STATEMENT", 6, true, [-1, 0, 0, 2, 200]],
  ];
  for (const [name, n, numeric, wanted] of sorts) {
    await page.eval(`document.querySelectorAll("#decks thead th").forEach((h, i) => h.setAttribute("data-n", i))`);
    await page.mouse(`#decks thead th[data-n="${n}"] button`, true);
    const got = await page.eval(numeric
      ? `Array.from(document.querySelectorAll("#decks tbody tr")).map((r) => { const v = r.cells[${n}].getAttribute("data-v"); return v === null ? -1 : +v; })`
      : column(n));
    checkSame(`index: a click on "${name}" sorts by it`, got, wanted);
  }
  const last = await page.eval(`Array.from(document.querySelectorAll("#decks tr")).pop().parentNode.tagName`);
  checkSame("index: the totals row stays last", last, "TFOOT");
  checkSame("index: no request leaves the page", page.requests, [url("index.html")]);
}

async function main() {
  const browser = await Browser.launch(chromium, path.join(dir, "chromium.log"));
  try {
    if (rest[0] === "--time") {
      const page = await browser.newPage();
      const ms = await page.open(url(rest[1]));
      // Loaded is not yet shown: the time includes the first layout and paint.
      const shown = await page.eval(`new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)))`);
      console.log(`${rest[1]}: loaded in ${ms} ms, first frame after ${Math.round(shown)} ms`);
      return;
    }
    if (rest[0] === "--screenshot") {
      const page = await browser.newPage();
      await page.open(url(rest[1]));
      await page.mouse(`[id="${rest[3]}"]`, false, false);
      await page.screenshot(rest[2]);
      return;
    }
    await checkReport(browser);
    await checkRelaxed(browser);
    await checkPolicy(browser);
    await checkIndex(browser);
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  if (failed > 0) process.exitCode = 1;
}

main().catch((e) => {
  console.error(`check.js: ${e.stack || e}`);
  process.exitCode = 1;
});
