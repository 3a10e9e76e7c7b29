#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash scripts/test.sh             the normal build in build/
#   bash scripts/test.sh --sanitize  the whole tree with AddressSanitizer and
#                                    UndefinedBehaviorSanitizer (clang,
#                                    cmake/sanitize.cmake) in build-sanitize/,
#                                    benchmarks left out; each test program
#                                    runs as one test per six source files
#   bash scripts/test.sh --thread    the tests that run code on several
#                                    threads (calls made at once, the
#                                    library's own threads), with
#                                    ThreadSanitizer (clang, cmake/tsan.cmake)
#                                    in build-tsan/: those of a test suite
#                                    whose name ends in "Hilos"
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--thread" ]; then
  BUILD_DIR="${BUILD_DIR:-build-tsan}"
  export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
  # Any race fails the program that met it.
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
  # The programs holding tests that run code on threads, each run in its
  # folder of the build as CTest runs it. A test is one of them when its
  # suite's name ends in "Hilos" (TEST(FooHilos, ...), or a fixture named
  # so: using FooHilos = Foo;); such a test in another program fails here.
  declare -A carpetas=([diredazivu_tests]=diredazivu [tesalin_tests]=tesalin [vfs_tests]=platform/fs)
  etiqueta='^(TEST|TEST_F|TEST_P|TYPED_TEST)\([A-Za-z0-9]*Hilos,'
  fuera="$(grep -rlE "$etiqueta" --include='*.cpp' --exclude-dir='build*' . | grep -vE "^\./($(IFS='|'; echo "${carpetas[*]}"))/tests/" || true)"
  if [ -n "$fuera" ]; then
    echo "tests of threads outside the programs run here (add their program to scripts/test.sh):" >&2
    echo "$fuera" >&2
    exit 1
  fi
  cmake -C cmake/tsan.cmake -S . -B "$BUILD_DIR" > /dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${!carpetas[@]}"
  raiz="$PWD"
  bin="$(cd "$BUILD_DIR/bin" && pwd)"
  estado=0
  for p in "${!carpetas[@]}"; do
    (cd "$BUILD_DIR/${carpetas[$p]}" && VELANTRA_SOURCE_DIR="$raiz" "$bin/$p" --gtest_filter='*Hilos.*') || estado=1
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
