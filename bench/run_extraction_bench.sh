#!/usr/bin/env bash
# The extraction engine beside pandas on the same generated tables, in one run: equality, 不等,
# containment and 不含 at 200,000 and 1,000,000 source rows (the second also shows that the time
# grows linearly), and 核对差异 of two versions of a 1,000,000-row table beside a datacompy-style
# merge and compare (goal: at least 5x). Prints each time and the ratio pandas / engine, then the
# cost of the comparison switches (all on against all off).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench > /dev/null
build=build-engine-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=OFF > /dev/null
cmake --build "$build" -j2 --target bench_extraction bench_reconcile > /dev/null
results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$build"/bench/bench_extraction 200000 1000000 | tee -a "$results"
/usr/bin/python3 bench/peers/extraction_pandas.py 200000 1000000 | tee -a "$results"
"$build"/bench/bench_reconcile 1000000 | tee -a "$results"
/usr/bin/python3 bench/peers/reconcile_pandas.py 1000000 | tee -a "$results"
echo
awk '
    $1 == "engine" { engine[$2 " " $3] = $4 }
    $1 == "pandas" { pandas[$2 " " $3] = $4 }
    END {
        printf "%-14s %9s %10s %10s %8s\n", "mode", "rows", "engine s", "pandas s", "ratio"
        for (key in engine) {
            split(key, part, " ")
            if (key in pandas)
                printf "%-14s %9d %10.4f %10.4f %7.1fx\n", part[1], part[2], engine[key], pandas[key], pandas[key] / engine[key]
            else
                printf "%-14s %9d %10.4f %10s %8s\n", part[1], part[2], engine[key], "-", "-"
        }
    }' "$results" | sort
echo
# The comparison switches, all on, against the same run with them off (goal: at most 1.5x).
awk '
    $1 == "engine" && $2 ~ /\+options$/ { mode = $2; sub(/\+options$/, "", mode); on[mode " " $3] = $4 }
    $1 == "engine" && $2 !~ /\+options$/ { off[$2 " " $3] = $4 }
    END {
        printf "%-14s %9s %10s %10s %8s\n", "mode", "rows", "off s", "all on s", "ratio"
        for (key in on) {
            split(key, part, " ")
            printf "%-14s %9d %10.4f %10.4f %7.2fx\n", part[1], part[2], off[key], on[key], on[key] / off[key]
        }
    }' "$results" | sort
