#pragma once

namespace tallowmere::platform {

// How the C library's allocator keeps the program's heap. By default every thread that allocates
// while another holds the heap gets an arena of its own (up to eight per core), and freed blocks of
// up to 32 MB stay in the arena that gave them, so the threads that read and index a large library
// leave hundreds of megabytes resident that no one uses. `apply`, before any thread starts, keeps
// eight arenas and gives blocks of 256 KB and more straight back to the system when they are freed.
// Eight, not fewer: a first launch has the store's thread, its document readers, the scan and the
// main thread allocating at once, and with two arenas they queued on each other's arena locks (a
// launch over 10,000 records spent twice the processor time in its readers, in one run of two).
namespace HeapArenas {

inline constexpr int arenas = 8;
inline constexpr int ownMappingFromBytes = 256 * 1024;

void apply();

}  // namespace HeapArenas
}  // namespace tallowmere::platform
