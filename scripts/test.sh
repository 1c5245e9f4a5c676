#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize: a separate build under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=build type=Release extra=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize type=RelWithDebInfo extra=(-DNUMQUILL_SANITIZE=ON -DNUMQUILL_BENCH=OFF)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" > /dev/null
cmake --build "$dir" -j2
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" -j2 --output-on-failure
