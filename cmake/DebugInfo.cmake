# How much debug information the builds that carry it (Debug, RelWithDebInfo) emit. "full" is the
# compiler's -g: types and variables for a debugger. "lines" is -g1: line tables only, which is
# what the sanitizers' and the crash reports' stacks need to show file and line, for less time in
# the compiler and the linker and a smaller build folder. `make test` takes lines.
set(TALLOWMERE_DEBUG_INFO full CACHE STRING "Debug information: full (-g) or lines (-g1)")
set_property(CACHE TALLOWMERE_DEBUG_INFO PROPERTY STRINGS full lines)

if(TALLOWMERE_DEBUG_INFO STREQUAL "lines")
  foreach(language C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${language}_FLAGS_${config}
             "${CMAKE_${language}_FLAGS_${config}}")
    endforeach()
  endforeach()
elseif(NOT TALLOWMERE_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "TALLOWMERE_DEBUG_INFO=${TALLOWMERE_DEBUG_INFO}: say full or lines")
endif()
