#!/usr/bin/env bash
# Our trial solver and CaDiCaL side by side on every line of a puzzle file, each line in a
# process of its own under a time limit; prints "line count numquill-seconds cadical-seconds".
#   scripts/sat-compare.sh [--find] FILE [LIMIT-SECONDS] [FIRST-LINE LAST-LINE]
# Needs the benchmark build (cmake --build build --target numquill_sat_compare).
set -uo pipefail
find=()
if [ "${1:-}" = "--find" ]; then find=(--find); shift; fi
file=${1:?usage: sat-compare.sh [--find] FILE [LIMIT] [FIRST LAST]}
limit=${2:-60}
tool=${TOOL:-build/bench/numquill_sat_compare}
lines=$(grep -c '' "$file")
first=${3:-1}
last=${4:-$lines}
run() {  # prints "count seconds", or "- >limit" when over the limit
  local out
  if out=$(timeout "$limit" "$tool" "$@" "$file" "$line"); then
    echo "$out" | awk '{print $2, $3}'
  else
    echo "- >$limit"
  fi
}
for ((line = first; line <= last; ++line)); do
  read -r ncount nsec <<<"$(run --numquill "${find[@]}")"
  read -r ccount csec <<<"$(run --cadical)"
  echo "$line ${ncount}/${ccount} $nsec $csec"
done
