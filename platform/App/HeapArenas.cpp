#include "platform/App/HeapArenas.hpp"

#include <malloc.h>

namespace tallowmere::platform::HeapArenas {

void apply() {
  (void)mallopt(M_ARENA_MAX, arenas);
  // A fixed threshold also stops the allocator from raising it after each large free.
  (void)mallopt(M_MMAP_THRESHOLD, ownMappingFromBytes);
}

}  // namespace tallowmere::platform::HeapArenas
