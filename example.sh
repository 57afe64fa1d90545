#!/usr/bin/env bash
# Builds the translator and translates the bundled example deck in out/.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fort2pli
mkdir -p out
cd out
../build/fort2pli < ../examples/sum_of_squares.f > LISTING
echo "Translated examples/sum_of_squares.f: out/PUNLIST holds the PL/I, out/LISTING the listing."
cat PUNLIST
