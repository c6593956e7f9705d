#!/usr/bin/env bash
# Lays out every C++ file of the project with clang-format 14, as .clang-format says.
#   format.sh           rewrites the files in place
#   format.sh --check   changes nothing; lists the files that differ and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
if ! "$formatter" --version | grep -q 'version 14\.'; then
    echo "format.sh: needs clang-format 14 (Debian 12's clang-format); found: $("$formatter" --version)" >&2
    exit 1
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    "$formatter" --dry-run --Werror "${files[@]}"
else
    "$formatter" -i "${files[@]}"
fi
