#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash scripts/test.sh             the normal build in build/
#   bash scripts/test.sh --sanitize  the whole tree with AddressSanitizer and
#                                    UndefinedBehaviorSanitizer (clang,
#                                    cmake/sanitize.cmake) in build-sanitize/,
#                                    benchmarks left out; each test program
#                                    runs as one test per dozen source files
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  BUILD_DIR="${BUILD_DIR:-build-sanitize}"
  CMAKE_ARGS=(-C cmake/sanitize.cmake)
  # Ninja: make's own bookkeeping costs minutes of processor time in a
  # build this size (a build folder made before keeps its generator).
  export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
  # Any report fails the test that caused it.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
  BUILD_DIR="${BUILD_DIR:-build}"
  CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake "${CMAKE_ARGS[@]}" -S . -B "$BUILD_DIR" > /dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
