// SHA-256 (FIPS 180-4) and base64 (RFC 4648), usable at compile time: the pages' content
// security policies allow their one script by its hash, computed from the script's text as the
// program is built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fort2pli::report {

namespace sha256_detail {

// Hashes a text and turns the digest into base64 characters, in constexpr functions that allocate
// nothing. sha256 splits the padded message into 64-byte blocks and runs compress on them in
// order, since each block starts from the state the one before left in `h`. The padding is worked
// out byte by byte as compress asks for it, so no padded copy of the message is made. ScriptSource
// chains both steps and holds the resulting characters itself.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// `n` must be 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Byte `i` of the message as padded: the bytes, 0x80, zeros, and the length in bits.
constexpr std::uint8_t padded_byte(std::string_view bytes, std::uint64_t padded_size,
                                   std::uint64_t i) {
  std::uint64_t size = bytes.size();
  if (i < size) return static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  if (i == size) return 0x80;
  if (i < padded_size - 8) return 0;
  // The last eight bytes hold the bit count, highest byte first: for 3 bytes padded to 64, byte 63
  // is shifted by 0 and gives 24, byte 62 by 8 and gives 0.
  return static_cast<std::uint8_t>((size * 8) >> (8 * (padded_size - 1 - i)));
}

constexpr void compress(std::array<std::uint32_t, 8>& h, std::string_view bytes,
                        std::uint64_t padded_size, std::uint64_t block) {
  std::uint32_t w[64] = {};
  for (int t = 0; t < 16; ++t)
    for (int b = 0; b < 4; ++b)
      w[t] = (w[t] << 8) | padded_byte(bytes, padded_size, block * 64 + 4 * t + b);
  for (int t = 16; t < 64; ++t) {
    std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  std::array<std::uint32_t, 8> v = h;
  for (int t = 0; t < 64; ++t) {
    std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
    std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    std::uint32_t t1 = v[7] + s1 + choice + kRound[t] + w[t];
    std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
    std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    // Moves the state up one place, which is why the sums above are taken first; v[4] then holds
    // the old v[3], to which t1 is added.
    for (int i = 7; i > 0; --i) v[i] = v[i - 1];
    v[4] += t1;
    v[0] = t1 + s0 + majority;
  }
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

}  // namespace sha256_detail

constexpr std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // The 9 is the 0x80 byte and the eight length bytes: 55 bytes still fit one block of 64, 56 need
  // 128.
  std::uint64_t padded_size = (bytes.size() + 9 + 63) / 64 * 64;
  for (std::uint64_t block = 0; block < padded_size / 64; ++block)
    sha256_detail::compress(h, bytes, padded_size, block);
  std::array<std::uint8_t, 32> digest{};
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

template <std::size_t N>
constexpr std::array<char, (N + 2) / 3 * 4> base64(const std::array<std::uint8_t, N>& bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<char, (N + 2) / 3 * 4> out{};
  for (std::size_t i = 0, o = 0; i < N; i += 3, o += 4) {
    // Three bytes make 24 bits, read as four digits of 6; missing bytes count as zero bits. Of 32
    // bytes the last group has two, so the 44 characters end in one '='.
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (i + 1 < N) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < N) group |= bytes[i + 2];
    out[o] = kDigits[group >> 18];
    out[o + 1] = kDigits[(group >> 12) & 63];
    out[o + 2] = i + 1 < N ? kDigits[(group >> 6) & 63] : '=';
    out[o + 3] = i + 2 < N ? kDigits[group & 63] : '=';
  }
  return out;
}

// How a content security policy names the inline script `script` by its hash.
struct ScriptSource {
  std::array<char, 44> digest;  // base64 of its SHA-256
  constexpr explicit ScriptSource(std::string_view script) : digest(base64(sha256(script))) {}
  // The view points into this object and must not outlive it.
  std::string_view text() const { return {digest.data(), digest.size()}; }
};

}  // namespace fort2pli::report
