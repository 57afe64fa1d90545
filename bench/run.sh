#!/usr/bin/env bash
# The benchmark: builds fort2pli in Release, generates the benchmark decks, and prints for each
# deck the median over RUNS runs of cards per second, input megabytes per second and peak
# resident memory, all on one core; then the user-space instructions a card from callgrind;
# then checks the targets and exits 1 if one is missed. Not part of CI.
#
#   bench/run.sh                  # every deck, 5 runs each
#   RUNS=9 bench/run.sh           # more runs per deck
#   BENCH_DIR=DIR bench/run.sh    # builds and decks in DIR (default ${TMPDIR:-/tmp}/fort2pli-bench)
#   FORT2PLI=BIN bench/run.sh     # measures the binary BIN (another version) instead of building
#   LISTING=/dev/null bench/run.sh  # the listing to /dev/null instead of a file
#   CORE=N bench/run.sh           # the core the runs are pinned to (default: the last one)
#   CALLGRIND=0 bench/run.sh      # no instruction counts (and no target that needs them)
#
# Each run has a fresh working directory of its own; the listing goes to a file there (the batch
# writes one listing per deck in any case). Figures are wall-clock: other work on the machine
# lowers them, so the load average is printed first. The instruction counts do not depend on
# the load: callgrind counts every user-space instruction of the process, start-up included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-${TMPDIR:-/tmp}/fort2pli-bench}
runs=${RUNS:-5}
listing=${LISTING:-}  # empty: a file in the run's directory
cores=$(nproc)
core=${CORE:-$((cores - 1))}
pin=(taskset -c "$core")
callgrind=${CALLGRIND:-1}
if [[ $callgrind != 0 ]] && ! command -v valgrind >/dev/null; then
  echo "valgrind is missing (apt-get install valgrind), or run with CALLGRIND=0" >&2
  exit 1
fi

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

# name -> "cards_per_s mb_per_s rss_kb wall_s" of its row; name -> cards, path
declare -A result cards_of bytes_of path_of
row() {  # name, then the bench_run line, cards, bytes
  local name=$1 line=$2 cps mbs rss wall
  cps=$(sed -E 's/.*cards_per_s=([0-9.]+).*/\1/' <<<"$line")
  mbs=$(sed -E 's/.*mb_per_s=([0-9.]+).*/\1/' <<<"$line")
  rss=$(sed -E 's/.*rss_kb=([0-9.]+).*/\1/' <<<"$line")
  wall=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$line")
  result[$name]="$cps $mbs $rss $wall"
  printf '%-22s %9s %8.1f %12.0f %9.1f %9.1f\n' "$name" "$3" "$(awk "BEGIN { print $4 / 1e6 }")" \
    "$cps" "$mbs" "$(awk "BEGIN { print $rss / 1024 }")"
}

# Runs of the short decks last milliseconds: their medians need more of them to settle; a run
# of the longest takes seconds, and three settle it.
runs_for() {
  if (($1 < 50000)); then echo $((runs * 4)); elif (($1 > 5000000)); then echo 3; else echo "$runs"; fi
}

printf '\n%s, %s cores, runs on core %s, load average %s\n' "$bin" "$cores" "$core" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'median of %s runs each (%s for decks under 50,000 cards, 3 over 5,000,000); listing to\n' \
  "$runs" "$((runs * 4))"
printf '%s; PUNLIST, DECLIST and PRGLIST written\n' "${listing:-a file}"
printf '%-22s %9s %8s %12s %9s %9s\n' deck cards MB cards/s MB/s 'RSS MiB'
batch_cards=0 batch_bytes=0
while IFS=$'\t' read -r name cards bytes path; do
  if [[ $name == batch_* ]]; then
    batch_cards=$cards batch_bytes=$bytes
    continue
  fi
  cards_of[$name]=$cards bytes_of[$name]=$bytes path_of[$name]=$decks/$path
  line=$("${pin[@]}" "$work/tools/bench_run" --runs "$(runs_for "$cards")" --stdin "$decks/$path" \
    ${listing:+--listing "$listing"} --cards "$cards" --bytes "$bytes" -- "$bin")
  row "$name" "$line" "$cards" "$bytes"
done <"$decks/manifest.tsv"

