# Shared compile settings and the helpers that every directory uses.

# Simulation arithmetic must give the same bits on every machine: no fused
# multiply-add contraction, no fast-math, no -march that enables FMA.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic)
if(KELBO_WERROR)
  add_compile_options(-Werror)
endif()
if(KELBO_SANITIZE)
  # Line tables only (-g1, after the Debug type's -g): the sanitizers' reports
  # keep file and line, and each of the hundred test executables no longer
  # carries a full copy of every library's debug information.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# kelbo_library(<dir-name> [EXCLUDE <files>...] [DEPS <targets>...]): one
# library per source directory, built from every .cpp below it but the
# EXCLUDE ones (paths relative to the directory), namespace kelbo::<dir-name>.
function(kelbo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(kelbo_${name} STATIC ${srcs})
  add_library(kelbo::${name} ALIAS kelbo_${name})
  target_include_directories(kelbo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kelbo_${name} PUBLIC fmt::fmt ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KELBO_LIBRARIES kelbo::${name})
endfunction()

# kelbo_tests(<dir-name> DEPS <targets>...): one GoogleTest executable per
# *_test.cpp in the current directory, each registered with ctest.
function(kelbo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${name}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(KELBO_SANITIZE)
      # Test bodies are straight-line assertions: optimising them under the
      # sanitizers doubles their compile time and buys nothing at run time.
      # The code under test keeps -O1 from the libraries.
      target_compile_options(${target} PRIVATE -O0)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endfunction()
