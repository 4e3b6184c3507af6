# One library per layer, built from every .cpp below the layer's folder except its tests;
# one test executable per layer, built from every tests/*.cpp below it. core is a library and a
# test executable per area instead (cmake/CoreAreas.cmake). Both are unity-built when
# TALLOWMERE_UNITY is on (cmake/Unity.cmake) and precompile their heavy headers (cmake/Precompile.cmake).
# Warnings are errors only where TALLOWMERE_WERROR asks (the test build, which CI makes).
# g++ 12 reports false -Wrestrict and -Wmaybe-uninitialized warnings inside the standard library
# when optimising; they stay warnings there rather than errors.
set(TALLOWMERE_WARNINGS -Wall -Wextra)
if(TALLOWMERE_WERROR)
  list(APPEND TALLOWMERE_WARNINGS -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TALLOWMERE_WARNINGS -Wno-error=restrict -Wno-error=maybe-uninitialized)
  endif()
endif()
# The same compiler, optimising, follows std::string's operator+ into a memcpy whose bound it
# cannot prove (a size over half the address space) and calls it an overflow. Only the optimised
# builds see it, so the debug test build's flags stay as they are.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TALLOWMERE_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>)
endif()
# clang's -Wall asks a declaration's class-key to match the definition's (struct or class), which
# only Microsoft's ABI tells apart; and it takes a model deleted through its own type (a shared_ptr
# of it) for a deletion through a base, which is what it warns of for an abstract class. Its -Wall
# also takes a test double's override of one of a service's overloads for hiding the others, which
# the tests call through the base, and a lambda that captures `this` without using it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND TALLOWMERE_WARNINGS -Wno-mismatched-tags -Wno-delete-non-abstract-non-virtual-dtor
       -Wno-overloaded-virtual -Wno-unused-lambda-capture)
endif()
# In a unity batch every source is an included file, and g++ takes a class defined there with a
# member of an anonymous-namespace type for a header's ODR hazard; the plain build still checks it.
if(TALLOWMERE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TALLOWMERE_WARNINGS -Wno-subobject-linkage)
endif()

# The first layer (base) builds the precompiled headers of the libraries and of the test executables;
# a later layer takes them over (cmake/Precompile.cmake) unless OWN_PCH (its library) or
# OWN_TEST_PCH (its tests) says that its flags differ from base's: -pthread or -D_REENTRANT from
# the libraries it compiles against, -fPIC from Qt's, each of which the compiler refuses a shared
# precompiled header for.
function(tallowmere_layer_precompile target owner own)
  if(own OR target STREQUAL owner OR NOT TARGET ${owner})
    tallowmere_precompile(${target} ${ARGN})
  else()
    tallowmere_precompile(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# A shared library names every library it uses (an area that uses one it does not link fails to
# link), and everything compiled with base's precompiled header is position-independent like it.
function(tallowmere_shared_library_rules target)
  if(TALLOWMERE_SHARED_LIBRARIES)
    # No <target>_EXPORTS definition: nothing here reads it, and it would differ from the one the
    # precompiled header was made with.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON DEFINE_SYMBOL "")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

function(tallowmere_layer name)
  cmake_parse_arguments(ARG "OWN_PCH;OWN_TEST_PCH;SHARED" "" "PUBLIC_DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Without the service double, neither it nor its front nor their tests are built.
  if(NOT TALLOWMERE_SERVICE_DOUBLE)
    list(FILTER all_sources EXCLUDE REGEX "/ServiceDouble/")
  endif()
  # The bounded HTTPS front is a library of its own (platform/CMakeLists.txt), so that the client's
  # program never links the HTTP server.
  list(FILTER all_sources EXCLUDE REGEX "/ServiceFront/")
  # The double's own code (its knobs) is a library of its own too (core/CMakeLists.txt), so that
  # tallowmere-service, which links core, carries none of it.
  list(FILTER all_sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/core/ServiceDouble/[^/]+\\.cpp$")
  set(sources ${all_sources})
  set(tests ${all_sources})
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER tests INCLUDE REGEX "/tests/")

  if(sources)
    tallowmere_unity_sources(sources ${name} ${sources})
    # SHARED: a shared library where the build links them so (TALLOWMERE_SHARED_LIBRARIES).
    if(ARG_SHARED)
      add_library(${name} ${TALLOWMERE_LIBRARY_KIND} ${sources})
      tallowmere_shared_library_rules(${name})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    tallowmere_layer_precompile(${name} base "${ARG_OWN_PCH}")
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TALLOWMERE_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()

  if(TALLOWMERE_TESTS AND tests)
    tallowmere_unity_sources(tests ${name}_tests ${tests})
    add_executable(${name}_tests ${tests})
    tallowmere_layer_precompile(${name}_tests base_tests "${ARG_OWN_TEST_PCH}" TESTS)
    target_compile_options(${name}_tests PRIVATE ${TALLOWMERE_WARNINGS})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} tallowmere_testsupport GTest::gmock GTest::gtest_main)
    tallowmere_add_gtest(${name}_tests LABELS ${name})
  endif()
