// Memory in pages of 2 MiB, where the system has them. Fresh memory costs a page fault for each
// page it is touched in: a buffer of a megabyte filled in small pages takes 256 faults, in a
// large page one, which costs far less than the 256 (README, Benchmark, has the figures). The
// pages are a hint: without them the memory works the same, in small pages.
#pragma once

#include <cstddef>
#include <cstdlib>

#include <sys/mman.h>

namespace fort2pli {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// At least `bytes` of memory starting on a large page, in whole large pages; null when there is
// no memory. Given back with std::free.
inline void* take_large_pages(std::size_t bytes) {
  bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = std::aligned_alloc(kLargePage, bytes);
#ifdef MADV_HUGEPAGE
  if (p) ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace fort2pli
