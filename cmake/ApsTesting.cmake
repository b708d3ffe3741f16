# Test helpers: one GoogleTest binary per library, every case a CTest test.
include(CTest)
find_package(GTest REQUIRED)
include(GoogleTest)

# Folder where test plug-ins are written; tests find it through the
# APS_TEST_PLUGIN_DIR compile definition.
set(APS_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/test-plugins)

# aps_add_tests(<name> DIR <folder with *.cpp> LIBS <libs...> [EXCLUDE <file names...>] [RUNS_PROGRAM])
# RUNS_PROGRAM: the cases run the built program in processes of their own,
# so the whole binary's run repeats their work without a state of its own to
# disturb; it carries the label "repeats-cases", which scripts/test leaves out
# where every case already runs alone.
function(aps_add_tests name)
  cmake_parse_arguments(T "RUNS_PROGRAM" "DIR" "LIBS;DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  # Sources built apart from the test binary (test plug-ins and the libraries
  # they share with it) sit under tests/plugins; a source of the folder that
  # a library of its own holds is named in EXCLUDE.
  list(FILTER srcs EXCLUDE REGEX "/plugins/")
  foreach(file ${T_EXCLUDE})
    list(REMOVE_ITEM srcs ${T_DIR}/${file})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    APS_TEST_PLUGIN_DIR="${APS_TEST_PLUGIN_DIR}"
    APS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  aps_use_pch(${name})
  # Test code is glue around the libraries, which keep the build type's
  # optimisation: -O1 takes about a third off compiling the large unity
  # batches of the test binaries and still defines __OPTIMIZE__, so the
  # shared precompiled header stays usable.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # Every case carries its binary's name as a label, so one binary's tests
  # can be run alone (ctest -L kernel_tests). The discovered properties are
  # passed on as name/value pairs, so the environment is one variable: a
  # list would be split and shift every pair after it.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8 LABELS ${name}
    DISCOVERY_TIMEOUT 60)
  # The whole binary in one process as well: catches tests that disturb each
  # other and crashes at exit (static destruction, unloaded plug-ins).
  # It runs every case one after another, so it gets the time of many cases
  # rather than the per-case default that scripts/test gives ctest.
  add_test(NAME ${name}.whole COMMAND ${name})
  set(whole_labels ${name})
  if(T_RUNS_PROGRAM)
    list(APPEND whole_labels repeats-cases)
  endif()
  set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8" LABELS "${whole_labels}"
    TIMEOUT 1800)
endfunction()

# aps_add_test_plugin(<name> SOURCES <files...> [LIBS <libs...>] [DIR <output folder>])
# Builds a loadable module like the real plug-ins: linked against kernel only,
# never linked by anything, opened at run time.
function(aps_add_test_plugin name)
  cmake_parse_arguments(P "" "DIR;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT P_DIR)
    set(P_DIR ${APS_TEST_PLUGIN_DIR})
  endif()
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE kernel ${P_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${P_DIR})
  if(P_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
  endif()
endfunction()
