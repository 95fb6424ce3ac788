# Run by ctest (a test include file of qx_add_tests): registers one CTest case per GoogleTest suite of a test
# program. Used where each process start is expensive (the sanitizer builds start a program in about two CPU
# seconds, more than most of its tests take); each suite still runs in a fresh process.
# Inputs: QX_SUITE_PROGRAM, QX_SUITE_PREFIX, QX_SUITE_FILTER (a GoogleTest filter or empty), QX_SUITE_LABEL,
# QX_SUITE_WORKDIR, QX_SUITE_TIMEOUT (seconds a test may take; a suite gets that for its first test and a
# tenth of it for each further one).
if(NOT EXISTS "${QX_SUITE_PROGRAM}")
  add_test("${QX_SUITE_PREFIX}:NOT_BUILT" "${QX_SUITE_PROGRAM}")
  return()
endif()
set(listing_filter)
if(QX_SUITE_FILTER)
  set(listing_filter "--gtest_filter=${QX_SUITE_FILTER}")
endif()
execute_process(COMMAND "${QX_SUITE_PROGRAM}" --gtest_list_tests ${listing_filter}
                WORKING_DIRECTORY "${QX_SUITE_WORKDIR}" TIMEOUT 120
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
if(NOT listing_status EQUAL 0)
  message(FATAL_ERROR "${QX_SUITE_PROGRAM} could not list its tests (${listing_status}):\n${listing}${listing_errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  # Parameterised names carry "  # GetParam() = ..." comments.
  string(REGEX REPLACE "  +#.*$" "" line "${line}")
  if(line MATCHES "^  +([^ ].*)$")
    if(suite)
      list(APPEND tests_${suite_key} "${suite}.${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    list(APPEND suites "${suite}")
    set(tests_${suite_key})
  endif()
endforeach()

foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  if(NOT tests_${suite_key})
    continue()
  endif()
  if(QX_SUITE_FILTER)
    # Only the suite's tests the program's filter keeps.
    list(JOIN tests_${suite_key} ":" suite_filter)
  else()
    set(suite_filter "${suite}.*")
  endif()
  list(LENGTH tests_${suite_key} count)
  math(EXPR timeout "${QX_SUITE_TIMEOUT} + ${QX_SUITE_TIMEOUT} * (${count} - 1) / 10")
  set(name "${QX_SUITE_PREFIX}:${suite}")
  add_test("${name}" "${QX_SUITE_PROGRAM}" "--gtest_filter=${suite_filter}")
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${QX_SUITE_WORKDIR}" LABELS "${QX_SUITE_LABEL}"
                       TIMEOUT "${timeout}" ENVIRONMENT_MODIFICATION "${QX_SUITE_ENVIRONMENT}")
endforeach()
