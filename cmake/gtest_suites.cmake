# kelbo_add_gtest_suites(<target> WORKING_DIRECTORY <dir> [PREFIX <text>]
# [TIMEOUT <seconds per test>] [ENVIRONMENT <NAME=VALUE>...]): registers each
# GoogleTest suite of <target> with ctest as one test, `PREFIX` + the suite's
# name, run as `<target> --gtest_filter=<Suite>.*`. The suites are read from
# `--gtest_list_tests` when ctest starts, so a new test needs no reconfigure.
#
# A test program under the sanitizers spends about a second of CPU starting
# and stopping (registering its instrumented globals, the leak check's scan);
# one process a suite instead of one a test keeps that cost off every test
# while a failure still names its suite, and the output names the test.
function(kelbo_add_gtest_suites target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;PREFIX;TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/gtest_suites_discover.cmake")
  string(REPLACE ";" "\\;" environment "${ARG_ENVIRONMENT}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
if(EXISTS \"\${exe}\")
  if(NOT EXISTS \"${list_file}\" OR \"\${exe}\" IS_NEWER_THAN \"${list_file}\"
     OR \"${script}\" IS_NEWER_THAN \"${list_file}\")
    set(KELBO_SUITES_EXE \"\${exe}\")
    set(KELBO_SUITES_OUT \"${list_file}\")
    set(KELBO_SUITES_DIR \"${ARG_WORKING_DIRECTORY}\")
    set(KELBO_SUITES_PREFIX \"${ARG_PREFIX}\")
    set(KELBO_SUITES_TIMEOUT \"${ARG_TIMEOUT}\")
    set(KELBO_SUITES_ENVIRONMENT \"${environment}\")
    include(\"${script}\")
  endif()
  include(\"${list_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
