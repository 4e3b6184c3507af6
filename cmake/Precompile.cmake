# Precompiled headers: the standard headers most files include, GoogleTest in the test executables,
# Qt Widgets in app. Each target builds its own (targets differ in definitions, which a precompiled
# header must match). A plain build without them (TALLOWMERE_PCH=OFF) shows includes a file forgot.
option(TALLOWMERE_PCH "Precompile the heavy, stable headers of each target" ON)

set(TALLOWMERE_PCH_STANDARD
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <expected> <filesystem> <fstream> <functional> <limits> <map> <memory>
    <mutex> <optional> <set> <span> <string> <string_view> <system_error> <thread> <utility> <variant>
    <vector>)
set(TALLOWMERE_PCH_TESTS <gtest/gtest.h>)
set(TALLOWMERE_PCH_QT <QtWidgets>)

# tallowmere_precompile(<target> [TESTS] [QT]): the standard set, plus GoogleTest and/or Qt Widgets.
function(tallowmere_precompile target)
  cmake_parse_arguments(ARG "TESTS;QT" "" "" ${ARGN})
  if(NOT TALLOWMERE_PCH)
    return()
  endif()
  set(headers ${TALLOWMERE_PCH_STANDARD})
  if(ARG_TESTS)
    list(APPEND headers ${TALLOWMERE_PCH_TESTS})
  endif()
  if(ARG_QT)
    list(APPEND headers ${TALLOWMERE_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # ccache takes a compile that uses a precompiled header only with its sloppiness set for it
  # (cmake/Ccache.cmake) and, when it falls back to preprocessing, with the header named in the output.
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
