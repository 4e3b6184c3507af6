# Precompiled headers: the standard headers most files include, GoogleTest in the test executables,
# Qt Widgets in app. A precompiled header must match the definitions of the files that use it, so the
# Qt targets build their own; the others take over the base library's or the base tests' where their
# flags allow (REUSE_FROM, cmake/Layers.cmake), which saves a compile of 12 to 23 s per target on two
# busy cores. The compiler checks each use (-Winvalid-pch, an error here), so a target whose flags
# came to differ fails to build rather than quietly parsing the headers again. A plain build without them (TALLOWMERE_PCH=OFF) shows includes a file forgot.
option(TALLOWMERE_PCH "Precompile the heavy, stable headers of each target" ON)

set(TALLOWMERE_PCH_STANDARD
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <expected> <filesystem> <fstream> <functional> <limits> <map> <memory>
    <mutex> <optional> <set> <span> <string> <string_view> <system_error> <thread> <utility> <variant>
    <vector>)
set(TALLOWMERE_PCH_TESTS <gtest/gtest.h>)
set(TALLOWMERE_PCH_QT <QtWidgets>)

# tallowmere_precompile(<target> [TESTS] [QT] [REUSE_FROM <other>]): the standard set, plus
# GoogleTest and/or Qt Widgets; or the one <other> built, which must hold the same set.
function(tallowmere_precompile target)
  cmake_parse_arguments(ARG "TESTS;QT" "REUSE_FROM" "" ${ARGN})
  if(NOT TALLOWMERE_PCH)
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    set(headers ${TALLOWMERE_PCH_STANDARD})
    if(ARG_TESTS)
      list(APPEND headers ${TALLOWMERE_PCH_TESTS})
    endif()
    if(ARG_QT)
      list(APPEND headers ${TALLOWMERE_PCH_QT})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  # ccache takes a compile that uses a precompiled header only with its sloppiness set for it
  # (cmake/Ccache.cmake) and, when it falls back to preprocessing, with the header named in the output.
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
