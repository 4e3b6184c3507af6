#include "platform/Capture/PixelBufferPool.hpp"

#include <atomic>

namespace tallowmere::platform {

std::shared_ptr<PixelBuffer> PixelBufferPool::take() {
  for (const auto& picture : pictures_) {
    if (picture.use_count() != 1) continue;
    // The count is read without ordering; the last holder's reads of the bytes come before its
    // release of the count, and this fence puts them before the refill.
    std::atomic_thread_fence(std::memory_order_acquire);
    return picture;
  }
  auto picture = std::make_shared<PixelBuffer>();
  if (pictures_.size() < kept_) pictures_.push_back(picture);
  return picture;
}

}  // namespace tallowmere::platform
