# Unity build: the sources of one target are compiled a few at a time, each batch as one translation
# unit, so the standard library and the project's heavy headers are parsed once per batch instead of
# once per file.
#
# CMake's own unity build includes each source by its absolute path; ccache's direct mode then misses
# in every other clone of the project. The batch files written here include each source by its path
# from the source root (which every target has on its include path), so a second clone hits the cache
# without preprocessing.
#
# In core, batches never cross an area (the first folder below the layer, e.g. core/Library), each a
# library and a test executable of its own, and its tests are batched apart from its sources: files
# that include the same headers share a batch, and a file added to one area shifts no batch of
# another. Above core (TALLOWMERE_UNITY_LAYER_WIDE, below) the areas of a layer's library, and those
# of its test executable, share batches, in the order of their paths. Within a batch group the files
# are spread evenly over as few batches as the batch size allows.
#
# Compiled on their own: sources with their own compile definitions or options, sources marked
# SKIP_UNITY_BUILD_INCLUSION, sources that include their own moc output, and the sources being
# edited (TALLOWMERE_UNITY_ALONE, below).
#
# The batch size trades a cold build against a one-file change. A batch compiles the inline and
# template functions its files use once, and at -O0 emitting them is most of a batch's time, so
# the larger the batch the less is compiled twice: at 48 (most areas' tests in one batch) the
# large areas compile in 27 to 40 % less processor time than at 12, at up to 4 GB of memory per
# compile. A change to one file compiles its whole batch again (up to three minutes for the
# largest); a developer who edits one area often may prefer -DTALLOWMERE_UNITY_BATCH_SIZE=12, or
# `make test UNITY=0`.
set(TALLOWMERE_UNITY_BATCH_SIZE 48 CACHE STRING "Largest number of source files per unity batch")
# The sources a developer is editing, by their paths from the source root, each compiled on its own
# beside its batch, so that the next change to one of them compiles that file alone rather than all
# the files batched with it. Taking a file out of its batch compiles the batch once more without it.
# scripts/test-changed.sh sets it to the sources the branch changed; CI leaves it empty.
set(TALLOWMERE_UNITY_ALONE "" CACHE STRING "Sources (paths from the source root) compiled on their own")
# The targets whose areas share batches: the layers above core, one library and one test executable
# each. Their areas are small (a third of app's test batches held one file) and every file of them
# includes the same Qt, GoogleTest and standard headers, so each small batch compiled the same
# template code once more: batched across areas, app's, platform's and packages' targets compiled
# in about a quarter less time (docs/building.md). An area whose file-local names are also another
# area's of the same target (the compiler refuses the batch: a redefinition, an ambiguous call) or
# whose headers cannot follow another's (glib's `signals` after Qt's keywords) keeps batches of its
# own: it is named in TALLOWMERE_UNITY_APART, by its folder and "tests" for its tests.
# `-DTALLOWMERE_UNITY_LAYER_WIDE=` batches every area apart, as core's are.
set(TALLOWMERE_UNITY_LAYER_WIDE app app_tests platform platform_tests packages packages_tests CACHE STRING
    "Targets whose areas share unity batches")
set(TALLOWMERE_UNITY_APART
    app/FactsPane app/Meeting app/Panel app/Library/tests app/Record/tests app/Settings/tests
    platform/Secrets platform/Secrets/tests platform/Transcription/tests
    packages/formats/tests packages/logging/tests)

# tallowmere_unity_sources(<out_var> <target> <source>...) sets <out_var> to what the target compiles.
function(tallowmere_unity_sources out target)
  if(NOT TALLOWMERE_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()

  set(alone)
  set(areas)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    file(STRINGS ${source} moc_includes REGEX "^#include \"[^\"]*\\.moc\"")
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(definitions OR options OR skip OR moc_includes OR relative IN_LIST TALLOWMERE_UNITY_ALONE)
      list(APPEND alone ${source})
      continue()
    endif()
    # The area: layer/Area, plus "tests" for the area's test files wherever they sit below it.
    get_filename_component(folder ${relative} DIRECTORY)
    string(REGEX REPLACE "/tests(/|$)" "\\1" folder "${folder}/")
    string(REGEX MATCH "^[^/]+(/[^/]+)?" area "${folder}")
    if(relative MATCHES "(^|/)tests/")
      string(APPEND area "/tests")
    endif()
    if(target IN_LIST TALLOWMERE_UNITY_LAYER_WIDE AND NOT area IN_LIST TALLOWMERE_UNITY_APART)
      string(REGEX MATCH "^[^/]+" area "${area}")
      if(relative MATCHES "(^|/)tests/")
        string(APPEND area "/tests")
      endif()
    endif()
    string(MAKE_C_IDENTIFIER ${area} key)
    if(NOT key IN_LIST areas)
      list(APPEND areas ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${relative})
  endforeach()

  # A caller may keep its batches in another folder (core's areas keep theirs where the core layer's
  # were, so that the compiler cache knows them by their old paths).
  if(NOT DEFINED TALLOWMERE_UNITY_FOLDER)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  else()
    set(folder ${TALLOWMERE_UNITY_FOLDER})
  endif()
  set(result ${alone})
  foreach(key ${areas})
    list(LENGTH files_${key} count)
    math(EXPR batches "(${count} + ${TALLOWMERE_UNITY_BATCH_SIZE} - 1) / ${TALLOWMERE_UNITY_BATCH_SIZE}")
    math(EXPR last "${batches} - 1")
    foreach(batch RANGE ${last})
      # Files [count * batch / batches, count * (batch + 1) / batches): sizes differ by one at most.
      math(EXPR first "${count} * ${batch} / ${batches}")
      math(EXPR end "${count} * (${batch} + 1) / ${batches}")
      math(EXPR length "${end} - ${first}")
      list(SUBLIST files_${key} ${first} ${length} members)
      set(content "// Generated by cmake/Unity.cmake: one translation unit of the unity build.\n")
      foreach(member ${members})
        string(APPEND content "#include \"${member}\"\n")
      endforeach()
      set(batch_file ${folder}/unity/${target}/${key}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}")
      list(APPEND result ${batch_file})
    endforeach()
  endforeach()

  # AUTOMOC finds the Q_OBJECT headers beside the sources it is given; the batches are not beside
  # them, so the headers are listed themselves.
  if(CMAKE_AUTOMOC)
    foreach(source ${ARGN})
      get_filename_component(source ${source} ABSOLUTE)
      string(REGEX REPLACE "\\.cpp$" ".hpp" header ${source})
      if(EXISTS ${header})
        list(APPEND result ${header})
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
