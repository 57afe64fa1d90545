#!/usr/bin/env bash
# Compares two fort2pli binaries on every deck: the listing, PUNLIST, DECLIST, PRGLIST, the
# report page, the messages on standard error and the exit status, plain, with --relaxed and
# with --html, and a batch of the examples. For a change that must not change any output: build
# the binary of the commit before it and the new one, then
#
#   tests/compare_outputs.sh OLD_BIN NEW_BIN [DECK...]
#
# DECK... are further decks (the benchmark's, say: bench/run.sh leaves them in
# ${TMPDIR:-/tmp}/fort2pli-bench/decks); the golden decks, the relaxed fixtures and the examples
# are always compared. Prints each difference and exits 1 when there was one.
set -uo pipefail
if (($# < 2)); then
  echo "usage: $0 OLD_BIN NEW_BIN [DECK...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1") new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

decks=("$root"/tests/decks/*/*.deck "$root"/tests/decks/relaxed/*.f "$root"/examples/*.f "$@")
modes=("" "--relaxed" "--html" "--relaxed --html" "--relaxed --print-deck")

run_one() {  # binary, folder, mode, deck
  mkdir -p "$2"
  # shellcheck disable=SC2086 # the mode is words
  (cd "$2" && "$1" $3 <"$4" >stdout 2>stderr; echo $? >status)
}

differences=0 runs=0
compare() {  # label, old folder, new folder
  if ! diff -r -q "$2" "$3" >/dev/null; then
    echo "DIFFERENT: $1"
    diff -r -q "$2" "$3" | sed 's/^/  /' | head -5
    differences=$((differences + 1))
  fi
  runs=$((runs + 1))
}

for deck in "${decks[@]}"; do
  for mode in "${modes[@]}"; do
    run_one "$old" "$work/old" "$mode" "$deck"
    run_one "$new" "$work/new" "$mode" "$deck"
    compare "${deck#"$root"/} ${mode:-(plain)}" "$work/old" "$work/new"
    rm -rf "$work/old" "$work/new"
  done
done

# A batch: a folder a deck, index.html, and the messages in command-line order.
for mode in "" "--html" "--relaxed --html"; do
  for side in old new; do
    bin=$old
    [[ $side == new ]] && bin=$new
    mkdir -p "$work/$side"
    # shellcheck disable=SC2086
    (cd "$work/$side" && "$bin" $mode -j 2 -C out "$root"/examples/*.f >stdout 2>stderr
     echo $? >status)
    # The batch's summary line tells the seconds it took.
    sed -i -E 's/[0-9]+\.[0-9]+ s(econds)?/N s/g' "$work/$side/stderr"
  done
  compare "batch ${mode:-(plain)}" "$work/old" "$work/new"
  rm -rf "$work/old" "$work/new"
done

echo "$runs runs compared, $differences different"
((differences == 0))
