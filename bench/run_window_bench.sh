#!/usr/bin/env bash
# The window offscreen on a million rows: the longest gap between turns of its event loop while
# it imports a 1,000,000-row workbook and a 100,000-row query workbook, compares them (等同, 包含),
# sorts a result, exports, runs deep extraction and takes it back. Goal: no gap over 50 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=ON > /dev/null
cmake --build build/bench --target bench_window bench_import
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows="${1:-1000000}"
build/bench/bench/bench_import make "$work/source.xlsx" "$rows"
build/bench/bench/bench_import make "$work/query.xlsx" $((rows / 10))
HOME="$work" QT_QPA_PLATFORM=offscreen build/bench/bench/bench_window \
    "$work/source.xlsx" "$work/query.xlsx" "$work/out.xlsx"
