#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/) with clang, replays every input kept in
# tests/fuzz/regressions/ through its target, then fuzzes each target for a few seconds from
# those inputs. New inputs go to a scratch folder; a crash leaves its input in build-fuzz/.
#
#   bash scripts/fuzz.sh [SECONDS]    (per target, 5 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
seconds=${1:-5}
CXX=clang++ cmake -S . -B build-fuzz -DNUMQUILL_FUZZ=ON -DNUMQUILL_BENCH=OFF > /dev/null
cmake --build build-fuzz -j2 --target sdk_fuzz text_fuzz cli_fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in sdk text cli; do
  fuzzer=build-fuzz/tests/fuzz/${target}_fuzz
  kept=tests/fuzz/regressions/$target
  # An input that takes longer than this is a hang: cli_fuzz gives each search 0.2 s.
  options=(-timeout=30 -artifact_prefix=build-fuzz/${target}- -print_final_stats=0)
  echo "== $target: replaying $(find "$kept" -type f | wc -l) kept inputs"
  "$fuzzer" "${options[@]}" -runs=0 "$kept"
  echo "== $target: fuzzing for $seconds s"
  mkdir -p "$scratch/$target"
  "$fuzzer" "${options[@]}" -max_total_time="$seconds" "$scratch/$target" "$kept"
done
echo "fuzz: all targets passed"
