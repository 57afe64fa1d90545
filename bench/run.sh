#!/usr/bin/env bash
# The benchmark: builds fort2pli in Release, generates the benchmark decks, and prints for each
# deck the median over RUNS runs of cards per second, input megabytes per second and peak
# resident memory; then checks the targets and exits 1 if one is missed. Not part of CI.
#
#   bench/run.sh                  # every deck, 5 runs each
#   RUNS=9 bench/run.sh           # more runs per deck
#   BENCH_DIR=DIR bench/run.sh    # builds and decks in DIR (default ${TMPDIR:-/tmp}/fort2pli-bench)
#   FORT2PLI=BIN bench/run.sh     # measures the binary BIN (another version) instead of building
#   LISTING=/dev/null bench/run.sh  # the listing to /dev/null instead of a file
#
# The realistic decks of 100,000 and 1,000,000 cards are also translated with --html, and the
# report page of the first opened in headless Chromium when there is one; realistic_1m is also
# read through the relaxed card reader (--relaxed).
#
# Each run has a fresh working directory of its own; the listing goes to a file there (the batch
# writes one listing per deck in any case). Figures are wall-clock: other work on the machine
# lowers them, so the load average is printed first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-${TMPDIR:-/tmp}/fort2pli-bench}
runs=${RUNS:-5}
listing=${LISTING:-}  # empty: a file in the run's directory
cores=$(nproc)

echo "building in $work ..."
bin=${FORT2PLI:-}
if [[ -z $bin ]]; then
  cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DFORT2PLI_TESTS=OFF >/dev/null
  cmake --build "$work/release" -j"$cores" >/dev/null
  bin=$work/release/fort2pli
fi
bin=$(realpath "$bin")  # each run starts in a directory of its own
cmake -S "$root/bench" -B "$work/tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/tools" -j"$cores" >/dev/null
decks=$work/decks
rm -rf "$decks"
"$work/tools/gen_decks" "$decks"

# name -> "cards_per_s mb_per_s rss_kb" of its row
declare -A result
row() {  # name, then the bench_run line
  local name=$1 line=$2 cps mbs rss
  cps=$(sed -E 's/.*cards_per_s=([0-9.]+).*/\1/' <<<"$line")
  mbs=$(sed -E 's/.*mb_per_s=([0-9.]+).*/\1/' <<<"$line")
  rss=$(sed -E 's/.*rss_kb=([0-9.]+).*/\1/' <<<"$line")
  result[$name]="$cps $mbs $rss"
  printf '%-22s %9s %8.1f %12.0f %9.1f %9.1f\n' "$name" "$3" "$(awk "BEGIN { print $4 / 1e6 }")" \
    "$cps" "$mbs" "$(awk "BEGIN { print $rss / 1024 }")"
}

# Runs of the short decks last milliseconds: their medians need more of them to settle.
runs_for() { if (($1 < 50000)); then echo $((runs * 4)); else echo "$runs"; fi; }

printf '\n%s, %s cores, load average %s\n' "$bin" "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'median of %s runs each (%s for decks under 50,000 cards); listing to %s; PUNLIST,\n' \
  "$runs" "$((runs * 4))" "${listing:-a file}"
printf 'DECLIST and PRGLIST written\n'
printf '%-22s %9s %8s %12s %9s %9s\n' deck cards MB cards/s MB/s 'RSS MiB'
batch_cards=0 batch_bytes=0
while IFS=$'\t' read -r name cards bytes path; do
  if [[ $name == batch_* ]]; then
    batch_cards=$cards batch_bytes=$bytes
    continue
  fi
  line=$("$work/tools/bench_run" --runs "$(runs_for "$cards")" --stdin "$decks/$path" \
    ${listing:+--listing "$listing"} --cards "$cards" --bytes "$bytes" -- "$bin")
  row "$name" "$line" "$cards" "$bytes"
  if [[ $name == realistic_1m ]]; then
    big_cards=$cards big_bytes=$bytes big_path=$path
  fi
done <"$decks/manifest.tsv"

# The translation report (--html) of the realistic decks: the same translation and the page.
# Its cost is measured against runs without it made just before, in turns, so that a change in
# the machine's load between the two does not count as the report's cost.
html_cost=
while IFS=$'\t' read -r name cards bytes path; do
  [[ $name == realistic_100k || $name == realistic_1m ]] || continue
  plain_s=0 html_s=0
  for turn in 1 2 3; do
    for option in "" --html; do
      line=$("$work/tools/bench_run" --runs "$runs" --stdin "$decks/$path" \
        ${listing:+--listing "$listing"} --cards "$cards" --bytes "$bytes" -- "$bin" $option)
      wall=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$line")
      if [[ -z $option ]]; then plain_s=$(awk "BEGIN { print $plain_s + $wall }")
      else html_s=$(awk "BEGIN { print $html_s + $wall }"); fi
    done
  done
  row "$name --html" "$line" "$cards" "$bytes"
  [[ $name == realistic_100k ]] && html_cost=$(awk "BEGIN { printf \"%.0f\", ($html_s / $plain_s - 1) * 100 }")
done <"$decks/manifest.tsv"
printf '%-22s %s%% more time than without it (the medians of three turns each)\n' \
  "--html on 100k" "$html_cost"

