# Every clone of the project shares one compiler cache: paths are made relative to the
# source root so that a fresh clone in another folder hits what an earlier build stored.
# A hit still hashes every file the batch includes, the precompiled header among them (100 to
# 340 MB, the same one for each of a target's batches); the inode cache keeps each file's hash by
# its inode, size and change times, so a build hashes each precompiled header once, not once per
# batch: a warm test build on two cores spent 113 s of its steps on hits without it, 39 s with it.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  # clang is handed its precompiled header's source and root (cmake/Clang.cmake) as arguments of
  # -Xclang, whose paths ccache does not rewrite; they stay out of the keys, the header's contents
  # are in them all the same.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND launcher "CCACHE_IGNOREOPTIONS=-Xclang=-include${CMAKE_BINARY_DIR}/* -Xclang=-isysroot${CMAKE_BINARY_DIR}")
  endif()
  list(APPEND launcher ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
