# GoogleTest for the suite: the system's build on the host, built from the
# packaged sources (package googletest, same version) when cross-compiling:
# there is no ARM build installed. Its own CMake names the targets GTest::gtest
# and GTest::gmock, as find_package does on the host; it inherits the
# directory's flags, so it is sanitized along with the suite.
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET GTest::gmock)
    set(SORVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    if(NOT EXISTS ${SORVEL_GTEST_SOURCE}/googlemock/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest sources at ${SORVEL_GTEST_SOURCE} "
                          "(apt-get install googletest)")
    endif()
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${SORVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# sorvel_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One test program, its cases registered with CTest one by one.
function(sorvel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} sorvel_test_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
