/*
 * Checks when a pool hands a pixel buffer out again: after its last owner let go, and for no more
 * buffers than the pool was built to keep. Buffers are recognised by their address or by the bytes
 * left in them.
 */
#include "platform/Capture/PixelBufferPool.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using tallowmere::PixelBuffer;
using tallowmere::platform::PixelBufferPool;

TEST(PixelBufferPoolTest, APictureIsFilledAgainOnlyOnceNobodyHoldsIt) {
  PixelBufferPool pool(2);
  auto first = pool.take();
  first->bytes.assign(16, 7);
  const PixelBuffer* firstAddress = first.get();
  std::shared_ptr<const PixelBuffer> held = first;  // a recording holds it
  // The buffer still has an owner in held, so the pool has to give out another one.
  first.reset();
  auto second = pool.take();
  EXPECT_NE(second.get(), firstAddress) << "a held picture is never handed out again";
  second.reset();

  held.reset();
  auto again = pool.take();
  EXPECT_EQ(again.get(), firstAddress) << "let go: it is filled again";
  EXPECT_EQ(again->bytes.size(), 16u) << "with its memory";
}

TEST(PixelBufferPoolTest, PicturesBeyondWhatItKeepsAreMadeForOnce) {
  PixelBufferPool pool(2);
  std::vector<std::shared_ptr<PixelBuffer>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(pool.take());
    // Marks the buffer as used: a later take that finds 8 bytes got an old buffer, one that finds
    // 0 got a new one.
    held.back()->bytes.assign(8, 1);
  }
  held.clear();
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 3; ++i) {
    held.push_back(pool.take());
    sizes.push_back(held.back()->bytes.size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 8, 0})) << "two kept and filled again, the third made anew";
}

// The pictures are let go on other threads than the pool's, as a recording's queue does.
TEST(PixelBufferPoolTest, PicturesLetGoOnAnotherThreadAreTakenAgain) {
  PixelBufferPool pool(3);
  std::shared_ptr<const PixelBuffer> handed = pool.take();
  const PixelBuffer* address = handed.get();
  std::thread holder([picture = std::move(handed)]() mutable { picture.reset(); });
  // The join guarantees that the last reference is gone before the pool is asked again.
  holder.join();
  EXPECT_EQ(pool.take().get(), address);
}

}  // namespace
