#pragma once

#include <functional>
#include <memory>

#include "platform/Capture/MonoChunks.hpp"

namespace tallowmere {
class ChunkRing;
}

namespace tallowmere::platform {

// How an audio source reaches the lane's ring: a push for its capture thread and the most
// frames one chunk may hold, so that the ring never refuses a chunk for its length. Without it
// a source cannot start from a ring (status -1), but it can still record through
// `startPushing`.
struct RingAccess {
  std::function<ChunkPush(std::shared_ptr<ChunkRing>)> pushInto;
  std::function<int(const ChunkRing&)> chunkLimit;
  // How the capture thread tells the ring how many seconds of audio were lost before its next
  // chunk; optional.
  std::function<std::function<void(double seconds)>(std::shared_ptr<ChunkRing>)> lossInto;

  // Pushes straight into the ring, in chunks of at most one slot.
  static RingAccess chunkRing();

  explicit operator bool() const { return pushInto && chunkLimit; }
};

}  // namespace tallowmere::platform
