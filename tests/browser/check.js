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

// The input lines of a PL/I line's ranges, and the PL/I lines (by index) of an input line.
const linesOf = (ranges) => ranges.flatMap(([a, b]) => Array.from({ length: b - a + 1 }, (_, i) => a + i));
const pliOf = (line) => expect.pli.flatMap((ranges, i) => (linesOf(ranges).includes(line) ? [i] : []));

// What is highlighted now: the card lines and the indexes of the PL/I rows.
const LIT = `(function () {
  const pli = Array.from(document.querySelectorAll(".q>p"));
  return {
    cards: Array.from(document.querySelectorAll(".k>p.hl")).map((e) => +e.id),
    pli: pli.flatMap((e, i) => (e.classList.contains("hl") ? [i] : [])),
  };
})()`;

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
    cards: Array.from(document.querySelectorAll(".k>p[id]")).map((e) => +e.id),
    pli: Array.from(document.querySelectorAll(".q>p")).map((e) => e.getAttribute("data-c")),
  })`);
  checkSame("report: one row for every card, in input order", rows.cards, expect.cards);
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

  // Pointing at each card lights exactly the PL/I it became, scrolled into view; pointing at
  // each PL/I line lights exactly its cards.
  let wrong = [], hidden = [];
  for (const line of expect.cards) {
    await page.mouse(`[id="${line}"]`);
    const lit = await page.eval(LIT);
    if (!same(lit, { cards: [line], pli: pliOf(line) })) wrong.push(`card ${line}: ${show(lit, { cards: [line], pli: pliOf(line) })}`);
    if (!(await page.eval(FIRST_LIT_VISIBLE(".q>p.hl")))) hidden.push(line);
  }
  check("report: pointing at a card lights exactly its PL/I lines", wrong.length === 0, wrong.slice(0, 5).join("\n     "));
  check("report: the lit PL/I lines are scrolled into view", hidden.length === 0, `cards ${hidden.join(", ")}`);
  wrong = [], hidden = [];
  // The rows are addressed by their place among all PL/I rows of the page.
  await page.eval(`document.querySelectorAll(".q>p").forEach((e, i) => e.setAttribute("data-row", i))`);
  for (let i = 0; i < expect.pli.length; i++) {
    await page.mouse(`[data-row="${i}"]`);
    const lit = await page.eval(LIT);
    const wanted = { cards: linesOf(expect.pli[i]), pli: [i] };
    if (!same(lit, wanted)) wrong.push(`PL/I line ${i}: ${show(lit, wanted)}`);
    if (!(await page.eval(FIRST_LIT_VISIBLE(".k>p.hl")))) hidden.push(i);
  }
  check("report: pointing at a PL/I line lights exactly its cards", wrong.length === 0, wrong.slice(0, 5).join("\n     "));
  check("report: the lit cards are scrolled into view", hidden.length === 0, `PL/I lines ${hidden.join(", ")}`);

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
