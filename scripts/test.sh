#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash scripts/test.sh             the normal build in build/
#   bash scripts/test.sh --sanitize  the whole tree with AddressSanitizer and
#                                    UndefinedBehaviorSanitizer (clang,
#                                    cmake/sanitize.cmake) in build-sanitize/,
#                                    benchmarks left out; each test program
#                                    runs as one test per six source files
#   bash scripts/test.sh --thread    the test programs that make two calls at
#                                    once, with ThreadSanitizer (clang,
#                                    cmake/tsan.cmake) in build-tsan/, running
#                                    only their tests named *AtOnce*
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--thread" ]; then
  BUILD_DIR="${BUILD_DIR:-build-tsan}"
  export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
  # Any race fails the program that met it.
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
  # The programs holding tests that make calls at once on threads, each run
  # in its folder of the build as CTest runs it.
  declare -A carpetas=([diredazivu_tests]=diredazivu [tesalin_tests]=tesalin [vfs_tests]=platform/fs)
  cmake -C cmake/tsan.cmake -S . -B "$BUILD_DIR" > /dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${!carpetas[@]}"
  raiz="$PWD"
  bin="$(cd "$BUILD_DIR/bin" && pwd)"
  estado=0
  for p in "${!carpetas[@]}"; do
    (cd "$BUILD_DIR/${carpetas[$p]}" && VELANTRA_SOURCE_DIR="$raiz" "$bin/$p" --gtest_filter='*AtOnce*') || estado=1
  done
  exit $estado
fi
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
