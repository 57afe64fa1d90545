#!/usr/bin/env bash
# Builds the translator and every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole suite there. Any report of either sanitizer stops the process
# that made it, so the test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FORT2PLI_ASAN_BUILD:-build-asan}

# -Og keeps the instrumented suite fast enough for every run of test.sh (and, unlike -O1, gives
# no false -Wmaybe-uninitialized reports from the instrumented standard library).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -Og" \
  -DFORT2PLI_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
