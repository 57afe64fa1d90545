// The FORTRAN types and the PL/I attribute texts that declare them: the one table that the
// statement classifier, the type statements and the FUNCTION headers read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fort2pli {

enum class TypeKind : std::uint8_t { kInteger, kReal, kDouble, kComplex, kLogical };

// A type of a given length in bytes, as FORTRAN 77 writes it (REAL*8).
struct SizedType {
  int length;
  std::string_view attribute;
};

struct TypeName {
  std::string_view word;       // the first word of its type statement
  std::string_view second;     // the word after it, not checked: DOUBLE PRECISION
  std::string_view attribute;  // of the type written without a length, blanks around it
  const SizedType* sized;      // the lengths it may be given, ended by length 0
};

namespace detail {
inline constexpr SizedType kSizedInteger[] = {
    {1, " FIXED BINARY (7) "}, {2, " FIXED BINARY (15) "}, {4, " FIXED BINARY (31) "}, {0, {}}};
inline constexpr SizedType kSizedReal[] = {
    {4, " FLOAT BINARY "}, {8, " FLOAT BINARY (53) "}, {0, {}}};
inline constexpr SizedType kSizedComplex[] = {
    {8, " COMPLEX FLOAT BINARY "}, {16, " COMPLEX FLOAT BINARY (53) "}, {0, {}}};
inline constexpr SizedType kSizedLogical[] = {{1, " BIT (1) "}, {4, " BIT (1) "}, {0, {}}};
inline constexpr SizedType kUnsized[] = {{0, {}}};
}  // namespace detail

// In the order of TypeKind.
inline constexpr TypeName kTypeNames[] = {
    {"INTEGER", {}, " FIXED BINARY ", detail::kSizedInteger},
    {"REAL", {}, " FLOAT BINARY ", detail::kSizedReal},
    {"DOUBLE", "PRECISION", " FLOAT BINARY (53) ", detail::kUnsized},
    {"COMPLEX", {}, " COMPLEX FLOAT BINARY ", detail::kSizedComplex},
    {"LOGICAL", {}, " BIT (1) ", detail::kSizedLogical},
};

// FORTRAN 77's CHARACTER, of any length: no TypeKind of FORTRAN IV, its attribute text built
// from the length, " CHARACTER (8) ".
inline constexpr TypeName kCharacterType = {"CHARACTER", {}, " CHARACTER (1) ", detail::kUnsized};

constexpr const TypeName& type_name(TypeKind kind) {
  return kTypeNames[static_cast<std::size_t>(kind)];
}
static_assert(type_name(TypeKind::kInteger).word == "INTEGER" &&
                  type_name(TypeKind::kReal).word == "REAL" &&
                  type_name(TypeKind::kDouble).word == "DOUBLE" &&
                  type_name(TypeKind::kComplex).word == "COMPLEX" &&
                  type_name(TypeKind::kLogical).word == "LOGICAL",
              "kTypeNames follows the order of TypeKind");

// The type whose statement begins with `word`, or null.
inline const TypeName* type_named(std::string_view word) {
  for (const TypeName& t : kTypeNames)
    if (word == t.word) return &t;
  return nullptr;
}

// The attribute text of `type` given `length` bytes; empty when it has no such length.
constexpr std::string_view sized_attribute(const TypeName& type, int length) {
  for (const SizedType* s = type.sized; s->length != 0; ++s)
    if (s->length == length) return s->attribute;
  return {};
}

}  // namespace fort2pli
