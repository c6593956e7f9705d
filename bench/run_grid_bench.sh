#!/usr/bin/env bash
# The grid over a 1,000,000-row result table: open, scroll to the end, sort by a column (beside the
# engine's own sort of the same table with no grid), fit column widths, and the memory the grid
# adds to the table. Goals: each under 100 ms except the sort, the sort within 1.5 times the
# engine's, the grid's memory under 5 % of the table's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=ON > /dev/null
cmake --build build/bench --target bench_grid
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_grid "${1:-1000000}"
