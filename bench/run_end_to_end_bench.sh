#!/usr/bin/env bash
# End to end as a person waits for it: veltrana-cli compare of a query workbook against a
# 200,000 x 10 source workbook (shared strings, numbers, dates), beside pandas read_excel and a
# merge, in one run, on two cores. The equality job asks 100,000 keys, the containment job 1,000.
# Prints each time, the ratio and the peak memory of each.
#
#   run_end_to_end_bench.sh [SOURCE_ROWS [CORES]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench > /dev/null
build=build-e2e-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=OFF > /dev/null
cmake --build "$build" -j2 --target bench_import veltrana-cli > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows="${1:-200000}"
# Both sides run on the same two cores, whatever the machine has.
pin=(taskset -c "${2:-0,1}")
"$build"/bench/bench_import make "$work/source.xlsx" "$rows"
"$build"/bench/bench_import make "$work/query-equality.xlsx" 100000
"$build"/bench/bench_import make "$work/query-containment.xlsx" 1000
cli="$build"/src/cli/veltrana-cli

for job in equality containment; do
    op=等同
    [ "$job" = containment ] && op=包含
    # The best of three, as the first run also pays for the page cache.
    best=
    for _ in 1 2 3; do
        start=$(date +%s%N)
        # The result goes nowhere, as pandas' stays in memory; the status line is read after.
        /usr/bin/time -f "%M" -o "$work/peak" "${pin[@]}" "$cli" compare \
            --query "$work/query-$job.xlsx" --source "$work/source.xlsx" --key1 编号 --op1 "$op" \
            > /dev/null
        nanoseconds=$(($(date +%s%N) - start))
        if [ -z "$best" ] || [ "$nanoseconds" -lt "$best" ]; then best=$nanoseconds; fi
    done
    best=$(awk -v n="$best" 'BEGIN { printf "%.3f", n / 1e9 }')
    peak=$(awk '{ printf "%.0f", $1 / 1024 }' "$work/peak")
    status=$("$cli" compare --query "$work/query-$job.xlsx" --source "$work/source.xlsx" \
        --key1 编号 --op1 "$op" | tail -n 1)
    printf "veltrana %s %.3f peak %s  (%s)\n" "$job" "$best" "$peak" "$status"
    peer=$("${pin[@]}" /usr/bin/python3 bench/peers/end_to_end_pandas.py "$job" \
        "$work/query-$job.xlsx" "$work/source.xlsx" 编号)
    echo "$peer"
    awk -v a="$(echo "$peer" | awk '{ print $3 }')" -v b="$best" -v job="$job" \
        'BEGIN { printf "ratio %s %.1fx faster than pandas\n", job, a / b }'
done
