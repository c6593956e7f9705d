#!/usr/bin/env bash
# Fills and sorts a 1,000,000 x 10 table of short texts, beside plain std::string rows sorted with
# std::stable_sort, in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF > /dev/null
cmake --build build/bench --target bench_table
build/bench/bench/bench_table "${1:-1000000}"
