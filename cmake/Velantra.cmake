# Shared build helpers.

# velantra_shared_library(name CORE core_target MAP version_script)
# Builds lib<name>.so from a static core library. Only the symbols named in
# the version script are exported; -Bsymbolic keeps internal calls inside.
function(velantra_shared_library name)
  cmake_parse_arguments(ARG "" "CORE;MAP" "" ${ARGN})
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_CORE}>")
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${ARG_MAP}" "LINKER:-Bsymbolic" "LINKER:--no-undefined")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ARG_MAP})
endfunction()

# velantra_register_tests(program)
# Registers a GoogleTest program with CTest, test by test, run in the
# program's binary folder. In the sanitizer build the program is one CTest
# test instead and its own code is not optimised: starting an instrumented
# program for each test, and optimising test bodies, cost most of that run.
function(velantra_register_tests name)
  set(environment "VELANTRA_SOURCE_DIR=${CMAKE_SOURCE_DIR};QT_QPA_PLATFORM=offscreen")
  if(VELANTRA_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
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
