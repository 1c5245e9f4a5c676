#!/usr/bin/env bash
# numquill-cli's standard output holds its answers and nothing else where CaDiCaL takes part
# (count hands boards of 20x20 and up to it past 1,024 trials, generate's checks on 4x5 and 5x5
# boxes too) and another process keeps a core busy: CaDiCaL used to write "c ..." lines there,
# most often when the machine was loaded.
#
#   tests/cli/quiet_under_load.sh build/numquill-cli tests/data
set -euo pipefail
cli=$1
data=$2
work=$(mktemp -d)
sh -c 'while :; do :; done' &
busy=$!
trap 'kill "$busy" 2> /dev/null || true; rm -rf "$work"' EXIT

fail=0
# Every line of the output file matches the pattern.
only() {
  local what=$1 pattern=$2 file=$3
  if grep -qvE "$pattern" "$file"; then
    echo "FAIL: $what printed more than its answers:"
    grep -vE "$pattern" "$file" | head -5
    fail=1
  fi
}

# Hard minimal 25x25 puzzles that end within a second or so, each also with a given taken away
# (CaDiCaL then finds a second completion and rules it out).
for line in 2 3 17 18; do
  puzzle=$(sed -n "${line}p" "$data/minimal-25x25.txt")
  echo "$puzzle"
  echo "${puzzle/[1-9A-P]/.}"
done > "$work/count.txt"
"$cli" count --timeout 10 "$work/count.txt" > "$work/count.out" 2> /dev/null || true
only count '^(unique|multiple|timeout)$' "$work/count.out"
[ "$(wc -l < "$work/count.out")" -eq 8 ] || { echo "FAIL: count gave $(wc -l < "$work/count.out") lines, not 8"; fail=1; }

# A 20x20 puzzle whose making runs about a hundred uniqueness checks through CaDiCaL.
"$cli" generate --box 4x5 --level hard --seed 4339 --count 2 > "$work/generate.out" 2> /dev/null || true
only generate '^[.1-9A-K]{400}$' "$work/generate.out"
[ "$(wc -l < "$work/generate.out")" -eq 2 ] || { echo "FAIL: generate gave $(wc -l < "$work/generate.out") lines, not 2"; fail=1; }

[ "$fail" -eq 0 ] && echo "quiet under load: all checks passed"
exit "$fail"
