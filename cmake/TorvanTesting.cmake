find_package(GTest REQUIRED)
include(GoogleTest)

# torvan_add_test(<name> [WIDGETS] [OWN_MAIN] SOURCES ... LIBS ...)
# One GoogleTest executable with a Qt application object (QApplication with WIDGETS,
# QCoreApplication otherwise). Widget tests run offscreen, and no test ever sees the
# machine's own serial ports: the alias folder is an empty one unless a test sets its own.
# Widget tests carry the ctest label "screen", all others "nonscreen"; the target
# torvan_nonscreen_tests builds the latter only, torvan_screen_tests the former (the
# sanitizer build runs both: ctest -L nonscreen, ctest -L screen). OWN_MAIN: the sources bring their own main (another application class).
# SERIAL: the tests run alone (they measure time).
function(torvan_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;OWN_MAIN;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  set(_serial FALSE)
  if(ARG_SERIAL)
    set(_serial TRUE)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    set(_main torvan_testmain_widgets)
    set(_label screen)
    set_property(GLOBAL APPEND PROPERTY TORVAN_SCREEN_TESTS ${name})
  else()
    set(_main torvan_testmain_core)
    set(_label nonscreen)
    set_property(GLOBAL APPEND PROPERTY TORVAN_NONSCREEN_TESTS ${name})
  endif()
  if(ARG_OWN_MAIN)
    set(_main "")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} torvan_testsupport ${_main} GTest::gmock GTest::gtest)
  torvan_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${TORVAN_RUNTIME_DIR}
    DISCOVERY_TIMEOUT 60
    # One list element per property: gtest_discover_tests splits a list value into
    # separate arguments, which would shift every later property by one.
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "TORVAN_PORT_DIR=set:${CMAKE_BINARY_DIR}/test-ports-empty"
      TIMEOUT 300
      RUN_SERIAL ${_serial}
      LABELS ${_label})
endfunction()
