#pragma once

namespace tallowmere::platform {

// How the C library's allocator keeps the program's heap. By default every thread that allocates
// while another holds the heap gets an arena of its own (up to eight per core), and freed blocks of
// up to 32 MB stay in the arena that gave them, so the threads that read and index a large library
// leave hundreds of megabytes resident that no one uses. `apply`, before any thread starts, keeps
// two arenas and gives blocks of 256 KB and more straight back to the system when they are freed.
namespace HeapArenas {

inline constexpr int arenas = 2;
inline constexpr int ownMappingFromBytes = 256 * 1024;

void apply();

}  // namespace HeapArenas
}  // namespace tallowmere::platform
