#include "page_checks.h"

#include <algorithm>
#include <cstdint>

#include "app/report/sha256.h"

namespace fort2pli::fuzzing {

namespace {

// ---- The markup of the pages ----

constexpr std::string_view kTags[] = {
    "html", "head",  "meta", "title", "style", "body",  "div",   "header", "h1",    "h2",
    "small", "section", "p", "i",     "b",     "span",  "nav",   "a",      "table", "thead",
    "tbody", "tfoot", "tr",  "th",    "td",    "button", "footer", "script"};
constexpr std::string_view kAttributes[] = {"lang", "charset", "http-equiv", "content", "name",
                                            "id",   "class",   "title",      "href",    "data-c",
                                            "data-v", "style"};
constexpr std::string_view kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view s) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Bytes an unquoted attribute value of the pages holds: numbers, ranges, a class, an id.
bool is_bare_value_char(char c) {
  return is_name_char(c) || (c >= 'A' && c <= 'Z') || c == '+' || c == ',';
}

// Reads a page from its start and stops at the first thing none of the pages writes.
class MarkupScanner {
 public:
  explicit MarkupScanner(std::string_view html) : html_(html) {}

  std::string run() {
    while (at_ < html_.size() && wrong_.empty()) {
      char c = html_[at_];
      if (c == '<') {
        tag();
      } else if (c == '&') {
        reference();
      } else if (c == '>') {
        fail("a bare >");
      } else {
        ++at_;
      }
    }
    return wrong_;
  }

 private:
  void fail(const std::string& what) {
    if (wrong_.empty()) wrong_ = what + " at byte " + std::to_string(at_);
  }
  bool at_text(std::string_view s) const { return html_.substr(at_).starts_with(s); }
  std::string_view name() {
    std::size_t from = at_;
    while (at_ < html_.size() && is_name_char(html_[at_])) ++at_;
    return html_.substr(from, at_ - from);
  }

  void reference() {
    for (std::string_view r : kReferences)
      if (at_text(r)) {
        at_ += r.size();
        return;
      }
    fail("an unknown reference");
  }

  void tag() {
    ++at_;
    if (at_text("!DOCTYPE html>")) {
      at_ += 14;
      return;
    }
    bool closing = at_text("/");
    at_ += closing;
    std::string_view tag = name();
    if (!listed(kTags, tag)) return fail("the tag <" + std::string(tag) + ">");
    if (closing) {
      if (!at_text(">")) return fail("an unclosed end tag");
      ++at_;
      return;
    }
    attributes();
    if (wrong_.empty() && (tag == "style" || tag == "script")) {  // their text is the page's own
      std::size_t end = html_.find("</" + std::string(tag) + ">", at_);
      if (end == std::string_view::npos) return fail("an unclosed <" + std::string(tag) + ">");
      at_ = end;
    }
  }

  void attributes() {
    for (;;) {
      while (at_ < html_.size() && (html_[at_] == ' ' || html_[at_] == '\n')) ++at_;
      if (at_ >= html_.size()) return fail("an unclosed tag");
      if (html_[at_] == '>') {
        ++at_;
        return;
      }
      std::string_view attribute = name();
      if (!listed(kAttributes, attribute))
        return fail("the attribute " + std::string(attribute));
      if (!at_text("=")) continue;
      ++at_;
      if (at_text("\"")) {
        quoted_value();
      } else {
        std::size_t from = at_;
        while (at_ < html_.size() && is_bare_value_char(html_[at_])) ++at_;
        if (at_ == from) return fail("an empty bare value");
      }
      if (!wrong_.empty()) return;
    }
  }

  void quoted_value() {
    for (++at_; at_ < html_.size() && wrong_.empty();) {
      char c = html_[at_];
      if (c == '"') {
        ++at_;
        return;
      }
      if (c == '<' || c == '>') return fail("a markup character in a value");
      if (c == '&')
        reference();
      else
        ++at_;
    }
    fail("an unclosed value");
  }

  std::string_view html_;
  std::size_t at_ = 0;
  std::string wrong_;
};

// ---- What a card's bytes are shown as ----

// The length of the valid UTF-8 character at the front of `s` of two to four bytes, or 0, by
// the table of RFC 3629.
std::size_t utf8_length(std::string_view s) {
  auto at = [&](std::size_t i) -> unsigned {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100;
  };
  auto tail = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return at(i) >= lo && at(i) <= hi;
  };
  unsigned lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
  if (lead == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
  if (lead >= 0xE1 && lead <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
  if (lead == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
  if (lead == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
  return 0;
}

// The bytes at the front of `s` the page shows in place of a character: how many (0: the
// character is shown as it is: printable ASCII, or UTF-8 but for the C1 controls).
std::size_t substituted(std::string_view s) {
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead >= 0x20 && lead < 0x7F) return 0;
  std::size_t n = utf8_length(s);
  if (n == 2 && lead == 0xC2 && static_cast<unsigned char>(s[1]) < 0xA0) return 2;  // C1
  return n > 0 ? 0 : 1;
}

// The character the page shows for the substituted `bytes`, in UTF-8: a control picture
// (U+2400 on), ¬ for 0xAA, U+FFFD for the rest.
std::string picture(std::string_view bytes) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1 && lead < 0x20) return {'\xE2', '\x90', static_cast<char>(0x80 + lead)};
  if (bytes.size() == 1 && lead == 0x7F) return "\xE2\x90\xA1";
  if (bytes.size() == 1 && lead == 0xAA) return "\xC2\xAC";
  return "\xEF\xBF\xBD";
}

// `bytes` as a person sees them on the page: a substitute for a control or a byte that is no
// UTF-8, and a substitute that comes more than three times in a row once, with its count and
// blanks to its columns.
std::string shown(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = substituted(bytes.substr(i));
    if (n == 0) {
      std::size_t length = std::max<std::size_t>(1, utf8_length(bytes.substr(i)));
      out += bytes.substr(i, length);
      i += length;
      continue;
    }
    std::string_view one = bytes.substr(i, n);
    std::size_t times = 1;
    while (i + times * n < bytes.size() && substituted(bytes.substr(i + times * n)) == n &&
           bytes.substr(i + times * n, n) == one)
      ++times;
    if (times <= 3) {
      for (std::size_t t = 0; t < times; ++t) out += picture(one);
    } else {
      std::string count = std::to_string(times);
      out += picture(one) + "\xC3\x97" + count + std::string(times - 2 - count.size(), ' ');
    }
    i += times * n;
  }
  return out;
}

