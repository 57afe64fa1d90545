/*
 * Renders file names so that a terminal shows them harmlessly and a shell can take them back, and
 * writes finished text to a descriptor. A name passes through unchanged, goes into apostrophes, or
 * goes into the $'...' form, whichever is the first that can hold it. The choice and the escaping
 * both rely on printable_utf8, so they agree on which bytes beyond ASCII need an escape.
 */
#include "app/run/messages.h"

#include <unistd.h>

#include "driver/files.h"

namespace fort2pli {
namespace {

bool plain_ascii(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("./_-+,:=@%").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the UTF-8 sequence at the front of `s` when it is a printable character beyond
// ASCII (not a C1 control, a surrogate or an overlong form), else 0.
std::size_t printable_utf8(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned lead = byte(0);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || lead > 0xF4 || s.size() < n) return 0;
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 that leaves 3, and the loop makes it 3 << 6 | 0x29 = 0xE9, accepted with
  // length 2. C2 85 gives 0x85, below 0xA0, so the result is 0.
  unsigned code = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  constexpr unsigned kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};  // below: overlong, or C1
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code >= kLeast[n] && code <= 0x10FFFF && !surrogate ? n : 0;
}

// Whether `name` holds a byte that only $'...' can write: a control, or no printable UTF-8.
bool needs_escapes(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) {
      std::size_t n = printable_utf8(name.substr(i));
      if (n == 0) return true;
      i += n;
    } else if (c < 0x20 || c == 0x7F) {
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

std::string in_apostrophes(std::string_view name) {
  std::string out = "'";
  // Nothing can be escaped inside apostrophes, so the quote is closed, an escaped apostrophe added
  // and the quote reopened: it's becomes 'it'\''s'.
  for (char c : name) out += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
  return out += '\'';
}

void append_escape(std::string& out, unsigned char c) {
  // Pairs of the escape's letter and the byte it stands for, hence the step of 2; a new entry must
  // keep that order.
  static constexpr std::string_view kNamed = "a\ab\be\033f\fn\nr\rt\tv\v";
  for (std::size_t i = 0; i < kNamed.size(); i += 2)
    if (static_cast<unsigned char>(kNamed[i + 1]) == c) {
      out += '\\';
      out += kNamed[i];
      return;
    }
  // Three octal digits, which no digit after them can lengthen.
  out += '\\';
  // The top digit is at most 3, as c has eight bits: 0x85 becomes \205.
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

std::string with_escapes(std::string_view name) {
  std::string out = "$'";
  for (std::size_t i = 0; i < name.size();) {
    auto c = static_cast<unsigned char>(name[i]);
    std::size_t n = c >= 0x80 ? printable_utf8(name.substr(i)) : 0;
    if (n > 0) {
      out.append(name.substr(i, n));
      i += n;
      continue;
    }
    // A backslash starts an escape in this form, so it needs one itself, unlike in plain
    // apostrophes.
    if (c == '\'' || c == '\\')
      (out += '\\') += static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else
      append_escape(out, c);
    ++i;
  }
  return out += '\'';
}

}  // namespace

std::string quoted_name(std::string_view name) {
  return needs_escapes(name) ? with_escapes(name) : in_apostrophes(name);
}

std::string shown(std::string_view name) {
  // An empty name is quoted, so it appears as '' rather than as a gap in the message.
  bool as_it_is = !name.empty();
  for (std::size_t i = 0; as_it_is && i < name.size();) {
    auto c = static_cast<unsigned char>(name[i]);
    std::size_t n = plain_ascii(c) ? 1 : c >= 0x80 ? printable_utf8(name.substr(i)) : 0;
    as_it_is = n > 0;
    i += n;
  }
  return as_it_is ? std::string(name) : quoted_name(name);
}

std::string interrupted_line(std::string_view punlist, long units) {
  if (units == 0) return message_line("interrupted; no unit was completed");
  return message_line("interrupted; " + std::string(punlist) + " holds the " +
                      std::to_string(units) + " units completed");
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = retry_on_eintr([&] { return ::write(fd, text.data(), text.size()); });
    // A write may take only part of the text, so the loop goes on with the rest. A result of 0
    // counts as failure, since retrying without progress could loop forever.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace fort2pli
