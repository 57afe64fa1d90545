// What the card rules of --relaxed act on: a tab anywhere in a card, a lower-case letter in
// columns 1-72. Nearly every card of a deck in card form has neither, and the reader hands
// such a card on as it came: a first look, 16 bytes at a time where the compiler has SSE2,
// finds it; the tests hold it against the same look one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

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
// 0xFF for the bytes of a card, 0 past them: the 80 bytes from kInCard + 80 - size.
struct InCardMask {
  char bytes[2 * kCardColumns];
};
constexpr InCardMask make_in_card_mask() {
  InCardMask m{};
  for (std::size_t i = 0; i < kCardColumns; ++i) m.bytes[i] = static_cast<char>(0xFF);
  return m;
}
inline constexpr InCardMask kInCard = make_in_card_mask();

// The same, 16 bytes at a time. All 80 bytes of the card buffer are read; those past `size`,
// left from an earlier card, are masked off.
inline bool in_card_characters(const char (&card)[kCardColumns], std::size_t size) {
  auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  // Less 0x20, the card characters are the bytes below 0x40 and the bytes past the card 0:
  // the largest byte tells.
  const __m128i blank = _mm_set1_epi8(0x20);
  __m128i largest = _mm_setzero_si128();
  if (size == kCardColumns) {  // the common card with a sequence field: nothing to mask
    for (std::size_t at = 0; at < kCardColumns; at += 16)
      largest = _mm_max_epu8(largest, _mm_sub_epi8(load(card + at), blank));
  } else {
    const char* in_card = kInCard.bytes + kCardColumns - size;
    for (std::size_t at = 0; at < kCardColumns; at += 16) {
      __m128i from_blank = _mm_and_si128(_mm_sub_epi8(load(card + at), blank), load(in_card + at));
      largest = _mm_max_epu8(largest, from_blank);
    }
  }
  const __m128i past_card_characters = _mm_set1_epi8(0x3F);
  __m128i over = _mm_cmpeq_epi8(_mm_max_epu8(largest, past_card_characters), past_card_characters);
  return _mm_movemask_epi8(over) == 0xFFFF;
}
#else
inline bool in_card_characters(const char (&card)[kCardColumns], std::size_t size) {
  return in_card_characters_bytewise(card, size);
}
#endif

}  // namespace fort2pli
