# What clang needs to build the project as g++ 12 does. The test build may be made with clang 16
# (Makefile, TEST_COMPILER), whose code generation at -O0 takes far less time than g++'s.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()

# libstdc++ 12 offers <expected> only where __cpp_concepts is 202002L; clang before 19 reports
# 201907L although it implements the conditionally trivial special members that value guards.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L>")
endif()

# Tesseract runs its thread teams on GCC's OpenMP runtime (libgomp), which platform links; clang's
# own runtime would be a second one in the process. FindOpenMP is told to take GCC's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.so OUTPUT_VARIABLE tallowmere_gomp
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(OpenMP_CXX_FLAGS "-fopenmp=libgomp" CACHE STRING "")
set(OpenMP_CXX_LIB_NAMES "gomp" CACHE STRING "")
set(OpenMP_gomp_LIBRARY "${tallowmere_gomp}" CACHE FILEPATH "")
# Its header lies among g++'s own, which clang does not search, and names each allocator's
# deallocator in an attribute only g++ takes: the build folder holds a copy without those names.
get_filename_component(tallowmere_gomp_folder "${tallowmere_gomp}" DIRECTORY)
file(READ ${tallowmere_gomp_folder}/include/omp.h tallowmere_omp_header)
string(REPLACE "__malloc__ (omp_free)" "__malloc__" tallowmere_omp_header "${tallowmere_omp_header}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/gomp/omp.h CONTENT "${tallowmere_omp_header}" @ONLY)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/gomp)

# clang links the address sanitizer's runtime statically into executables only, which leaves every
# shared library of the test build (linked with --no-undefined) without it; the shared runtime
# serves both, found through the run path.
if(TALLOWMERE_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE tallowmere_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(tallowmere_asan_runtime_folder "${tallowmere_asan_runtime}" DIRECTORY)
  add_link_options(-shared-libasan -Wl,-rpath,${tallowmere_asan_runtime_folder})
endif()

# A precompiled header records the absolute path and change time of each file it was made from:
# clang refuses one whose files it cannot find or whose sizes changed since, and ccache hands out a
# cached one only where those files have the change times they had. Made relocatable, its paths are
# relative to the build folder (named as the root that -isysroot gives, which moves no header search
# on Linux), so the header one clone made loads in another in any folder; made without change times,
# it is handed to a fresh clone. A changed header is still compiled anew, and its users with it:
# ninja follows every file the header includes, and ccache keys each compile on their contents. The
# two arguments that carry the build folder's path are joined to -Xclang= so that the compiler cache
# can leave them out of its keys (cmake/Ccache.cmake).
set(tallowmere_pch_root -Xclang=-isysroot${CMAKE_BINARY_DIR})
set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -emit-pch -Xclang=-include<PCH_HEADER> -x c++-header
    -Xclang -relocatable-pch -Xclang -fno-pch-timestamp ${tallowmere_pch_root})
set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE> -Xclang=-include<PCH_HEADER>
    ${tallowmere_pch_root})
