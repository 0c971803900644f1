# Shared compile settings and the helpers that every directory uses.

include(${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)

# The build of scripts/check-alone: every file and header goes alone through
# the compiler's front end (cmake/syntax_only.sh), no program is linked.
option(KELBO_CHECK_ALONE "Check each file and header on its own instead of building" OFF)
if(KELBO_CHECK_ALONE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/syntax_only.sh)
endif()

# A batch of files takes far more memory to compile than one file (up to
# about 2 GiB under the sanitizers): Ninja runs no more compiles at once than
# the machine's memory holds at that size, whatever its number of cores.
if(CMAKE_GENERATOR MATCHES "Ninja")
  cmake_host_system_information(RESULT kelbo_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
  math(EXPR kelbo_compile_jobs "${kelbo_memory_mib} / 2048")
  if(kelbo_compile_jobs LESS 1)
    set(kelbo_compile_jobs 1)
  endif()
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS kelbo_compile=${kelbo_compile_jobs})
  set(CMAKE_JOB_POOL_COMPILE kelbo_compile)
endif()

# Simulation arithmetic must give the same bits on every machine: no fused
# multiply-add contraction, no fast-math, no -march that enables FMA.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic)
# A Release build optimises at -O2, not CMake's -O3: -O3 costs the game's
# files about a third more compile time, and the simulation and frame
# benchmarks run as fast at -O2 (the results are the same bits either way,
# with contraction and fast-math off).
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
if(KELBO_WERROR)
  add_compile_options(-Werror)
  # g++ 12's maybe-uninitialized analysis reports optionals of aggregates
  # copied through inlined code, and which file it flags shifts with the unity
  # batches; it stays a warning so a new file elsewhere cannot break the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=maybe-uninitialized)
  endif()
endif()
if(KELBO_SANITIZE)
  # Line tables only (-g1, after the Debug type's -g): the sanitizers' reports
  # keep file and line, and the test, fuzz and benchmark executables do not
  # each carry a full copy of every library's debug information.
  # g++'s undefined group leaves out float-cast-overflow: a float converted
  # to an integer type that cannot hold it is undefined all the same.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# kelbo_library(<dir-name> [EXCLUDE <files>...] [UNITY_SKIP <files>...]
# [PCH <headers>...] [DEPS <targets>...]): one library per source directory, built from every
# .cpp below it but the EXCLUDE ones (paths relative to the directory),
# namespace kelbo::<dir-name>. The UNITY_SKIP files keep a file-local name
# that another file of their batch also uses, so a unity build compiles them
# on their own.
function(kelbo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;UNITY_SKIP;PCH" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(kelbo_${name} STATIC ${srcs})
  add_library(kelbo::${name} ALIAS kelbo_${name})
  target_include_directories(kelbo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kelbo_${name} PUBLIC fmt::fmt ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KELBO_LIBRARIES kelbo::${name})
  foreach(skip ${ARG_UNITY_SKIP})
    set_source_files_properties(${skip} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  kelbo_unity(kelbo_${name})
  kelbo_pch(kelbo_${name} ${ARG_PCH})
  kelbo_header_checks(kelbo_${name} kelbo_${name})
endfunction()

# kelbo_unity(<target>): with KELBO_UNITY, the target's files are compiled
# in batches, each batch one file. Most of a file's time goes to what every
# file of a library pays alike: the headers it uses and the inline code they
# bring (under the sanitizers GoogleTest's above all), which a batch compiles
# once for all its files. A batch takes the files of one folder of the target
# (a folder directly under its directory, with everything below it) in the
# order of their paths, a large folder cut into batches of even size of at
# most KELBO_UNITY_BATCH files: a file added to a folder moves files only
# between that folder's batches, so a file elsewhere never meets a new
# neighbour. Two files of one batch must not give one file-local name two
# meanings: a clash fails to compile, and a name an earlier file defines must
# not take the place of the one a later file means. The UNITY_SKIP files of
# kelbo_library (and files with SKIP_UNITY_BUILD_INCLUSION) are compiled on
# their own, as are files with compile definitions of their own.
set(KELBO_UNITY_BATCH 24 CACHE STRING "The most files of one folder compiled as one batch")
function(kelbo_unity target)
  if(NOT KELBO_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(keys)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    file(RELATIVE_PATH rel ${dir} ${abs})
    if(rel MATCHES "^([^/]+)/")
      set(folder ${CMAKE_MATCH_1})
    else()
      set(folder top)
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND keys ${key})
    list(APPEND files_${key} ${abs})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key ${keys})
    list(SORT files_${key})
    list(LENGTH files_${key} count)
    math(EXPR batches "(${count} + ${KELBO_UNITY_BATCH} - 1) / ${KELBO_UNITY_BATCH}")
    set(index 0)
    foreach(file ${files_${key}})
      math(EXPR batch "${index} * ${batches} / ${count}")
      set_property(SOURCE ${file} PROPERTY UNITY_GROUP "${key}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a batch every file is an included one, so the warning about types of
  # an anonymous namespace used in a header no longer tells anything.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# kelbo_pch(<target> <headers>...): with KELBO_PCH, the target's files are
# compiled over one precompiled header of the standard and library headers
# most of them use (and any others given), so that no file parses them again.
# The check that every file compiles on its own (scripts/check-alone) builds
# without it, so a file that leans on it for an include of its own fails there.
set(KELBO_PCH_COMMON <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdlib> <expected>
    <filesystem> <functional> <limits> <map> <memory> <optional> <set> <span> <string>
    <string_view> <system_error> <utility> <variant> <vector> <fmt/format.h>)
function(kelbo_pch target)
  if(KELBO_PCH)
    target_precompile_headers(${target} PRIVATE ${KELBO_PCH_COMMON} ${ARGN})
  endif()
endfunction()

# kelbo_header_checks(<target> <link targets>...): with KELBO_CHECK_ALONE
# (the build of scripts/check-alone), every header below the target's
# directory is also compiled on its own, as a file of one include line, with
# the usage requirements of the targets given; a header that leans on an
# include its users happen to make before it fails there.
function(kelbo_header_checks target)
  if(NOT KELBO_CHECK_ALONE)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.hpp)
  list(FILTER headers EXCLUDE REGEX "/xvfb/")
  set(checks)
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    set(check ${CMAKE_CURRENT_BINARY_DIR}/header_check/${rel}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
    list(APPEND checks ${check})
  endforeach()
  if(checks)
    add_library(${target}_headers OBJECT ${checks})
    target_link_libraries(${target}_headers PRIVATE ${ARGN})
    target_include_directories(${target}_headers PRIVATE ${dir})
  endif()
endfunction()

# kelbo_tests(<dir-name> DEPS <targets>... [PCH <headers>...]): one GoogleTest executable for the
# library, test_<dir-name>, built from every *_test.cpp below the current
# directory but those in xvfb/ folders (they need a display and build their own
# programs). Each of its suites is registered with ctest as one test
# (cmake/gtest_suites.cmake); `test_<dir-name> --gtest_filter=...` runs one
# test alone. The fixtures shared across a library's
# folders sit at the top of its test directory and are found from anywhere
# below it.
function(kelbo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER tests EXCLUDE REGEX "/xvfb/")
  set(target test_${name})
  add_executable(${target} ${tests})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # ctest starts the program once per test. Linked position-dependent, it
  # needs no start-up relocation of its millions of sanitizer data pointers,
  # which otherwise costs more than most tests take to run.
  if(NOT WIN32)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  if(KELBO_SANITIZE)
    # Test bodies are straight-line assertions: optimising them under the
    # sanitizers doubles their compile time and buys nothing at run time.
    # The code under test keeps -O1 from the libraries.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  kelbo_unity(${target})
  kelbo_pch(${target} <gtest/gtest.h> ${ARG_PCH})
  kelbo_header_checks(${target} ${ARG_DEPS} GTest::gtest GTest::gmock)
  # A directory that sets KELBO_TEST_TIMEOUT (seconds) bounds each of its
  # tests; one that sets KELBO_TEST_PREFIX puts it before each suite's name;
  # KELBO_TEST_ENVIRONMENT (a list of NAME=VALUE) is set for each of them.
  kelbo_add_gtest_suites(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                         PREFIX "${KELBO_TEST_PREFIX}" TIMEOUT "${KELBO_TEST_TIMEOUT}"
                         ENVIRONMENT ${KELBO_TEST_ENVIRONMENT})
endfunction()
