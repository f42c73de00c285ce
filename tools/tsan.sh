#!/usr/bin/env bash
# ThreadSanitizer run of the synthesis (which splits the samples across threads) and of the
# commands that drive it: the core tests built with -fsanitize=thread, run once, filtered to
# those suites. Usage: tools/tsan.sh [extra gtest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# VIBSPEC_TESTDATA in the environment points the tests at the real outputs, as for the other builds.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIBSPEC_CORE_ONLY=ON \
  ${VIBSPEC_TESTDATA:+-DVIBSPEC_TESTDATA="$VIBSPEC_TESTDATA"} \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan -j "$jobs" --target core_tests
# Newer kernels randomise more address bits than ThreadSanitizer's shadow memory allows; the
# tests then run with randomisation off.
run=()
if command -v setarch >/dev/null; then run=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${run[@]}" build-tsan/tests/core_tests \
  --gtest_filter='Synthesis*:ImportCommand*:RedrawCommand*:SaveCommand*:ResetAll*:Commands*' "$@"