// ---- The rows of a page ----

// What a row shows: the elements of its sequence field and substitutes taken away, the
// references read. Any other element in it is wrong.
std::string row_text(std::string_view html, std::string& wrong) {
  std::string text;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      std::size_t end = html.find('>', i);
      std::string_view tag = html.substr(i, end == std::string_view::npos ? end : end - i + 1);
      if (tag != "<i>" && tag != "</i>" && tag != "</span>" &&
          !tag.starts_with("<span class=x title=\""))
        wrong = "the element " + std::string(tag) + " in a row";
      i = end;
    } else if (html[i] == '&') {
      std::size_t end = html.find(';', i);
      std::string_view r = html.substr(i, end - i + 1);
      text += r == "&lt;" ? '<' : r == "&gt;" ? '>' : r == "&quot;" ? '"' : '&';
      i = end;
    } else {
      text += html[i];
    }
  }
  return text;
}

// The rows of the column that begins at `from` and ends at `to`.
std::vector<std::string_view> rows_of(std::string_view page, std::size_t from, std::size_t to) {
  std::vector<std::string_view> rows;
  std::string_view column = page.substr(from, to - from);
  for (std::size_t at = column.find("<p\n"); at != std::string_view::npos;) {
    std::size_t next = column.find("<p\n", at + 3);
    rows.push_back(column.substr(at + 3, (next == std::string_view::npos ? column.size() : next) - at - 3));
    at = next;
  }
  return rows;
}

// A card row's text: after its start tag (which has an id, unlike the row for what is said
// after the last card), before the notes of the card.
bool card_text(std::string_view row, std::string_view& text) {
  if (row.starts_with("class=\"")) row.remove_prefix(row.find("\" ") + 2);
  if (!row.starts_with("id=")) return false;
  row.remove_prefix(row.find('>') + 1);
  std::size_t notes = row.size();
  for (std::string_view note : {"<span class=o", "<span class=m", "<span class=d"})
    notes = std::min(notes, row.find(note));
  text = row.substr(0, notes);
  return true;
}

std::string compare(std::string_view what, std::size_t i, std::string_view row,
                    const std::string& expected) {
  std::string wrong;
  std::string seen = row_text(row, wrong);
  if (wrong.empty() && seen != expected)
    wrong = "shows \"" + seen + "\", not \"" + expected + "\"";
  return wrong.empty() ? "" : std::string(what) + " row " + std::to_string(i) + ": " + wrong;
}

}  // namespace

std::string foreign_markup(std::string_view html) { return MarkupScanner(html).run(); }

std::string rows_differ(std::string_view page, const std::vector<std::string>& cards,
                        const std::vector<std::string>& pli) {
  std::vector<std::string_view> card_rows, pli_rows;
  for (std::size_t k = page.find("<div class=\"k\">"); k != std::string_view::npos;
       k = page.find("<div class=\"k\">", k + 1)) {
    std::size_t q = page.find("</div><div class=\"q\">", k);
    std::size_t end = page.find("</div></div></section>", q);
    for (std::string_view row : rows_of(page, k, q))
      if (std::string_view text; card_text(row, text)) card_rows.push_back(text);
    for (std::string_view row : rows_of(page, q, end)) pli_rows.push_back(row.substr(row.find('>') + 1));
  }
  if (card_rows.size() != cards.size() || pli_rows.size() != pli.size())
    return std::to_string(card_rows.size()) + " card rows and " + std::to_string(pli_rows.size()) +
           " PL/I rows for " + std::to_string(cards.size()) + " cards and " +
           std::to_string(pli.size()) + " PL/I lines";
  for (std::size_t i = 0; i < cards.size(); ++i) {
    std::string_view card = cards[i];
    std::string expected = shown(card.substr(0, 72)) + shown(card.substr(std::min<std::size_t>(72, card.size())));
    if (std::string wrong = compare("card", i, card_rows[i], expected); !wrong.empty()) return wrong;
  }
  for (std::size_t i = 0; i < pli.size(); ++i)
    if (std::string wrong = compare("PL/I", i, pli_rows[i], shown(pli[i])); !wrong.empty())
      return wrong;
  return "";
}

bool policy_names_its_script(std::string_view html) {
  std::size_t from = html.find("<script>"), to = html.find("</script>");
  if (from == std::string_view::npos || to == std::string_view::npos) return false;
  std::string_view script = html.substr(from + 8, to - from - 8);
  std::string source = "script-src 'sha256-" + std::string(report::ScriptSource(script).text()) + "'";
  return html.substr(0, from).find(source) != std::string_view::npos;
}

}  // namespace fort2pli::fuzzing
