#!/usr/bin/env bash
# Starts the window on a virtual display with the sample workbooks loaded, compares them on
# 身份证号 and saves the window as a PNG for a person to look at:
#   scripts/screenshot.sh [FILE.png]            the window as it starts (theme 13)
#   scripts/screenshot.sh FILE.png 13,5,28      the same window in these themes, side by side
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshot.png}
themes=()
[ -n "${2:-}" ] && themes=(--themes "$2")
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_TESTS=OFF > /dev/null
cmake --build build/release --target veltrana
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x1024x24" build/release/src/shell/veltrana \
    --query examples/核对名单.xlsx --source examples/人员名单.xlsx \
    --key1 身份证号 --compare --screenshot "$out" "${themes[@]}"
echo "$out"
