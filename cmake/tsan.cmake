# Initial cache of the ThreadSanitizer build (cmake -C cmake/tsan.cmake), used
# by scripts/test.sh --thread in build-tsan/: one clang build whose libraries
# and test programs carry ThreadSanitizer, for the tests that make two calls
# at once. Benchmarks and fuzz targets are left out.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE ThreadSanitize CACHE STRING "")
set(CMAKE_C_FLAGS_THREADSANITIZE "-O1 -gline-tables-only" CACHE STRING "")
set(CMAKE_CXX_FLAGS_THREADSANITIZE "-O1 -gline-tables-only" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(CMAKE_SHARED_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(CMAKE_MODULE_LINKER_FLAGS "-fuse-ld=lld" CACHE STRING "")
set(VELANTRA_TSAN ON CACHE BOOL "")
set(VELANTRA_FUZZ OFF CACHE BOOL "")
set(VELANTRA_BENCH OFF CACHE BOOL "")
