#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "core/Capture/SourceEvent.hpp"
#include "core/Capture/SourceFormat.hpp"

namespace tallowmere {

class ChunkRing;

// A microphone or the computer's own audio. While started, the source pushes mono float
// chunks with host-clock times (`SessionClock::hostSeconds`) into the lane's ring from its
// capture thread; it pushes nothing while stopped. Sources have identity: they are shared by
// pointer and stopped by their owner.
class AudioSource {
 public:
  using EventHandler = std::function<void(const SourceEvent&)>;  // callable from any thread

  virtual ~AudioSource() = default;

  // Begins capture into `ring` and tells what the chunks will be.
  [[nodiscard]] virtual std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> ring,
                                                                         EventHandler onEvent) = 0;
  // Ends capture and lets go of the ring and the handler; stopping a stopped source does nothing.
  virtual void stop() = 0;
};

}  // namespace tallowmere
