# quorvane_add_tests(NAME SOURCES ... LIBRARIES ... [LABELS ...] [NO_MAIN])
#
# One GoogleTest program; every test in it is registered with ctest on its own,
# so a failure names its test. The tests find the source tree (fixtures, data/)
# and the build folder through two definitions. NO_MAIN: the program has its
# own main (the window tests make a QApplication first).
include(GoogleTest)

function(quorvane_add_tests name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quorvane_test_support GTest::gtest)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} quorvane_data)
  set(properties)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # PRE_TEST lists the tests when ctest runs, so a build never runs a test program.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_TEST_PROGRAMS ${name})
endfunction()
