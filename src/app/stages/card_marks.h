// What the card rules of --relaxed act on: a tab anywhere in a card, a lower-case letter in
// columns 1-72. Nearly every card of a deck in card form has neither, and the reader hands
// such a card on as it came: a first look, 16 bytes at a time where the compiler has SSE2,
// finds it; the tests hold it against the same look one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fort2pli {

struct CardMarks {
  bool tab = false;    // a tab in the card
  bool lower = false;  // a lower-case letter a-z in columns 1-72

  bool any() const { return tab || lower; }
};

constexpr std::size_t kCardColumns = 80;
constexpr std::size_t kCaseColumns = 72;  // lower case is raised in columns 1-72 only

// The marks of the first `size` bytes of `card` (size at most 80).
inline CardMarks card_marks_bytewise(const char* card, std::size_t size) {
  CardMarks marks;
  for (std::size_t i = 0; i < size; ++i) {
    char c = card[i];
    marks.tab |= c == '\t';
    marks.lower |= i < kCaseColumns && c >= 'a' && c <= 'z';
  }
  return marks;
}

// Whether every byte of the card lies in 0x20-0x5F, blank to underscore: the upper-case
// characters of a card. Such a card holds no tab and no lower-case letter, and nearly every
// card of a deck in card form is one; the others are looked at byte by byte.
inline bool in_card_characters_bytewise(const char* card, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    auto b = static_cast<unsigned char>(card[i]);
    if (b < 0x20 || b > 0x5F) return false;
  }
  return true;
}

#if defined(__SSE2__)
// The same, 16 bytes at a time (a card of 8 to 15 bytes as its first 8 and last 8, one of less
// byte by byte). Only the card's own bytes are read: a card whose size is no multiple of 16
// ends with 16 bytes that overlap the ones before.
inline bool in_card_characters(std::string_view card) {
  const char* p = card.data();
  std::size_t size = card.size();
  if (size < 8) return in_card_characters_bytewise(p, size);
  // Less 0x20, a blank, the card characters are the bytes below 0x40: the largest tells.
  const __m128i blank = _mm_set1_epi8(0x20), last = _mm_set1_epi8(0x3F);
  auto all_below_0x40 = [last](__m128i from_blank) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(from_blank, last), last)) == 0xFFFF;
  };
  if (size < 16) {  // the first 8 bytes and the last 8, overlapping
    auto eight = [p](std::size_t at) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at));
    };
    return all_below_0x40(_mm_sub_epi8(_mm_unpacklo_epi64(eight(0), eight(size - 8)), blank));
  }
  auto from_blank = [p, blank](std::size_t at) {
    return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), blank);
  };
  __m128i largest = from_blank(size - 16);
  if (size == kCardColumns) {  // the common card with a sequence field, in five, unrolled
    largest = _mm_max_epu8(largest, _mm_max_epu8(from_blank(0), from_blank(16)));
    largest = _mm_max_epu8(largest, _mm_max_epu8(from_blank(32), from_blank(48)));
  } else {
    for (std::size_t at = 0; at + 16 < size; at += 16) largest = _mm_max_epu8(largest, from_blank(at));
  }
  return all_below_0x40(largest);
}
#else
inline bool in_card_characters(std::string_view card) {
  return in_card_characters_bytewise(card.data(), card.size());
}
#endif

}  // namespace fort2pli
