#!/usr/bin/env bash
# Builds vibspec and runs every check: a -Werror build with all tests (the window tests under
# the offscreen platform and once under a real X server), the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for a minute, and the format
# check.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

echo "== build and test (-Werror)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIBSPEC_WERROR=ON \
  -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIBSPEC_CORE_ONLY=ON \
  -DVIBSPEC_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzing (about a minute a target)"
tools/fuzz.sh

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "All checks passed."
