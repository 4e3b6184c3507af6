#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/ServiceRules/RecycledBuffers.hpp"
#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere::testing {
namespace {

base::Bytes recycledFilled(std::size_t size, std::uint8_t value) { return base::Bytes(size, value); }

// A copy of `bytes` as a new version's part is made: in a kept buffer of exactly its size when
// there is one.
base::Bytes recycledCopyOf(RecycledBuffers& recycled, base::ByteView bytes) {
  auto buffer = recycled.take(bytes.size());
  if (!buffer) return base::Bytes(bytes.begin(), bytes.end());
  std::copy(bytes.begin(), bytes.end(), buffer->begin());
  return std::move(*buffer);
}

TEST(RecycledBuffersTest, ACopyTakesAKeptBufferOfExactlyItsSizeOrANewOne) {
  RecycledBuffers recycled;
  std::vector<base::Bytes> kept;
  kept.push_back(recycledFilled(8, 0));
  kept.push_back(recycledFilled(4, 0));
  const auto* eight = kept[0].data();
  const auto* four = kept[1].data();
  recycled.keep(std::move(kept));
  ASSERT_EQ(recycled.keptBytes(), 12u);

  struct Case {
    const char* name;
    std::size_t size;
    const std::uint8_t* buffer;  // the kept buffer it must land in; none: a new one
    std::size_t keptAfter;
  };
  const Case cases[] = {
      {"the kept buffer of its size", 4, four, 8},   {"no kept buffer of its size is left", 4, nullptr, 8},
      {"a size nothing was kept of", 5, nullptr, 8}, {"the other kept buffer", 8, eight, 0},
      {"nothing kept any more", 8, nullptr, 0},
  };
  std::vector<base::Bytes> copies;  // alive, so a new buffer can never sit at a kept one's address
  std::uint8_t value = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = recycledFilled(c.size, ++value);
    copies.push_back(recycledCopyOf(recycled, bytes));
    EXPECT_EQ(copies.back(), bytes);
    if (c.buffer)
      EXPECT_EQ(copies.back().data(), c.buffer);
    else
      EXPECT_TRUE(copies.back().data() != eight && copies.back().data() != four);
    EXPECT_EQ(recycled.keptBytes(), c.keptAfter);
  }
}

TEST(RecycledBuffersTest, WhatIsKeptTakesThePlaceOfWhatWasKeptBefore) {
  RecycledBuffers recycled;
  std::vector<base::Bytes> first;
  first.push_back(recycledFilled(4, 0));
  recycled.keep(std::move(first));
  std::vector<base::Bytes> second;
  second.push_back(recycledFilled(6, 0));
  const auto* six = second[0].data();
  recycled.keep(std::move(second));
  EXPECT_EQ(recycled.keptBytes(), 6u);
  EXPECT_EQ(recycledCopyOf(recycled, recycledFilled(6, 1)).data(), six);
  EXPECT_EQ(recycled.keptBytes(), 0u);
}

// Only buffers nothing else holds are handed over; what another holder shares stays as it was.
TEST(RecycledBuffersTest, ReleasedBytesGiveUpOnlyTheBuffersNoOneElseHolds) {
  const SharedBytes stillHeld(recycledFilled(5, 2));
  auto whole = SharedBytes::joined({SharedBytes(recycledFilled(3, 1)), stillHeld});
  ASSERT_EQ(whole.size(), 8u);
  const auto released = std::move(whole).release();
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released.front(), recycledFilled(3, 1));
  EXPECT_EQ(stillHeld, recycledFilled(5, 2));
}

}  // namespace
}  // namespace tallowmere::testing