# The start of the process, which every run pays once whatever its deck: a deck of one END card.
# It weighs on the short decks (a tenth of large_unit's time), so the per-card comparison of
# large_unit with realistic_1m is also shown net of it.
printf '      END\n' >"$decks/end.deck"
line=$("${pin[@]}" "$work/tools/bench_run" --runs $((runs * 8)) --stdin "$decks/end.deck" \
  ${listing:+--listing "$listing"} --cards 1 --bytes 10 -- "$bin")
start_s=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$line")
start_ms=$(awk "BEGIN { printf \"%.1f\", $start_s * 1000 }")
printf '%-22s %9s %8s %12s   the start of the process: %s ms\n' "one END card" 1 0.0 - \
  "$start_ms"

# Runs a deck without OPTION and with it, in three turns, pinned to CORES (a list for taskset),
# and leaves in `turns_cost` how much more time (in percent) the runs with it took, and in
# `turns_line` the last one's figures.
turns_cost= turns_line=
cost_in_turns() {  # cores, option, deck path, cards, bytes[, the option measured against]
  local cores=$1 option=$2 path=$3 cards=$4 bytes=$5 base=${6:-} plain_s=0 with_s=0 turn with
  local wall
  for turn in 1 2 3; do
    for with in "$base" "$option"; do
      # shellcheck disable=SC2086 # an option, or none
      turns_line=$(taskset -c "$cores" "$work/tools/bench_run" --runs "$runs" --stdin "$path" \
        ${listing:+--listing "$listing"} --cards "$cards" --bytes "$bytes" -- "$bin" $with)
      wall=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$turns_line")
      if [[ $with == "$base" ]]; then plain_s=$(awk "BEGIN { print $plain_s + $wall }")
      else with_s=$(awk "BEGIN { print $with_s + $wall }"); fi
    done
  done
  turns_cost=$(awk "BEGIN { printf \"%.1f\", ($with_s / $plain_s - 1) * 100 }")
}

# Two decks measured in three turns, each figure of the one just after one of the other, so that
# a change in the machine's load between their rows above does not count in the ratio of their
# costs; leaves in `turns_ratio` how many times as long the first takes a unit (a card, a name)
# as the second. The checks of these ratios use these figures.
turns_ratio=
ratio_in_turns() {  # deck, its units, the other deck, its units
  local -A total=([$1]=0 [$3]=0)
  local turn name line wall
  for turn in 1 2 3; do
    for name in "$1" "$3"; do
      line=$("${pin[@]}" "$work/tools/bench_run" --runs "$(runs_for "${cards_of[$name]}")" \
        --stdin "${path_of[$name]}" ${listing:+--listing "$listing"} --cards "${cards_of[$name]}" \
        --bytes "${bytes_of[$name]}" -- "$bin")
      wall=$(sed -E 's/.*wall_s=([0-9.]+).*/\1/' <<<"$line")
      total[$name]=$(awk "BEGIN { print ${total[$name]} + $wall }")
    done
  done
  turns_ratio=$(awk "BEGIN { printf \"%.2f\", (${total[$1]} / $2) / (${total[$3]} / $4) }")
}
ratio_in_turns large_unit "${cards_of[large_unit]}" realistic_1m "${cards_of[realistic_1m]}"
large_ratio=$turns_ratio
printf '%-22s %sx slower per card than realistic_1m (the medians of three turns each)\n' \
  "large_unit in turns" "$large_ratio"
ratio_in_turns names_1m 1000000 names_100k 100000
names_ratio=$turns_ratio
printf '%-22s %sx slower per name than names_100k (the medians of three turns each)\n' \
  "names_1m in turns" "$names_ratio"

# The translation report (--html) of the realistic decks: the same translation and the page.
# Its cost is measured against runs without it made just before, in turns, so that a change in
# the machine's load between the two does not count as the report's cost. The page is written
# on a thread of its own: the runs have two cores (a run without the report uses one of them),
# and the cost on one core alone is shown too.
html_cost= html_one_core_cost=
two_cores=$core
((cores > 1)) && two_cores="$((core - 1)),$core"
for name in realistic_100k realistic_1m; do
  cost_in_turns "$two_cores" --html "${path_of[$name]}" "${cards_of[$name]}" "${bytes_of[$name]}"
  row "$name --html" "$turns_line" "${cards_of[$name]}" "${bytes_of[$name]}"
  [[ $name == realistic_100k ]] && html_cost=$turns_cost
