#!/usr/bin/env bash
# usage: bench/huge_unit.sh [CARDS] [BIN]
# A manual check, not part of the tests or the benchmark (it writes some 8 GB and takes a few
# minutes): one unit of CARDS 80-column cards (default 30 000 000, more than 4 GiB of card and
# PL/I text), translated with --html by BIN (default build/fort2pli) in a scratch folder under
# ${TMPDIR:-/tmp}. Prints the peak resident memory, then compares every 3001st card row of the
# page with its card of the deck, and exits 1 when a row differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cards=${1:-30000000}
bin=$(realpath "${2:-$root/build/fort2pli}")
work=$(mktemp -d "${TMPDIR:-/tmp}/fort2pli-huge.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Assignments in columns 1-72 and the card's number in its sequence field: no two cards alike.
awk -v n="$cards" 'BEGIN {
  print "      SUBROUTINE HUGE(A)"
  for (i = 1; i <= n - 3; i++)
    printf "%-72s%08d\n", sprintf("      A(%d) = A(%d) + B*C - D/E + F*G - H/P + Q*R - S/T + U*V",
      i % 1000 + 1, i % 999 + 1), i + 1
  print "      END"
  print ""
}' >deck.f
echo "deck: $(wc -l <deck.f) cards, $(du -h deck.f | cut -f1)"

/usr/bin/time -o time -f "peak resident memory: %M KB, %e s" "$bin" --html deck.f >/dev/null 2>messages
cat time
echo "page: $(du -h report.html | cut -f1)"

# A card row is a line "id=N>TEXT<p" of the page (its start tag spans the line before); the
# sequence field stands in <i>, and the cards hold no markup character.
every=3001
awk -v k=$every 'NR % k == 0 { print NR ": " $0 }' deck.f >want
awk -v k=$every '/^id=[0-9]+>/ {
  n = substr($0, 4, index($0, ">") - 4)
  if (n % k != 0) next
  text = substr($0, index($0, ">") + 1)
  sub(/<p$/, "", text); sub(/<\/div>.*/, "", text); gsub(/<\/?i>/, "", text)
  print n ": " text
}' report.html >seen
rows=$(wc -l <want)
wrong=$(diff want seen | grep -c '^<' || true)
echo "$wrong of $rows sampled rows differ from their cards"
((wrong == 0))
