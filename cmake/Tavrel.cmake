# tavrel_library(NAME PUBLIC ... PRIVATE ... [EXTRA ...]): one static library per folder of src/,
# from every source in that folder. PUBLIC names what its headers need, PRIVATE what only its
# sources use. Its include path is its own: a folder holding just a link named after it to its
# source folder, so `#include "NAME/X.h"` works here and in whatever links it, and a header of a
# layer it does not link is not found.
function(tavrel_own_include target name)
  set(include_dir ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include_dir})
endfunction()

function(tavrel_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXTRA" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(tavrel_${name} STATIC ${sources} ${ARG_EXTRA})
  tavrel_own_include(tavrel_${name} ${name})
  target_link_libraries(tavrel_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# tavrel_test(NAME DEPS ...): one test executable per folder of tests/, discovered by CTest.
# Every test runs with a private HOME and XDG folders so that nothing can reach the user's files.
function(tavrel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources} ${ARG_EXTRA})
  target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(test_${name} PRIVATE tavrel_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;QT_QPA_PLATFORM=offscreen;TAVREL_BUILD_DIR=${CMAKE_BINARY_DIR}"
    ${ARG_PROPERTIES})
endfunction()

# tavrel_dbus_test(NAME DEPS ... [XVFB | WM | WESTON]): like tavrel_test, but every test runs inside the fake
# desktop (tests/fake-desktop): private system and session buses with the mocks of
# tests/fake-desktop/templates. Listing the tests at build time needs no bus and runs directly.
# XVFB also starts an X server and sets DISPLAY; WM that X server with a window manager that draws
# frames (openbox), on which the tests' Qt runs; WESTON a headless Wayland compositor, on which the
# tests' Qt runs; OUTPUT WIDTHxHEIGHT sets the size of the X screen or of weston's output.
function(tavrel_dbus_test name)
  cmake_parse_arguments(ARG "XVFB;WM;WESTON" "OUTPUT" "DEPS;EXTRA;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources} ${ARG_EXTRA})
  target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(test_${name} PRIVATE tavrel_testsupport tavrel_fakedesktop ${ARG_DEPS} GTest::gtest GTest::gmock)
  set(runner /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/fake-desktop/fake-desktop)
  if(ARG_XVFB)
    list(APPEND runner --xvfb)
  endif()
  if(ARG_WM)
    list(APPEND runner --wm)
  endif()
  if(ARG_WESTON)
    list(APPEND runner --weston)
  endif()
  if(ARG_OUTPUT)
    list(APPEND runner --output ${ARG_OUTPUT})
  endif()
  list(APPEND runner --)
  set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 180
    ENVIRONMENT "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;QT_QPA_PLATFORM=offscreen;TAVREL_BUILD_DIR=${CMAKE_BINARY_DIR}"
    ${ARG_PROPERTIES})
endfunction()