done
# The report page of one unit of a million cards, and of ten million blank cards (one unit the
# deck ends inside, every card reported): a unit's texts go to files past a bound, so that its
# memory is that of a short unit. On two cores, as the --html runs above.
for name in unit_1m blank_10m; do
  line=$(taskset -c "$two_cores" "$work/tools/bench_run" --runs 3 --stdin "${path_of[$name]}" \
    ${listing:+--listing "$listing"} --cards "${cards_of[$name]}" --bytes "${bytes_of[$name]}" \
    -- "$bin" --html)
  row "$name --html" "$line" "${cards_of[$name]}" "${bytes_of[$name]}"
done
cost_in_turns "$core" --html "${path_of[realistic_100k]}" "${cards_of[realistic_100k]}" \
  "${bytes_of[realistic_100k]}"
html_one_core_cost=$turns_cost
printf '%-22s %s%% more time than without it on cores %s, %s%% on one core alone\n' \
  "--html on 100k" "$html_cost" "$two_cores" "$html_one_core_cost"
printf '%-22s (the medians of three turns each)\n' ""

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
  cost_in_turns "$core" --relaxed "${path_of[realistic_1m]}" "${cards_of[realistic_1m]}" \
    "${bytes_of[realistic_1m]}"
  row "realistic_1m --relaxed" "$turns_line" "${cards_of[realistic_1m]}" "${bytes_of[realistic_1m]}"
  relaxed_cost=$turns_cost
  printf '%-22s %s%% more time than without it (the medians of three turns each)\n' \
    "--relaxed on 1m" "$relaxed_cost"
else
  echo "realistic_1m --relaxed  skipped: this fort2pli has no --relaxed"
fi

# The same read as FORTRAN 77, against --relaxed, whose card rules --f77 applies too: what the
# FORTRAN 77 statements cost a deck of FORTRAN IV.
f77_cost=
if (cd "$(mktemp -d)" && "$bin" --f77 </dev/null >/dev/null 2>&1); then
  cost_in_turns "$core" --f77 "${path_of[realistic_1m]}" "${cards_of[realistic_1m]}" \
    "${bytes_of[realistic_1m]}" --relaxed
  row "realistic_1m --f77" "$turns_line" "${cards_of[realistic_1m]}" "${bytes_of[realistic_1m]}"
  f77_cost=$turns_cost
  printf '%-22s %s%% more time than with --relaxed (the medians of three turns each)\n' \
    "--f77 on 1m" "$f77_cost"
else
  echo "realistic_1m --f77  skipped: this fort2pli has no --f77"
fi

