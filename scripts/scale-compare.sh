#!/usr/bin/env bash
# Our rater on the players' scale beside serate (the reference rater, a Java program kept under
# ../shared/tools/serate beside the project, for measuring only; never in tests or CI) on the
# same 9x9 puzzles.
#   scripts/scale-compare.sh [--timeout S] [--serate OUT.tsv] [--build DIR] FILE
# Prints the puzzles where the two differ (puzzle, serate's ER and step, ours), then the share
# of puzzles whose ER, EP and ED agree exactly, within 0.1 and within 0.3 (in all and by serate's
# ER), and our median time.
# --serate reuses an earlier serate output of the same FILE (serate takes minutes on hard sets);
# without it serate runs and its output is kept as FILE.serate.tsv.
set -eu
timeout=60 serate_out= build=build
serate=${SERATE:-$(dirname "$0")/../../shared/tools/serate/serate}
while [ $# -gt 1 ]; do
  case $1 in
    --timeout) timeout=$2; shift 2 ;;
    --serate) serate_out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) break ;;
  esac
done
file=${1:?usage: scale-compare.sh [--timeout S] [--serate OUT.tsv] [--build DIR] FILE}
ours=$build/bench/numquill_scale_rate
[ -x "$ours" ] || { echo "build $ours first (cmake --build $build --target numquill_scale_rate)" >&2; exit 2; }
if [ -z "$serate_out" ]; then
  serate_out=$file.serate.tsv
  "$serate" --timeout="$timeout" "$file" > "$serate_out"
fi
ours_out=$(mktemp)
trap 'rm -f "$ours_out"' EXIT
"$ours" "$file" > "$ours_out"
# Both print: puzzle, ER, EP, ED, hardest step, ms; joined on the puzzle.
awk -F'\t' '
  NR == FNR { if (FNR > 1) { se[$1] = $2; sep[$1] = $3; sed[$1] = $4; st[$1] = $5 } next }
  FNR == 1 { next }
  !($1 in se) || se[$1] == "TIMEOUT" { skipped++; next }
  {
    n++
    b = se[$1] < 3 ? "1.0-2.9" : se[$1] < 5 ? "3.0-4.9" : se[$1] < 7 ? "5.0-6.9" : se[$1] < 8.5 ? "7.0-8.4" : se[$1] < 10 ? "8.5-9.9" : "10+"
    bn[b]++
    d = $2 - se[$1]; if (d < 0) d = -d
    if (d < 0.05) { er0++; b0[b]++ } if (d < 0.15) { er1++; b1[b]++ } if (d < 0.35) { er3++; b3[b]++ }
    d = $3 - sep[$1]; if (d < 0) d = -d; if (d < 0.05) ep0++
    d = $4 - sed[$1]; if (d < 0) d = -d; if (d < 0.05) ed0++
    if ($2 != se[$1]) printf "%s\tserate %s %s\tours %s %s\n", $1, se[$1], st[$1], $2, $5
  }
  END {
    if (!n) { print "nothing to compare"; exit 1 }
    printf "puzzles %d (skipped %d: serate timed out or missing)\n", n, skipped
    printf "ER equal %.1f%%, within 0.1 %.1f%%, within 0.3 %.1f%%; EP equal %.1f%%; ED equal %.1f%%\n",
           100 * er0 / n, 100 * er1 / n, 100 * er3 / n, 100 * ep0 / n, 100 * ed0 / n
    split("1.0-2.9 3.0-4.9 5.0-6.9 7.0-8.4 8.5-9.9 10+", bands, " ")
    for (i = 1; i <= 6; i++) if (bn[bands[i]])
      printf "  serate ER %-8s %4d puzzles: ER equal %.1f%%, within 0.1 %.1f%%, within 0.3 %.1f%%\n",
             bands[i], bn[bands[i]], 100 * b0[bands[i]] / bn[bands[i]], 100 * b1[bands[i]] / bn[bands[i]],
             100 * b3[bands[i]] / bn[bands[i]]
  }' "$serate_out" "$ours_out"
tail -n +2 "$ours_out" | cut -f6 | sort -n | awk '{ t[NR] = $1 } END {
  if (NR) printf "our time per puzzle: median %.2f ms, worst %.2f ms\n", t[int((NR + 1) / 2)], t[NR] }'
