#!/usr/bin/env bash
# Builds vibspec and runs every check, warnings as errors throughout:
#   1. the Release build (-O3) that tools/run.sh makes, with every test: the window tests on the
#      offscreen platform and once under a real X server;
#   2. the same at -O2 (RelWithDebInfo), with the benchmarks built;
#   3. every target (benchmarks too) built by clang under AddressSanitizer and
#      UndefinedBehaviorSanitizer, with every test;
#   4. the synthesis and command tests under ThreadSanitizer;
#   5. each fuzz target for a minute, and the format check.
# Tests that need the real Gaussian outputs beside the repository skip themselves without them;
# the last line says how many and why.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# build_and_test DIR CMAKE-ARGS...: configures, builds everything and runs ctest in DIR.
build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVIBSPEC_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release (-O3): build and test"
build_and_test build -DCMAKE_BUILD_TYPE=Release

echo "== RelWithDebInfo (-O2): build and test, benchmarks built"
build_and_test build-o2 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCHMARKS=ON

echo "== clang, AddressSanitizer and UndefinedBehaviorSanitizer: build and test"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVIBSPEC_SANITIZE=ON -DBUILD_BENCHMARKS=ON

echo "== ThreadSanitizer: the synthesis threads and the commands that drive them"
tools/tsan.sh

echo "== fuzzing (about a minute a target)"
tools/fuzz.sh

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

tools/skipped-tests.sh build/Testing/Temporary/LastTest.log
echo "All checks passed."
