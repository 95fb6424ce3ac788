# qx_add_module(<target> [OUTPUT <file base name>] [SOURCES_DIR <dir>...] [LINK <targets>...])
# A module is a shared library named exactly as the IDE names it: no "lib" prefix, ".so" suffix.
# Sources are every .cpp below the given folders (default: the calling folder).
function(qx_add_module target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES_DIR;LINK;INCLUDE" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_SOURCES_DIR)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} SHARED ${sources})
  if(NOT ARG_OUTPUT)
    set(ARG_OUTPUT ${target})
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${ARG_OUTPUT})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
endfunction()

# The leak checker of clang 14 takes some dynamic thread-local blocks of glibc 2.36 for ranges it cannot read,
# depending on where they land, and crashes at a program's exit: it is kept off them (static thread-local data
# and every stack are still scanned). Each test and every program it starts inherits the setting.
set(QX_TEST_ENVIRONMENT "ASAN_OPTIONS=path_list_append:intercept_tls_get_addr=0")

# qx_add_tests(<module> [OWN_PCH] [LINK <targets>...] [TSAN_SOURCES <files>...])
# One GoogleTest program per module, every .cpp of the calling folder; each test is its own CTest case
# so that ctest -j runs them in parallel and each gets a fresh process. With QX_TESTS_PER_SUITE (the
# sanitizer presets) each suite is one case instead. OWN_PCH: the program's compile definitions differ from the
# other programs' (a library it links defines macros that change the system headers), so it cannot share their
# precompiled header. TSAN_SOURCES: under ThreadSanitizer the program is only these files of the folder, the
# ones whose suites the tsan stage runs, so that the stage does not compile the rest instrumented.
function(qx_add_tests module)
  cmake_parse_arguments(ARG "OWN_PCH" "" "LINK;TSAN_SOURCES" ${ARGN})
  if(QX_TSAN AND ARG_TSAN_SOURCES)
    list(TRANSFORM ARG_TSAN_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(target ${module}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module} testkit ${ARG_LINK} GTest::gtest GTest::gtest_main Threads::Threads)
  if(ARG_OWN_PCH)
    qx_compile_test_program(${target} OWN)
  else()
    qx_compile_test_program(${target})
  endif()
  qx_register_tests(${target} ${module})
endfunction()

# qx_register_tests(<program> <label>): registers a GoogleTest program's tests with CTest under the label: each
# test its own case, or with QX_TESTS_PER_SUITE each suite. QX_GTEST_FILTER_<label> registers only the tests
# it matches (a GoogleTest filter).
function(qx_register_tests target module)
  set(filter)
  if(QX_GTEST_FILTER_${module})
    set(filter TEST_FILTER ${QX_GTEST_FILTER_${module}})
  endif()
  if(QX_TESTS_PER_SUITE)
    # One case per suite, listed when ctest runs (cmake/TestSuites.cmake).
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
         "set(QX_SUITE_PROGRAM \"$<TARGET_FILE:${target}>\")
set(QX_SUITE_PREFIX \"${target}\")
set(QX_SUITE_FILTER \"${QX_GTEST_FILTER_${module}}\")
set(QX_SUITE_LABEL \"${module}\")
set(QX_SUITE_WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(QX_SUITE_TIMEOUT 300)
set(QX_SUITE_ENVIRONMENT \"${QX_TEST_ENVIRONMENT}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                         PROPERTIES TIMEOUT 300 LABELS ${module} ENVIRONMENT_MODIFICATION "${QX_TEST_ENVIRONMENT}")
  endif()
endfunction()

# How a test program's own sources are compiled. The headers nearly every test source includes are parsed once
# per build: the test programs share their compile options, so they all reuse the header that testkit_pch
# precompiles (tests/testkit); a program whose options differ (OWN) precompiles its own copy. Under the sanitizers
# the tests' own code carries AddressSanitizer but not UndefinedBehaviorSanitizer: every module and library they
# run is checked by both, and the undefined-behaviour checks of GoogleTest's assertion macros made the test
# programs compile in about 1.6 times the time.
function(qx_compile_test_program target)
  if(QX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  # Without its time stamps a clang precompiled header can come from the compiler cache.
  target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
  if("OWN" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <windows.h>
                              <string> <vector> <filesystem> <functional> <thread> <fstream>)
  else()
    target_precompile_headers(${target} REUSE_FROM testkit_pch)
  endif()
endfunction()

# qx_test_compile_in(<test program> <sources>...): the module's internal sources that a test program compiles in.
# They are the product's code, so they get every check the modules get (the test program's own code carries no
# undefined-behaviour checks), with the program's include folders and definitions.
function(qx_test_compile_in target)
  set(library ${target}_product)
  if(NOT TARGET ${library})
    add_library(${library} OBJECT)
    target_include_directories(${library} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${library} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
  endif()
  target_sources(${library} PRIVATE ${ARGN})
endfunction()