# The batch: 1,000 decks in one command, one translation per deck; one job pinned like the
# rest, and one job for every core.
probe=$(mktemp -d)
if (cd "$probe" && "$bin" -C . -j 1 "$decks/batch/deck0000.deck" >/dev/null 2>&1); then
  mapfile -t batch < <(ls "$decks"/batch/*.deck)
  for j in 1 "$cores"; do
    run=("$work/tools/bench_run" --runs "$runs" --cards "$batch_cards" --bytes "$batch_bytes"
      -- "$bin" -C . -j "$j" "${batch[@]}")
    [[ $j == 1 ]] && run=("${pin[@]}" "${run[@]}")
    row "batch_1000 -j $j" "$("${run[@]}")" "$batch_cards" "$batch_bytes"
    [[ $cores == 1 ]] && break
  done
else
  echo "batch_1000           skipped: this fort2pli has no batch mode (-C DIR -j N DECK...)"
fi
rm -rf "$probe"

# ---- Instructions ----
# Whole decks under callgrind, side by side on the other cores (the counts do not depend on
# the load); the longest, names_1m, takes a few minutes.
declare -A instructions
counted=(realistic_1m tiny_units large_unit names_100k names_1m)
if [[ $callgrind != 0 ]]; then
  echo
  echo "user-space instructions (callgrind, whole deck, start of the process included):"
  cg=$(mktemp -d)
  for name in "${counted[@]}"; do
    mkdir "$cg/$name"
    (cd "$cg/$name" && valgrind --tool=callgrind --callgrind-out-file=out "$bin" \
      <"${path_of[$name]}" >LISTING 2>MESSAGES) &
  done
  wait
  printf '%-20s %16s %12s\n' deck instructions 'a card'
  for name in "${counted[@]}"; do
    total=$(sed -n 's/^totals: *//p' "$cg/$name/out")
    instructions[$name]=$total
    printf '%-20s %16s %12.0f\n' "$name" "$total" "$(awk "BEGIN { print $total / ${cards_of[$name]} }")"
  done
  rm -rf "$cg"
fi

# ---- Targets ----
missed=0
check() {  # description, a condition in awk, and what callgrind counted for it
  if awk "BEGIN { exit !($2) }"; then echo "  ok      $1"; else echo "  MISSED  $1"; missed=1; fi
  [[ $callgrind == 0 || -z ${3:-} ]] || echo "          instructions: $3"
}
get() { read -r cps mbs rss wall <<<"${result[$1]}"; }
# Instructions a card of a deck, and the same as text for the checks.
per_card() { awk "BEGIN { printf \"%.0f\", ${instructions[$1]} / ${cards_of[$1]} }"; }
cards_note() { [[ $callgrind == 0 ]] || echo "$1 $(per_card "$1") a card"; }
echo
echo "targets (one core):"
get realistic_1m; big_cps=$cps
check ">= 1,800,000 cards/s on realistic_1m" "$big_cps >= 1800000" "$(cards_note realistic_1m)"
[[ $callgrind != 0 ]] &&
  check "<= 2,500 instructions a card on realistic_1m" "$(per_card realistic_1m) <= 2500"
get tiny_units
check ">= 2,000,000 cards/s on tiny_units" "$cps >= 2000000" "$(cards_note tiny_units)"
get realistic_1m; big_wall=$wall
get large_unit
check "large_unit at most 1.5x slower per card than realistic_1m (in turns)" \
  "$large_ratio <= 1.5" "$(cards_note large_unit), $(cards_note realistic_1m)"
# The same from the rows of the two decks, and net of the start of the process, which the short
# deck pays in a tenth of its time.
net_ratio=$(awk "BEGIN { printf \"%.2f\", (($wall - $start_s) / ${cards_of[large_unit]}) / \
  (($big_wall - $start_s) / ${cards_of[realistic_1m]}) }")
echo "          ${large_ratio}x in turns; $(awk "BEGIN { printf \"%.2f\", $big_cps / $cps }")x from the rows, ${net_ratio}x net of the start ($start_ms ms)"
# Per name: the two decks are the same unit, one ten times the other in every part.
get names_100k; small_wall=$wall
get names_1m; big_wall=$wall
names_note=
[[ $callgrind == 0 ]] || names_note="names_1m $(awk "BEGIN { printf \"%.0f\", \
  ${instructions[names_1m]} / 1000000 }") a name, names_100k $(awk "BEGIN { printf \"%.0f\", \
  ${instructions[names_100k]} / 100000 }") a name"
check "names_1m at most 1.3x slower per name than names_100k (in turns)" \
  "$names_ratio <= 1.3" "$names_note"
echo "          ${names_ratio}x in turns; $(awk "BEGIN { printf \"%.2f\", ($big_wall / 1000000) / \
  ($small_wall / 100000) }")x from the rows"
while IFS= read -r name; do
  [[ $name == names_1m ]] && continue  # the table of a million names is the deck's own size
  [[ $name == *"-j $cores" && $cores != 1 ]] && continue  # parallel translations add up
  [[ $name == unit_1m\ --html || $name == blank_10m\ --html ]] && continue  # checked below
  get "$name"
  check "peak RSS <= 8 MiB on $name" "$rss <= 8192"
done < <(printf '%s\n' "${!result[@]}" | sort)
get realistic_10k; small_rss=$rss
get realistic_10m
check "peak RSS the same from realistic_10k to realistic_10m (within 1 MiB)" \
  "$rss - $small_rss <= 1024"
get "realistic_100k --html"; html_small_rss=$rss
get "realistic_1m --html"; html_big_rss=$rss
check "--html costs at most 30% over the run without it on realistic_100k (two cores)" \
  "$html_cost <= 30"
check "peak RSS of --html flat from realistic_100k to realistic_1m (within 1 MiB)" \
  "$html_big_rss - $html_small_rss <= 1024"
for name in unit_1m blank_10m; do
  get "$name --html"
  check "peak RSS <= 16 MiB with --html on $name, all in one unit" "$rss <= 16384"
done
if [[ -n $page_ms ]]; then
  check "the report page of realistic_100k opens in about 2 s (within 2.5 s)" "$page_ms <= 2500"
fi
if [[ -n $relaxed_cost ]]; then
  check "--relaxed costs at most 10% over the run without it on realistic_1m" "$relaxed_cost <= 10"
fi
if [[ -n $f77_cost ]]; then
  check "--f77 costs at most 10% over --relaxed on realistic_1m" "$f77_cost <= 10"
fi
exit $missed
