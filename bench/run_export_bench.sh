#!/usr/bin/env bash
# Exports a 200,000 x 10 result (and 1,000,000 rows for the growth) beside openpyxl's write-only
# mode and pandas to_excel, in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF > /dev/null
cmake --build build/bench --target bench_export
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=${1:-200000}
build/bench/bench/bench_export "$rows" "$work/veltrana.xlsx" "$work/rows.tsv"
/usr/bin/python3 bench/peers/write_xlsx_peers.py "$work/rows.tsv" "$work"
if [ "${2:-}" = "--growth" ]; then
    build/bench/bench/bench_export 1000000 "$work/veltrana-1m.xlsx"
fi
