#!/usr/bin/env bash
# usage: bench/huge_unit.sh [CARDS] [BIN]
# A check by hand, not part of the tests or the benchmark (it writes some 10 GB and takes a few
# minutes): one unit of CARDS 80-column cards (default 40 000 000: more than 4 GiB of card and
# PL/I text), translated with --html by BIN (default build/fort2pli) in a scratch folder under
# ${TMPDIR:-/tmp}. Prints the peak resident memory, then compares every 3001st card row of the
# page with its card, and every PL/I row of those cards with the PL/I the card becomes; exits 1
# when a row differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cards=${1:-40000000}
bin=$(realpath "${2:-$root/build/fort2pli}")
work=$(mktemp -d "${TMPDIR:-/tmp}/fort2pli-huge.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Assignments in columns 1-72, each with other subscripts, and the card's line in its sequence
# field: no two cards alike, and the PL/I of each known from its line.
awk -v n="$cards" 'BEGIN {
  print "      SUBROUTINE HUGE(A)"
  print "      DIMENSION A(1000)"
  for (line = 3; line <= n - 2; line++)
    printf "%-72s%08d\n", sprintf("      A(%d) = A(%d) + B*C - D/E + F*G - H/P + Q*R - S/T + U*V",
      line % 1000 + 1, line % 999 + 1), line
  print "      END"
  print ""
}' >deck.f
echo "deck: $(wc -l <deck.f) cards, $(du -h deck.f | cut -f1)"

/usr/bin/time -o time -f "peak resident memory: %M KB, %e s" "$bin" --html deck.f >/dev/null \
  2>messages
cat time
echo "page: $(du -h report.html | cut -f1)"

# A row is a line "id=N>TEXT<p" (a card) or "data-c=N>TEXT<p" (PL/I) of the page, its start
# tag begun on the line before; the sequence field stands in <i>, and no text holds markup.
every=3001
awk -v k=$every 'NR % k == 0 { print "card " NR ": " $0 }
  NR % k == 0 && NR > 2 && NR < n - 1 {
    printf "PL/I %d:     A(%d)= A(%d) + B*C - D/E + F*G - H/P + Q*R - S/T + U*V;\n",
      NR, NR % 1000 + 1, NR % 999 + 1
  }' n="$(wc -l <deck.f)" deck.f | sort >want
awk -v k=$every 'match($0, /^(id|data-c)=[0-9]+>/) {
  n = substr($0, index($0, "=") + 1, RLENGTH - index($0, "=") - 1)
  if (n % k != 0) next
  text = substr($0, RLENGTH + 1)
  sub(/<p$/, "", text); sub(/<\/div>.*/, "", text); gsub(/<\/?i>/, "", text)
  print (substr($0, 1, 1) == "i" ? "card " : "PL/I ") n ": " text
}' report.html | sort >seen
rows=$(wc -l <want)
wrong=$(diff want seen | grep -c '^[<>]' || true)
echo "$wrong differences in $rows sampled rows of cards and PL/I lines"
((wrong == 0))
