#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash scripts/test.sh             the normal build in build/
#   bash scripts/test.sh --sanitize  the whole tree with AddressSanitizer and
#                                    UndefinedBehaviorSanitizer (GCC) in
#                                    build-sanitize/, benchmarks left out
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  BUILD_DIR="${BUILD_DIR:-build-sanitize}"
  SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # -O1 -g1: quick to build, still readable reports.
  CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Sanitize -DVELANTRA_BENCH=OFF
              "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1 $SAN" "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1 $SAN"
              "-DCMAKE_EXE_LINKER_FLAGS_SANITIZE=$SAN" "-DCMAKE_SHARED_LINKER_FLAGS_SANITIZE=$SAN")
  # Any report fails the test that caused it.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
  BUILD_DIR="${BUILD_DIR:-build}"
fi
cmake -S . -B "$BUILD_DIR" "${CMAKE_ARGS[@]}" > /dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
