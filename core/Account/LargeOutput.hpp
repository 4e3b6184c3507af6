#pragma once

#include <cstddef>

#include "base/Bytes.hpp"

namespace tallowmere {

// Makes room in `out` for `count` more bytes that are about to be written, as `reserve` does; room
// of several megabytes is asked of the kernel in huge pages, also when `out` had it already. Such room is fresh memory,
// which the kernel clears page by page as it is first written: at 4 KiB a page, a 64 MiB seal spent more time taking
// pages in than sealing. Huge pages cut the faults 512-fold. Only a hint: where the kernel has none to give, the room
// comes in ordinary pages.
void reserveLargeOutput(base::Bytes& out, std::size_t count);

}  // namespace tallowmere
