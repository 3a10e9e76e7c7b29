# Shared build helpers.

# The standard headers most sources include; the sanitizer build
# precompiles them once for each large target.
set(VELANTRA_STD_HEADERS <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <memory>
    <string> <unordered_map> <vector>)

# velantra_shared_library(name CORE core_target MAP version_script)
# Builds lib<name>.so from a static core library. Only the symbols named in
# the version script are exported; -Bsymbolic keeps internal calls inside.
function(velantra_shared_library name)
  cmake_parse_arguments(ARG "" "CORE;MAP" "" ${ARGN})
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_CORE}>")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${ARG_MAP}" "LINKER:-Bsymbolic")
  if(NOT VELANTRA_TSAN)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ARG_MAP})
endfunction()

# velantra_register_tests(program [PRECOMPILE header...])
# Registers a GoogleTest program with CTest, test by test, run in the
# program's binary folder. The sanitizer build trades for a short CI run:
# starting an instrumented program for each test, optimising test bodies and
# parsing GoogleTest and the standard headers again in every test file cost
# most of it. There the program's own code is not optimised and carries no
# fuzzer coverage (no fuzz target links it); the programs share one
# precompiled header, or precompile their own when they name more headers
# (PRECOMPILE); and a program runs in one CTest test per six source files,
# each a GoogleTest shard, so a long program shares the processors.
function(velantra_register_tests name)
  cmake_parse_arguments(ARG "" "" "PRECOMPILE" ${ARGN})
  set(environment "VELANTRA_SOURCE_DIR=${CMAKE_SOURCE_DIR};QT_QPA_PLATFORM=offscreen")
  if(VELANTRA_SANITIZE)
    # Position-independent like the Qt programs, so that all of them can
    # share the precompiled header.
    set(options -O0 -fno-sanitize=fuzzer-no-link -fPIC)
    set(headers <gtest/gtest.h> ${VELANTRA_STD_HEADERS}
        <filesystem> <functional> <map> <random> <set> <sstream>)
    target_compile_options(${name} PRIVATE ${options})
    if(ARG_PRECOMPILE)
      target_precompile_headers(${name} PRIVATE ${headers} ${ARG_PRECOMPILE})
    else()
      if(NOT TARGET velantra_pch_pruebas)
        add_library(velantra_pch_pruebas OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
        target_compile_options(velantra_pch_pruebas PRIVATE ${options})
        target_link_libraries(velantra_pch_pruebas PRIVATE GTest::gtest)
        target_precompile_headers(velantra_pch_pruebas PRIVATE ${headers})
      endif()
      target_precompile_headers(${name} REUSE_FROM velantra_pch_pruebas)
    endif()
    get_target_property(sources ${name} SOURCES)
    list(LENGTH sources count)
    math(EXPR shards "(${count} + 5) / 6")
    if(shards EQUAL 1)
      add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" COST ${count})
      return()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}_${shard} PROPERTIES COST ${count} ENVIRONMENT
        "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# velantra_test(name SOURCES ... LIBS ...)
# A GoogleTest program registered with CTest.
function(velantra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gtest_main)
  velantra_register_tests(${name})
endfunction()

# velantra_library(name DIR dir MAP version_script [LIBS ...])
# The usual shape of a deliverable library: every src/*.cpp of the folder in
# a static core <name>_core (which tests link), the shared library lib<name>.so
# on top of it, and one test program from tests/*_test.cpp when there are any.
function(velantra_library name)
  cmake_parse_arguments(ARG "" "MAP" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name}_core STATIC ${sources})
  list(LENGTH sources count)
  if(VELANTRA_SANITIZE AND count GREATER_EQUAL 5)
    target_precompile_headers(${name}_core PRIVATE ${VELANTRA_STD_HEADERS})
  endif()
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name}_core PUBLIC ${ARG_LIBS})
  velantra_shared_library(${name} CORE ${name}_core MAP ${ARG_MAP})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests)
    velantra_test(${name}_tests SOURCES ${tests} LIBS ${name}_core ${ARG_TEST_LIBS} ${CMAKE_DL_LIBS})
    add_dependencies(${name}_tests ${name})
    target_compile_definitions(${name}_tests PRIVATE
      LIBRARY_SO="$<TARGET_FILE:${name}>")
  endif()
endfunction()
