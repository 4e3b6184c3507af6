#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// The pictures a capture thread fills, kept for filling again once nobody holds them any more.
// A picture of 1280 x 720 is 3.7 MB: made anew for each one, its memory is mapped, zeroed and
// unmapped again fifteen times a second, which cost a recording more than scaling it did.
// Used by one thread; the pictures it hands out may be held and let go on any thread.
class PixelBufferPool {
 public:
  explicit PixelBufferPool(std::size_t kept) : kept_(kept) {}

  // A picture that nobody else holds: a kept one whose holders all let it go (its bytes as they
  // were), else a new one, kept while fewer than `kept` are.
  std::shared_ptr<PixelBuffer> take();

 private:
  std::size_t kept_;
  std::vector<std::shared_ptr<PixelBuffer>> pictures_;
};

}  // namespace tallowmere::platform
