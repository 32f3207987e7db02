# Build-wide settings and the helpers every folder uses.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -fno-strict-aliasing)

# Unity (jumbo) batches: each target's sources compile a few at a time as one
# unit, which spares the compiler most of the shared headers. A file that
# cannot share a unit says so with SKIP_UNITY_BUILD_INCLUSION. Turn it off
# (-DKYV_UNITY=OFF) when editing one file over and over.
option(KYV_UNITY "Compile each target's sources in unity batches" ON)
set(KYV_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
if(KYV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source but the unit itself counts as a header to GCC,
  # which then warns about each test fixture kept in an anonymous namespace.
  add_compile_options(-Wno-subobject-linkage)
endif()

# Called once at the end of the top-level list: sorts the C++ sources of every
# target into batches (cmake/unity_groups.py keeps files that define the same
# file-scope name apart) and turns the targets' unity builds on.
function(kyv_unity_batches)
  if(NOT KYV_UNITY)
    return()
  endif()
  set(targets)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
  endwhile()
  set(manifest "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\.(cpp|cc|cxx)$")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        string(APPEND manifest "${target}\t${source}\n")
      endif()
    endforeach()
  endforeach()
  set(manifest_file ${PROJECT_BINARY_DIR}/unity/sources.txt)
  set(groups_file ${PROJECT_BINARY_DIR}/unity/groups.txt)
  file(WRITE ${manifest_file} "${manifest}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${KYV_UNITY_BATCH_SIZE}
            ${PROJECT_SOURCE_DIR} ${manifest_file} ${groups_file}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "unity_groups.py failed")
  endif()
  file(STRINGS ${groups_file} lines)
  set(batched)
  foreach(line ${lines})
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 source)
    list(GET fields 2 group)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    list(APPEND batched ${target})
  endforeach()
  list(REMOVE_DUPLICATES batched)
  foreach(target ${batched})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()

# -DKYV_DEBUG_INFO=line keeps only what stack traces need (functions, files and
# lines): CI's builds are much cheaper that way. The default is full debug
# information.
set(KYV_DEBUG_INFO "full" CACHE STRING "Debug information: full, line or none")
set_property(CACHE KYV_DEBUG_INFO PROPERTY STRINGS full line none)
if(KYV_DEBUG_INFO STREQUAL "line")
  add_compile_options(-g1)
elseif(KYV_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(NOT KYV_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "KYV_DEBUG_INFO must be full, line or none")
endif()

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
    # GCC leaves float-to-integer overflow out of "undefined" (clang has it):
    # a server's NaN or huge float cast to an integer must fail the tests too.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-fsanitize=float-cast-overflow)
    endif()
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
#
# Each executable is registered as KYV_TEST_SHARDS entries, NAME.0 .. NAME.N-1,
# that split its cases with GoogleTest's own sharding. Under the sanitizers a
# test program takes longer to start than most of its cases take to run: one
# process per case spent nine tenths of the test stage starting programs.
# GTEST_BRIEF keeps a shard's output to its failures. -DKYV_TEST_PER_CASE=ON
# registers every case on its own instead, to pick one with ctest -R.
set(KYV_TEST_SHARDS 4 CACHE STRING "CTest entries each test executable's cases are split into")
option(KYV_TEST_PER_CASE "Register every GoogleTest case with CTest on its own" OFF)
# A test program's own sources are assertion macros and tables of cases: the
# optimiser earns nothing there and cost most of the build (under the
# sanitizers a unity batch of tests took 96 s at -O2, 29 s at -O0). The code
# under test keeps the build's level.
set(KYV_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation of the test programs' own sources")
# Under UndefinedBehaviorSanitizer the same holds of its checks: in a test's
# own sources they guard assertion macros and fixtures, and at -O0 they more
# than doubled the code each batch generates (a batch of GUI tests cost 43 s
# of processor time with them, 31 s without). The tests' own sources keep
# AddressSanitizer, which catches a test reaching an object the code under
# test has freed; the code under test keeps every check.
# -DKYV_TEST_UBSAN=ON checks the tests' sources too.
option(KYV_TEST_UBSAN "Keep UndefinedBehaviorSanitizer in the test programs' own sources" OFF)
set(kyv_test_sanitize)
if(KYV_SANITIZE MATCHES "undefined" AND NOT KYV_TEST_UBSAN)
  set(kyv_test_sanitize -fno-sanitize=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND kyv_test_sanitize -fno-sanitize=float-cast-overflow)
  endif()
endif()
function(kyv_add_test name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${KYV_TEST_OPTIMIZE} ${kyv_test_sanitize})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  if(KYV_TEST_PER_CASE)
    # Parameterised cases are named by their name generators; the parameter's
    # printed bytes stay out of the test names.
    gtest_discover_tests(${name}
      NO_PRETTY_VALUES
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
    return()
  endif()
  math(EXPR last "${KYV_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.${shard} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${KYV_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};GTEST_BRIEF=1")
  endforeach()
endfunction()
