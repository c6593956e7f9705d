#!/usr/bin/env bash
# The similarity index beside a brute-force loop over python3-levenshtein's C distance, in one
# run on two cores: 5,000 company names with typos looked for among 200,000 at 0.85. The peer
# times a sample of the names (SAMPLE, default 50) and is extrapolated to all 5,000; it also
# checks that the engine's answers for the sample are its own. Prints both times and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench > /dev/null
build=build-similarity-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_BENCH=ON \
    -DVELTRANA_TESTS=OFF -DVELTRANA_SHELL=OFF > /dev/null
cmake --build "$build" -j2 --target bench_similarity > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
taskset -c 0,1 "$build"/bench/bench_similarity "$work/names.txt" 200000 5000 | tee "$work/results"
taskset -c 0,1 /usr/bin/python3 bench/peers/similarity_levenshtein.py "$work/names.txt" \
    "${SAMPLE:-50}" | tee -a "$work/results"
echo
awk '
    $1 == "engine" { engine[$2] = $3 }
    $1 == "peer" && $2 == "extrapolated" { peer = $3 }
    END {
        printf "%-22s %12s\n", "5,000 x 200,000 at 0.85", "seconds"
        printf "%-22s %12.4f\n", "index built", engine["build"]
        printf "%-22s %12.4f\n", "most similar rows", engine["first"]
        printf "%-22s %12.4f\n", "all similar rows", engine["all"]
        printf "%-22s %12.1f\n", "brute force (peer)", peer
        printf "ratio peer / most similar (with building): %.0fx\n", peer / (engine["build"] + engine["first"])
        printf "ratio peer / all similar (with building):  %.0fx\n", peer / (engine["build"] + engine["all"])
        printf "18-digit ID numbers: built %.4f, most similar %.4f, all similar %.4f seconds\n", engine["ids-build"], engine["ids-first"], engine["ids-all"]
    }' "$work/results"
