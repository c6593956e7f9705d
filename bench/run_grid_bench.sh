#!/usr/bin/env bash
# The grid over a 1,000,000-row result table: open, scroll to the end, sort by a column (beside the
# engine's own sort of the same table with no grid), fit column widths, and the memory the grid
# adds to the table. Goals: each under 100 ms except the sort, the sort within 1.5 times the
# engine's and at most 0.3 s for a million rows, at least 4 times as fast as pandas sorting the
# same column, and the grid's memory under 5 % of the table's. pandas runs first, in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=ON > /dev/null
cmake --build build/bench --target bench_grid
rows="${1:-1000000}"
/usr/bin/python3 bench/peers/sort_pandas.py "$rows"
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_grid "$rows"
