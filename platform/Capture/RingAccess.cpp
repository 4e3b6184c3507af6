#include "platform/Capture/RingAccess.hpp"

#include <algorithm>
#include <limits>

#include "core/Capture/ChunkRing.hpp"

namespace tallowmere::platform {

RingAccess RingAccess::chunkRing() {
  RingAccess access;
  // The push holds the ring, so it stays alive for as long as the capture thread may push.
  access.pushInto = [](std::shared_ptr<ChunkRing> ring) -> ChunkPush {
    return [ring = std::move(ring)](double hostSeconds, double sampleRate, std::span<const float> samples) {
      return ring->push(hostSeconds, sampleRate, samples);
    };
  };
  access.lossInto = [](std::shared_ptr<ChunkRing> ring) -> std::function<void(double)> {
    return [ring = std::move(ring)](double seconds) { ring->noteLost(seconds); };
  };
  access.chunkLimit = [](const ChunkRing& ring) {
    return static_cast<int>(std::min<std::size_t>(ring.framesPerSlot(), std::numeric_limits<int>::max()));
  };
  return access;
}

}  // namespace tallowmere::platform