endfunction()

# A test executable runs as a few shards, each one process that runs its share of the cases:
# starting a sanitized process per case costs more than most cases do. Leaks inside the libraries
# named in cmake/lsan.supp (process-wide caches kept until exit) are not reported.
set(TALLOWMERE_TEST_SHARDS 4)
# What each shard of each test executable, and each other test, took at `ctest -j4` on two busy
# cores: cmake/TestCosts.txt, written by scripts/test-costs.py from the times of a run, which also
# chooses how many shards an executable runs as (its cases' measured times split so that no shard
# is much longer than its longest case needs). ctest starts the costliest tests first; a fresh clone
# has no timings of its own, and without these it would start long shards late and wait for them at
# the end. An executable not measured yet (a new one) takes its shards and cost from its number of
# cases (cmake/CoreAreas.cmake) or from the defaults below.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/TestCosts.txt TALLOWMERE_MEASURED_COSTS REGEX "^[^# ]+( [0-9]+)+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/TestCosts.txt)
set(TALLOWMERE_TEST_COSTS base_tests=2 packages_tests=20 platform_tests=40 app_tests=110 service_tests=20)
# Each shard writes GoogleTest's XML report, named after the shard, into test-reports in the build
# folder (or `-DTALLOWMERE_TEST_TIMES=folder`): its cases' times, what scripts/test-costs.py reads,
# and the cases that skipped themselves and why, which scripts/skipped-tests.py tells after a run.
set(TALLOWMERE_TEST_TIMES "" CACHE PATH "A folder where each test shard writes its cases' report")
if(TALLOWMERE_TEST_TIMES)
  set(tallowmere_test_reports ${TALLOWMERE_TEST_TIMES})
else()
  set(tallowmere_test_reports ${CMAKE_BINARY_DIR}/test-reports)
endif()
# A sanitizer's report names functions and lines only through a symbolizer that reads what this
# compiler wrote; the one first on the path may be an older LLVM's, which reads none of it.
find_program(TALLOWMERE_SYMBOLIZER NAMES llvm-symbolizer-16 llvm-symbolizer DOC "The sanitizers' symbolizer")
# The tests' temporary files (TMPDIR) on the machine's memory file system where it has one: the
# tests make and remove tens of thousands of files and folders (stores, their databases' journals,
# recordings), and a disk's file system spent about a twentieth of the suite's processor time
# finding room for them. Empty: the system's own temporary folder.
if(IS_DIRECTORY /dev/shm)
  set(tallowmere_test_temp_default /dev/shm)
else()
  set(tallowmere_test_temp_default "")
endif()
set(TALLOWMERE_TEST_TEMP_FOLDER "${tallowmere_test_temp_default}" CACHE PATH
    "The folder the tests make their temporary files in (empty: the system's own)")

# The measured seconds of each shard of a test executable, or of a test, from cmake/TestCosts.txt
# (a list, one entry per shard), or empty.
function(tallowmere_measured_costs name out)
  set(${out} "" PARENT_SCOPE)
  foreach(entry ${TALLOWMERE_MEASURED_COSTS})
    string(REPLACE " " ";" fields "${entry}")
    list(POP_FRONT fields entry_name)
    if(entry_name STREQUAL name)
      set(${out} ${fields} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# A test that is not a GoogleTest executable (a fuzz replay, a program's check) takes its measured
# cost, so that a long one does not start last.
function(tallowmere_test_cost test)
  tallowmere_measured_costs(${test} measured)
  if(measured)
    list(GET measured 0 cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
endfunction()

# tallowmere_add_gtest(<target> [SHARDS <n>] [COST <seconds>] [LABELS <label>...]): its shards as
# tests <target>.shard0 ..., labelled so that `ctest -L <label>` runs them. SHARDS and COST are
# what an executable not measured yet takes.
function(tallowmere_add_gtest target)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "LABELS" ${ARGN})
  set(cost 10)
  foreach(entry ${TALLOWMERE_TEST_COSTS})
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(cost ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  set(shards ${TALLOWMERE_TEST_SHARDS})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  tallowmere_measured_costs(${target} measured)
  if(measured)
    list(LENGTH measured shards)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(measured)
      list(GET measured ${index} cost)
    endif()
    set(environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} QT_QPA_PLATFORM=offscreen
        LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0)
    if(TALLOWMERE_TEST_TEMP_FOLDER)
      list(APPEND environment TMPDIR=${TALLOWMERE_TEST_TEMP_FOLDER})
    endif()
    list(APPEND environment GTEST_OUTPUT=xml:${tallowmere_test_reports}/${target}.shard${index}.xml)
    if(TALLOWMERE_SYMBOLIZER)
      list(APPEND environment ASAN_SYMBOLIZER_PATH=${TALLOWMERE_SYMBOLIZER})
    endif()
    add_test(NAME ${target}.shard${index} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}.shard${index} PROPERTIES COST ${cost} LABELS "${ARG_LABELS}" ENVIRONMENT
      "${environment}")
  endforeach()
endfunction()
