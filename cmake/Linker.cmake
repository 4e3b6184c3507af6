# The linker. The test executables carry ASan and debug information for hundreds of objects, and
# the system's default linker spends minutes on each of them; mold, or else lld, links the same in
# seconds. TALLOWMERE_LINKER names one (mold, lld, gold, bfd); left empty, the first of mold and lld
# the compiler can use is taken, and without either the compiler's default stays.
include(CheckLinkerFlag)

set(TALLOWMERE_LINKER "" CACHE STRING "Linker of every executable (mold, lld, gold, bfd; empty: the fastest one installed)")

if(TALLOWMERE_LINKER)
  set(tallowmere_linker_choices ${TALLOWMERE_LINKER})
else()
  set(tallowmere_linker_choices mold lld)
endif()

set(tallowmere_linker_found "")
foreach(choice ${tallowmere_linker_choices})
  string(MAKE_C_IDENTIFIER "TALLOWMERE_LINKER_${choice}_WORKS" works)
  check_linker_flag(CXX -fuse-ld=${choice} ${works})
  if(${works})
    set(tallowmere_linker_found ${choice})
    break()
  endif()
endforeach()

if(tallowmere_linker_found)
  add_link_options(-fuse-ld=${tallowmere_linker_found})
  message(STATUS "Linker: ${tallowmere_linker_found}")
elseif(TALLOWMERE_LINKER)
  message(FATAL_ERROR "TALLOWMERE_LINKER=${TALLOWMERE_LINKER}: the compiler cannot link with it")
else()
  message(STATUS "Linker: the compiler's default (neither mold nor lld is installed)")
endif()

# Thin static archives: a layer's library lists its objects instead of holding a second copy of
# them, which would double the disk a debug build folder takes. The linkers read them alike.
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
