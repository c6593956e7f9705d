#!/usr/bin/env bash
# Sets up, checks the layout of the code, builds and runs every test: once in a normal build, once
# with AddressSanitizer and UndefinedBehaviorSanitizer; the suites whose code runs on several
# threads (tables shared out over the cores, files read while the window breathes) also under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format.sh --check
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANA_SHELL=ON -DVELTRANA_WERROR=$werror
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELTRANA_SHELL=ON -DVELTRANA_SANITIZE=ON -DVELTRANA_WERROR=$werror
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANA_SHELL=OFF -DVELTRANA_TSAN=ON -DVELTRANA_WERROR=$werror
cmake --build build/tsan -j "$jobs" \
    --target veltrana_workspace_tests veltrana_extraction_tests veltrana_batch_tests \
    veltrana_reconcile_tests
for suite in workspace extraction batch reconcile; do
    TSAN_OPTIONS=halt_on_error=1 "build/tsan/tests/$suite/veltrana_${suite}_tests" --gtest_brief=1
done
