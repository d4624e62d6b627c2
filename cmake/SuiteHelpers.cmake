# Helpers that keep each area's CMakeLists.txt to a few declarative lines.

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# suite_test(NAME <name> SOURCES <files...> LIBS <targets...> [FIXTURE <fixture>])
# A GoogleTest program registered with CTest, one CTest entry per test case.
# Tests compare the bytes the programs write, so every case runs with the
# encoding set (GBK, the suite's stored encoding) and in the C locale, so that
# a case that removes SYSID_ENCODING sees GBK as well, whatever the locale of
# the one who runs the tests. With FIXTURE every case requires that CTest
# fixture (FIXTURES_REQUIRED): CTest runs its setup first, once per run, also
# for `ctest -R <one case>`.
function(suite_test)
  cmake_parse_arguments(ARG "" "NAME;FIXTURE" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} suite_testing GTest::gtest GTest::gmock GTest::gtest_main)
  set(fixture)
  if(ARG_FIXTURE)
    set(fixture FIXTURES_REQUIRED ${ARG_FIXTURE})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    # One value a property: a list would not survive the discovery.
    PROPERTIES ENVIRONMENT "SYSID_ENCODING=GBK" ENVIRONMENT_MODIFICATION "LC_ALL=set:C" ${fixture})
endfunction()

# suite_benchmark_sources(SOURCES <files...> LIBS <targets...>)
# Adds benchmark cases to the one suite_benchmark program.
function(suite_benchmark_sources)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET suite_benchmark)
    return()
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  target_sources(suite_benchmark PRIVATE ${ARG_SOURCES})
  target_link_libraries(suite_benchmark PRIVATE ${ARG_LIBS} suite_testing)
endfunction()

# suite_program(NAME <Name> EXECUTABLE <exe> SUMMARY <text> SOURCES <files...>
#               [DESKTOP <file.desktop>] [LIBS <targets...>] [TESTS <files...>]
#               [BENCHMARKS <files...>])
# A console program: its method is the library <exe>_core (the sources), main.cpp
# only calls it; tests and benchmarks link the same library. It is installed
# (suite_install_program) with SUMMARY as its manual page's one line.
# A console program that links no Qt carries the C++ library in itself: it
# starts without the dynamic loader binding the symbols of libstdc++.so,
# which took a third of a short run. A program that links Qt shares Qt's
# libstdc++.so, and the sanitizers bring their own runtime.
# The one-definition build keeps libstdc++.so: its link-time optimisation
# proves the programs' own checked calls safe and drops the checks, and the
# .deb of that build would then show only the static runtime's unchecked
# calls, which lintian takes for a program built without fortify.
function(suite_console_runtime target)
  if(NOT SYSID_SANITIZE AND NOT SYSID_ODR_CHECK)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

function(suite_program)
  cmake_parse_arguments(ARG "" "NAME;EXECUTABLE;SUMMARY;DESKTOP" "SOURCES;LIBS;TESTS;BENCHMARKS" ${ARGN})
  set(core ${ARG_EXECUTABLE}_core)
  add_library(${core} STATIC ${ARG_SOURCES})
  target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${core} PUBLIC kit ${ARG_LIBS})
  add_executable(${ARG_EXECUTABLE} main.cpp)
  target_link_libraries(${ARG_EXECUTABLE} PRIVATE ${core})
  suite_console_runtime(${ARG_EXECUTABLE})
  suite_install_program(${ARG_EXECUTABLE} SUMMARY ${ARG_SUMMARY} DESKTOP ${ARG_DESKTOP})
  if(ARG_TESTS)
    suite_test(NAME ${ARG_EXECUTABLE}_test SOURCES ${ARG_TESTS} LIBS ${core})
  endif()
  if(ARG_BENCHMARKS)
    suite_benchmark_sources(SOURCES ${ARG_BENCHMARKS} LIBS ${core})
  endif()
endfunction()