# How long the report page of realistic_100k takes to open in headless Chromium, when there is
# one (tests/browser/run.sh installs it); the page is written once more for it.
page_ms=
if command -v chromium >/dev/null && command -v node >/dev/null; then
  pages=$(mktemp -d)
  (cd "$pages" && "$bin" --html <"$decks/realistic_100k.deck" >/dev/null 2>&1)
  page_ms=$(node "$root/tests/browser/check.js" "$(command -v chromium)" "$pages" --time report.html |
    sed -E 's/.*first frame after ([0-9]+) ms.*/\1/')
  rm -rf "$pages"
  printf '%-22s %s ms to open in headless Chromium (first frame)\n' "report page 100k" "$page_ms"
fi

# The same realistic_1m read through the relaxed card reader, which passes a deck in card form
# through unchanged: what the stage costs. Measured in turns with runs without it, as --html is.
relaxed_cost=
if "$bin" --relaxed --print-deck </dev/null >/dev/null 2>&1; then
  plain_s=0 relaxed_s=0
  for turn in 1 2 3; do
    for option in "" --relaxed; do
      line=$("$work/tools/bench_run" --runs "$runs" --stdin "$decks/$big_path" \
        ${listing:+--listing "$listing"} --cards "$big_cards" --bytes "$big_bytes" -- "$bin" $option)
      wall=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$line")
      if [[ -z $option ]]; then plain_s=$(awk "BEGIN { print $plain_s + $wall }")
      else relaxed_s=$(awk "BEGIN { print $relaxed_s + $wall }"); fi
    done
  done
  row "realistic_1m --relaxed" "$line" "$big_cards" "$big_bytes"
  relaxed_cost=$(awk "BEGIN { printf \"%.1f\", ($relaxed_s / $plain_s - 1) * 100 }")
  printf '%-22s %s%% more time than without it (the medians of three turns each)\n' \
    "--relaxed on 1m" "$relaxed_cost"
else
  echo "realistic_1m --relaxed  skipped: this fort2pli has no --relaxed"
fi

# The batch: 1,000 decks in one command, one translation per deck.
probe=$(mktemp -d)
if (cd "$probe" && "$bin" -C . -j 1 "$decks/batch/deck0000.deck" >/dev/null 2>&1); then
  mapfile -t batch < <(ls "$decks"/batch/*.deck)
  for j in 1 "$cores"; do
    line=$("$work/tools/bench_run" --runs "$runs" --cards "$batch_cards" --bytes "$batch_bytes" \
      -- "$bin" -C . -j "$j" "${batch[@]}")
    row "batch_1000 -j $j" "$line" "$batch_cards" "$batch_bytes"
    [[ $cores == 1 ]] && break
  done
else
  echo "batch_1000           skipped: this fort2pli has no batch mode (-C DIR -j N DECK...)"
fi
rm -rf "$probe"

# ---- Targets ----
missed=0
check() {  # description, then a condition in awk
  if awk "BEGIN { exit !($2) }"; then echo "  ok      $1"; else echo "  MISSED  $1"; missed=1; fi
}
get() { read -r cps mbs rss <<<"${result[$1]}"; }
echo
echo "targets:"
get realistic_1m; big_cps=$cps; big_rss=$rss
get realistic_10k; small_cps=$cps; small_rss=$rss
get realistic_100k; mid_cps=$cps
check ">= 1,000,000 cards/s on realistic_1m" "$big_cps >= 1000000"
get tiny_units
check ">= 300,000 cards/s on tiny_units" "$cps >= 300000"
slow=$(printf '%s\n' "$small_cps" "$mid_cps" "$big_cps" | sort -g | head -1)
fast=$(printf '%s\n' "$small_cps" "$mid_cps" "$big_cps" | sort -g | tail -1)
check "realistic cards/s within 20% from 10k to 1m cards (slowest >= 0.8 x fastest)" \
  "$slow >= 0.8 * $fast"
get large_unit
check "large_unit no slower per card than realistic_1m by more than 2x" "$cps * 2 >= $big_cps"

while IFS= read -r name; do
  [[ $name == *"-j $cores" && $cores != 1 ]] && continue  # parallel translations add up
  get "$name"
  check "peak RSS <= 16 MiB on $name" "$rss <= 16384"
done < <(printf '%s\n' "${!result[@]}" | sort)
check "peak RSS flat from realistic_10k to realistic_1m (within 1 MiB)" \
  "$big_rss - $small_rss <= 1024"
get "realistic_100k --html"; html_small_rss=$rss
get "realistic_1m --html"; html_big_rss=$rss
check "--html costs at most 30% over the run without it on realistic_100k" "$html_cost <= 30"
check "peak RSS of --html flat from realistic_100k to realistic_1m (within 1 MiB)" \
  "$html_big_rss - $html_small_rss <= 1024"
if [[ -n $page_ms ]]; then
  check "the report page of realistic_100k opens in about 2 s (within 2.5 s)" "$page_ms <= 2500"
fi
if [[ -n $relaxed_cost ]]; then
  check "--relaxed costs at most 10% over the run without it on realistic_1m" "$relaxed_cost <= 10"
fi
exit $missed
