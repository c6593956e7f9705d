#!/usr/bin/env bash
# Sets up, builds, and runs Veltrana's main job: comparing the sample workbooks of examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_TESTS=OFF > /dev/null
cmake --build build/release --target veltrana-cli
cli=build/release/src/cli/veltrana-cli
if [ -f examples/人员名单.xlsx ] && [ -f examples/核对名单.xlsx ]; then
    exec "$cli" compare --query examples/核对名单.xlsx --source examples/人员名单.xlsx \
        --key1 身份证号 "$@"
fi
exec "$cli" "$@"
