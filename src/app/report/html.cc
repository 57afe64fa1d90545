#include "app/report/html.h"

#include <array>
#include <bit>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fort2pli::report {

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

// What the page shows in place of the bytes at the front of `text`: how many bytes it stands
// for (0: none; the text is shown as it is) and the character shown.
struct Substitute {
  std::size_t size;
  unsigned shown;
};

Substitute substitute_at(std::string_view text) {
  auto byte = static_cast<unsigned char>(text[0]);
  if (byte >= 0x20 && byte < 0x7F) return {0, byte};
  if (byte < 0x20) return {1, 0x2400u + byte};
  if (byte == 0x7F) return {1, 0x2421};
  if (std::size_t n = utf8_sequence(text); n > 0) {
    // U+0080-U+009F are controls too: encoded as C2 80-C2 9F.
    bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
    return {c1 ? n : 0, 0xFFFD};
  }
  return {1, byte == 0xAA ? 0x00ACu : 0xFFFDu};
}

void append_hex(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
    out += hex;
  }
}

// How often the substitute for the bytes `one` comes in a row at the front of `text`: the same
// bytes, read as the same character (C2 is one byte no UTF-8, or begins a character).
std::size_t times_in_a_row(std::string_view text, std::string_view one) {
  std::size_t times = 1;
  for (std::string_view rest = text.substr(one.size());
       rest.starts_with(one) && substitute_at(rest).size == one.size();
       rest.remove_prefix(one.size()))
    ++times;
  return times;
}

// A substitute for the bytes `one` that comes `times` in a row: shown and named so often up to
// three times, else once with its count ("␀×12") and blanks after it, so that it still takes a
// column for each time.
void append_repeated(std::string& shown, std::string& named, std::string_view one,
                     unsigned substitute, std::size_t times) {
  if (times <= 3) {
    for (std::size_t i = 0; i < times; ++i) {
      append_utf8(shown, substitute);
      append_hex(named, one);
    }
    return;
  }
  std::string count = "\xC3\x97" + std::to_string(times);  // a multiplication sign
  append_hex(named, one);
  named += count;
  append_utf8(shown, substitute);
  shown += count;
  // The picture, the sign and the digits take as many columns as the count has bytes.
  shown.append(times - count.size(), ' ');
}

// A run of substitutes at the front of `text`, as one outlined element whose title names the
// bytes in order ("bytes 01 00×12"). Returns the bytes of the run.
std::size_t append_marked_run(std::string& out, std::string_view text) {
  std::string bytes, shown;
  std::size_t at = 0;
  for (Substitute s; at < text.size() && (s = substitute_at(text.substr(at))).size > 0;) {
    std::string_view one = text.substr(at, s.size);
    std::size_t times = times_in_a_row(text.substr(at), one);
    append_repeated(shown, bytes, one, s.shown, times);
    at += times * s.size;
  }
  out += at > 1 ? "<span class=x title=\"bytes" : "<span class=x title=\"byte";
  out += bytes;
  out += "\">";
  out += shown;
  out += "</span>";
  return at;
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
    std::string_view rest = text.substr(i);
    Substitute s = substitute_at(rest);
    if (s.size == 0) {  // valid UTF-8, copied
      std::size_t n = utf8_sequence(rest);
      out.append(rest.substr(0, n));
      i += n;
    } else if (how == Substitutes::kPlain) {
      append_utf8(out, s.shown);
      i += s.size;
    } else {
      i += append_marked_run(out, rest);
    }
  }
}

void append_head(std::string& out, std::string_view title, std::string_view style,
                 const ScriptSource& script) {
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  // Nothing the page holds may reach out or run: the policy forbids every request, a base for
  // links and a form's target, and allows the page's own script alone.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'sha256-";
  out += script.text();
  out += "'; base-uri 'none'; form-action 'none'\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  append_escaped(out, title, Substitutes::kPlain);
  out += "</title>\n<style>";
  out += style;
  out += "</style></head>\n";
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

}  // namespace fort2pli::report
