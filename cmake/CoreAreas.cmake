# The areas of core, each a static library of its own (core_Store for core/Store) with a test
# executable of its own (core_Store_tests), built from every .cpp below the area's folder. Each
# area's CMakeLists.txt says which areas it uses:
#
#   tallowmere_core_area(USES Events Formats SQLite TESTS_USE ServiceDouble)
#
# USES are the areas whose headers the area's sources include: they are its public links, so a
# program that links an area gets what it stands on, and nothing above it. TESTS_USE are the further
# areas its tests include (fixtures of another area, the service double). The layering test
# (cmake/CheckLayering.cmake) reads these links from the build folder and fails on an include of an
# area that is not linked and on areas that link each other round; the links are the layering.
#
# An area's tests' helpers (a tests/*.cpp without a test of its own, such as a fixture's rows) are a
# library of their own, core_Store_testing, which links the area and the helpers of every area it
# uses or tests against; the area's tests link it, and so does every area above that uses the area. `core` is every area but the service double, for the layers
# above; `core_tests` builds every area's tests.

# The libraries every area compiles against, linked privately so that their headers stay out of
# the layers above. One set for all areas keeps their compile flags alike, so that they share one
# precompiled header, made by `core` itself: an object library of one empty file that links every
# area (those above link it), named and flagged as the core layer's library was, so that its
# precompiled header and the batches that use it keep their paths and the compiler cache hits.
function(tallowmere_core_toolkit)
  add_library(core_toolkit INTERFACE)
  target_link_libraries(core_toolkit INTERFACE ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/core_precompiled.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header of core's area libraries is made beside this file.\n")
  add_library(core OBJECT ${source})
  tallowmere_shared_library_rules(core)
  tallowmere_core_flags(core)
  tallowmere_precompile(core)
  if(TALLOWMERE_TESTS)
    add_custom_target(core_tests)
  endif()
endfunction()

function(tallowmere_core_flags target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TALLOWMERE_WARNINGS})
  target_link_libraries(${target} PUBLIC packages PRIVATE core_toolkit)
endfunction()

# The number of test cases in the given files (TEST, TEST_F, TEST_P, TYPED_TEST).
function(tallowmere_count_cases out)
  set(count 0)
  foreach(file ${ARGN})
    file(STRINGS ${file} cases REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH cases n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(tallowmere_core_area)
  cmake_parse_arguments(ARG "" "TESTS_IN" "USES;TESTS_USE;TESTS_WITH" ${ARGN})
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(target core_${area})
  set_property(GLOBAL APPEND PROPERTY TALLOWMERE_CORE_AREAS ${area})
  set_property(GLOBAL PROPERTY TALLOWMERE_CORE_USES_${area} ${ARG_USES})
  set_property(GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_USE_${area} ${ARG_TESTS_USE})
  set_property(GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_IN_${area} ${ARG_TESTS_IN})
  set_property(GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_WITH_${area} ${ARG_TESTS_WITH})
  set(uses ${ARG_USES})
  list(TRANSFORM uses PREPEND core_)

  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "/tests/")

  # The batches are named and kept as the core layer's were (build/core/unity/core/core_Store_0.cpp):
  # the same files at the same paths, which the compiler cache already holds.
  set(TALLOWMERE_UNITY_FOLDER ${CMAKE_BINARY_DIR}/core)
  if(sources)
    tallowmere_unity_sources(sources core ${sources})
    add_library(${target} ${TALLOWMERE_LIBRARY_KIND} ${sources})
    tallowmere_shared_library_rules(${target})
    tallowmere_core_flags(${target})
    tallowmere_precompile(${target} REUSE_FROM core)
    target_link_libraries(${target} PUBLIC ${uses})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE packages ${uses})
  endif()
  # The service double is the test build's and debug builds' alone: tallowmere-service, which links
  # core, carries none of it.
  if(NOT area STREQUAL "ServiceDouble")
    target_link_libraries(core INTERFACE ${target})
  endif()

  if(NOT TALLOWMERE_TESTS)
    return()
  endif()
  tallowmere_core_test_files(${CMAKE_CURRENT_SOURCE_DIR} tests helpers)
  # What the tests link, through the helpers' library: the helpers of every area the area uses or
  # tests against, and so on down, since a fixture of one area may stand on another's.
  set(tests_use ${ARG_USES} ${ARG_TESTS_USE})
  if(NOT TALLOWMERE_SERVICE_DOUBLE)
    list(REMOVE_ITEM tests_use ServiceDouble)
  endif()
  list(TRANSFORM tests_use PREPEND core_)
  list(TRANSFORM tests_use APPEND _testing)
  if(helpers)
    tallowmere_unity_sources(helpers core_testing ${helpers})
    add_library(${target}_testing STATIC ${helpers})
    tallowmere_precompile(${target}_testing REUSE_FROM base_tests)
    target_compile_options(${target}_testing PRIVATE ${TALLOWMERE_WARNINGS})
    target_link_libraries(${target}_testing PUBLIC ${target} ${tests_use} tallowmere_testsupport GTest::gmock
                                                   GTest::gtest PkgConfig::FFMPEG)
  else()
    add_library(${target}_testing INTERFACE)
    target_link_libraries(${target}_testing INTERFACE ${target} ${tests_use})
  endif()
  # An area with a handful of cases runs them in the executable of the area it names (TESTS_IN),
  # which names it back (TESTS_WITH) and links its helpers.
  if(NOT tests OR ARG_TESTS_IN)
    return()
  endif()
  set(labels core core/${area})
  set(testing ${target}_testing)
  foreach(member ${ARG_TESTS_WITH})
    tallowmere_core_test_files(${CMAKE_SOURCE_DIR}/core/${member} member_tests member_helpers)
    list(APPEND tests ${member_tests})
    list(APPEND labels core/${member})
    list(APPEND testing core_${member}_testing)
  endforeach()
  tallowmere_count_cases(cases ${tests})
  tallowmere_unity_sources(tests core_tests ${tests})
  add_executable(${target}_tests ${tests})
  tallowmere_precompile(${target}_tests REUSE_FROM base_tests)
  target_compile_options(${target}_tests PRIVATE ${TALLOWMERE_WARNINGS})
  # The tests call the libraries core is built on themselves (ICU's time zone, FFmpeg's decoders);
  # linked only, since their compile flags (-pthread) would not match the precompiled header.
  target_link_libraries(${target}_tests PRIVATE ${testing} tallowmere_testsupport PkgConfig::FFMPEG
                                                $<LINK_ONLY:core_toolkit> GTest::gmock GTest::gtest_main)
  add_dependencies(core_tests ${target}_tests)
  # An area measured in cmake/TestCosts.txt runs as the shards the table gives it. One not measured
  # yet reckons about a quarter of a second a case on two busy cores; of more than 60 cases it runs
  # as several processes, so that the largest ones do not hold the run up at its end.
  math(EXPR shards "(${cases} + 59) / 60")
  if(shards GREATER TALLOWMERE_TEST_SHARDS)
    set(shards ${TALLOWMERE_TEST_SHARDS})
  endif()
  math(EXPR cost "(${cases} + 3) / 4 / ${shards} + 1")
  tallowmere_add_gtest(${target}_tests SHARDS ${shards} COST ${cost} LABELS ${labels})
