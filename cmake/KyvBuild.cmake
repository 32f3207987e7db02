# Build-wide settings and the helpers every folder uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -fno-strict-aliasing)

# -DKYV_SANITIZE=address,undefined builds everything with those sanitizers.
set(KYV_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address,undefined,thread)")
if(KYV_SANITIZE)
  add_compile_options(-fsanitize=${KYV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KYV_SANITIZE})
  if(KYV_SANITIZE MATCHES "undefined")
    # The engine and the modules see each other's classes only through their
    # interfaces; each keeps its type information to itself, as separate DLLs
    # do, so the dynamic-type check has nothing to compare against.
    add_compile_options(-fno-sanitize=vptr)
  endif()
endif()

# -DKYV_FUZZ=ON (clang): every library carries the coverage the libFuzzer
# targets (tests/fuzz) steer by.
option(KYV_FUZZ "Instrument the code for the libFuzzer targets (clang only)" OFF)
if(KYV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KYV_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

option(KYV_BUILD_BENCH "Build the benchmarks" ON)

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

# kyv_add_test(NAME src...): one GoogleTest executable per area, registered with CTest.
# Tests run with the build's test-data folder as their working directory.
function(kyv_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # Parameterised cases are named by their name generators; the parameter's
  # printed bytes stay out of the test names.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
