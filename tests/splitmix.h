// splitmix64, the generator of the stress tests' and the benchmark's decks. Written out here
// because the standard distributions differ between libraries: the same seed gives the same
// decks on every platform. Header-only, so that bench/, a project of its own, includes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fort2pli::testing {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A number from 0 to n - 1; 0 when n is 0.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }
  // A number from lo to hi, both included.
  int between(int lo, int hi) {
    return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo + 1)));
  }
  bool one_in(std::size_t n) { return below(n) == 0; }
  bool chance(int percent) { return static_cast<int>(below(100)) < percent; }

  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

}  // namespace fort2pli::testing
