# Initial cache of the sanitizer build (cmake -C cmake/sanitize.cmake), shared
# by scripts/test.sh --sanitize and scripts/fuzz.sh: one clang build whose
# libraries carry AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzer's coverage, with every test program and every fuzz target.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE Sanitize CACHE STRING "")
# Line tables only: reports name file and line at a fraction of full
# debug information's cost.
set(CMAKE_C_FLAGS_SANITIZE "-O1 -gline-tables-only" CACHE STRING "")
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -gline-tables-only" CACHE STRING "")
# lld links the instrumented programs in a fraction of ld's time.
set(CMAKE_EXE_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(CMAKE_SHARED_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(CMAKE_MODULE_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(VELANTRA_SANITIZE ON CACHE BOOL "")
set(VELANTRA_FUZZ ON CACHE BOOL "")
set(VELANTRA_BENCH OFF CACHE BOOL "")
