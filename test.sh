#!/usr/bin/env bash
# Builds the translator and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then two
# minutes of fuzzing (build-fuzz/; FORT2PLI_FUZZ_SECONDS changes the time).
tests/sanitize.sh
fuzz/run.sh "${FORT2PLI_FUZZ_SECONDS:-120}"
