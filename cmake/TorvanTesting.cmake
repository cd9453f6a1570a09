find_package(GTest REQUIRED)
include(GoogleTest)

# torvan_add_test(<name> [WIDGETS] SOURCES ... LIBS ...)
# One GoogleTest executable with a Qt application object (QApplication with WIDGETS,
# QCoreApplication otherwise). Widget tests run offscreen, and no test ever sees the
# machine's own serial ports: the alias folder is an empty one unless a test sets its own.
function(torvan_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    set(_main torvan_testmain_widgets)
  else()
    set(_main torvan_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} torvan_testsupport ${_main} GTest::gmock GTest::gtest)
  torvan_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${TORVAN_RUNTIME_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TORVAN_PORT_DIR=${CMAKE_BINARY_DIR}/test-ports-empty"
      TIMEOUT 300)
endfunction()
