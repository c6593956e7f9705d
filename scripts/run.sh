#!/usr/bin/env bash
# Sets up, builds and starts Veltrana with the sample workbooks of examples/ loaded: type
# 身份证号 under "提取条件1:列头" and press "比对提取". Without a display it compares the
# samples on the command line instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_TESTS=OFF > /dev/null
cmake --build build/release --target veltrana veltrana-cli
query=examples/核对名单.xlsx
source=examples/人员名单.xlsx
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/src/shell/veltrana --query "$query" --source "$source" "$@"
fi
echo "没有图形显示：改用命令行比对示例文件。"
exec build/release/src/cli/veltrana-cli compare --query "$query" --source "$source" --key1 身份证号 "$@"