endfunction()

# The test files below an area's folder (those that hold a test case) and its tests' helpers
# (the other files in its tests/ folders, such as a fixture's rows).
function(tallowmere_core_test_files folder out_tests out_helpers)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER all INCLUDE REGEX "/tests/")
  set(tests "")
  set(helpers "")
  foreach(file ${all})
    tallowmere_count_cases(cases ${file})
    file(STRINGS ${file} suites REGEX "^(INSTANTIATE_TEST_SUITE_P|TYPED_TEST_SUITE|REGISTER_TYPED_TEST_SUITE_P)\\(")
    if(cases EQUAL 0 AND NOT suites)
      list(APPEND helpers ${file})
    else()
      list(APPEND tests ${file})
    endif()
  endforeach()
  set(${out_tests} ${tests} PARENT_SCOPE)
  set(${out_helpers} ${helpers} PARENT_SCOPE)
endfunction()

# After every area: the links of each area as the build holds them, written into the build folder
# for the layering test, after checking that each names an area that exists.
function(tallowmere_core_links file)
  get_property(areas GLOBAL PROPERTY TALLOWMERE_CORE_AREAS)
  set(content "# Written by cmake/CoreAreas.cmake: each core area and the areas it links.\n")
  foreach(area ${areas})
    get_property(uses GLOBAL PROPERTY TALLOWMERE_CORE_USES_${area})
    get_property(tests_use GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_USE_${area})
    get_property(tests_in GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_IN_${area})
    if(tests_in)
      get_property(owner_with GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_WITH_${tests_in})
      if(NOT area IN_LIST owner_with)
        message(FATAL_ERROR "core/${area}/CMakeLists.txt: its tests run in core/${tests_in}'s, which must name it in TESTS_WITH")
      endif()
    endif()
    get_property(tests_with GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_WITH_${area})
    foreach(member ${tests_with})
      get_property(member_in GLOBAL PROPERTY TALLOWMERE_CORE_TESTS_IN_${member})
      if(NOT member_in STREQUAL area)
        message(FATAL_ERROR "core/${area}/CMakeLists.txt: runs core/${member}'s tests, which must say TESTS_IN ${area}")
      endif()
    endforeach()
    foreach(used ${uses} ${tests_use})
      if(NOT used IN_LIST areas AND NOT (used STREQUAL "ServiceDouble" AND NOT TALLOWMERE_SERVICE_DOUBLE))
        message(FATAL_ERROR "core/${area}/CMakeLists.txt: ${used} is not an area of core")
      endif()
    endforeach()
    # What the build links, read back from the target.
    if(TARGET core_${area})
      get_target_property(type core_${area} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links core_${area} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links core_${area} LINK_LIBRARIES)
      endif()
    endif()
    list(FILTER links INCLUDE REGEX "^core_")
    list(TRANSFORM links REPLACE "^core_" "")
    list(REMOVE_ITEM links toolkit)
    string(REPLACE ";" " " links "${links}")
    string(REPLACE ";" " " tests_use "${tests_use}")
    string(APPEND content "set(links_${area} ${links})\nset(tests_use_${area} ${tests_use})\n")
  endforeach()
  string(REPLACE ";" " " area_list "${areas}")
  string(APPEND content "set(areas ${area_list})\n")
  # A folder of core this build leaves out: only tests include it, and those are left out with it.
  if(NOT TALLOWMERE_SERVICE_DOUBLE)
    string(APPEND content "set(areas_left_out ServiceDouble)\n")
  endif()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
endfunction()
