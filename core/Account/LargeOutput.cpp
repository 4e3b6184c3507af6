#include "core/Account/LargeOutput.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace tallowmere {

namespace {

constexpr std::uintptr_t largeOutputHugePage = std::uintptr_t{2} << 20;
// Below this the room comes from the allocator's own heap, already taken in, or spans too few huge
// pages to matter.
constexpr std::size_t largeOutputLeast = std::size_t{4} << 20;

}  // namespace

void reserveLargeOutput(base::Bytes& out, std::size_t count) {
  const auto wanted = out.size() + count;
  if (wanted > out.capacity()) out.reserve(wanted);
  if (count < largeOutputLeast) return;
  // Only the whole huge pages inside the room still to be written: the bytes before it are the
  // caller's, and the allocator's own bookkeeping sits just outside the block.
  const auto from = (reinterpret_cast<std::uintptr_t>(out.data() + out.size()) + largeOutputHugePage - 1) &
                    ~(largeOutputHugePage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(out.data() + out.capacity()) & ~(largeOutputHugePage - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace tallowmere
