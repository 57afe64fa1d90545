#!/usr/bin/env bash
# usage: fuzz/run.sh SECONDS
# Builds the fuzz target with clang's libFuzzer in build-fuzz/ (installing Debian's clang when
# no clang can build it) and fuzzes the translator for SECONDS seconds, seeded with the test
# decks and the examples. A crash, a sanitizer report, a hang or a broken promise of a run
# fails with the input saved in build-fuzz/ as crash-*, timeout-* or oom-*. fuzz/seeds/ holds
# seeds of its own: FORTRAN 77 that no golden deck has yet.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh SECONDS (a whole number above 0)" >&2
  exit 2
fi
build=${FORT2PLI_FUZZ_BUILD:-build-fuzz}

# The first clang++ that can link a libFuzzer program, or nothing.
find_clang() {
  local probe cxx
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cc"
  for cxx in clang++ clang++-{20..14}; do
    if command -v "$cxx" >/dev/null &&
      "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" 2>/dev/null; then
      echo "$cxx"
      break
    fi
  done
  rm -rf "$probe"
}

cxx=$(find_clang)
if [[ -z $cxx ]]; then
  echo "fuzz/run.sh: no clang++ with libFuzzer here; installing Debian's clang" >&2
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y clang libclang-rt-dev
  cxx=$(find_clang)
  if [[ -z $cxx ]]; then
    echo "fuzz/run.sh: still no clang++ that can build a libFuzzer target; cannot fuzz" >&2
    exit 1
  fi
fi

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" >/dev/null
cmake --build "$build" -j"$(nproc)"

# The corpus grows in the build folder; the seeds are copied afresh every time.
rm -rf "$build/seeds"
mkdir -p "$build/corpus" "$build/seeds"
for deck in tests/decks/*/*.deck tests/decks/relaxed/*.f examples/*.f fuzz/seeds/*.f; do
  cp "$deck" "$build/seeds/$(basename "$(dirname "$deck")")-$(basename "$deck")"
done

log="$build/fuzz.log"
echo "fuzzing the translator for $seconds s (log: $log)"
if ! "$build/fuzz_translate" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=16384 -dict=fuzz/fortran.dict -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus" "$build/seeds" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "fuzz/run.sh: the fuzzer found a fault; the input is in $build/ (see $log)" >&2
  exit 1
fi
grep -E '^Done|^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log"
