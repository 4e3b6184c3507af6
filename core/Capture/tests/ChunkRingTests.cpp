#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Capture/ChunkRing.hpp"

namespace {

using tallowmere::AudioChunk;
using tallowmere::ChunkRing;

std::vector<float> ramp(std::size_t count, float from) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = from + static_cast<float>(i);
  return samples;
}

TEST(ChunkRingCapacity, HoldsOneChunkFewerThanItsSlotsAndCountsEachRefusal) {
  ChunkRing ring(ChunkRing::sessionSlots, 4);
  const std::vector<float> samples{0.1f};
  for (std::size_t i = 0; i < 127; ++i) ASSERT_TRUE(ring.push(double(i), 48'000, samples)) << i;
  EXPECT_FALSE(ring.push(127, 48'000, samples));
  EXPECT_EQ(ring.takeDropped(), 1u);
  EXPECT_EQ(ring.takeDropped(), 0u);
  ASSERT_TRUE(ring.pop().has_value());
  EXPECT_TRUE(ring.push(128, 48'000, samples)) << "a popped slot is free again";
}

TEST(ChunkRingSizes, AcceptsUpToOneSlotAndRefusesLongerOrStoragelessViewsWhole) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    bool withoutStorage;
    bool stored;
  };
  const std::vector<Case> cases{
      {"exactly a slot", ramp(8, 1), false, true},
      {"one sample more than a slot", ramp(9, 1), false, false},
      {"empty view with storage", {}, false, true},
      {"view without storage", {}, true, false},
  };
  for (const auto& c : cases) {
    ChunkRing ring(4, 8);
    const float anchor = 0;
    std::span<const float> view = c.withoutStorage    ? std::span<const float>()
                                  : c.samples.empty() ? std::span<const float>(&anchor, 0)
                                                      : std::span<const float>(c.samples);
    EXPECT_EQ(ring.push(2.5, 16'000, view), c.stored) << c.name;
    EXPECT_EQ(ring.takeDropped(), c.stored ? 0u : 1u) << c.name;
    auto popped = ring.pop();
    if (c.stored) {
      ASSERT_TRUE(popped.has_value()) << c.name;
      EXPECT_EQ(*popped, (AudioChunk{2.5, 16'000, c.samples})) << c.name;
    } else {
      EXPECT_FALSE(popped.has_value()) << c.name << ": a refused chunk leaves the ring unchanged";
    }
  }
}

TEST(ChunkRingOrder, EmptyPopChangesNothingAndChunksKeepOrderPastTheWrap) {
  ChunkRing ring(3, 4);
  EXPECT_FALSE(ring.pop().has_value());
  EXPECT_EQ(ring.takeDropped(), 0u);
  // Seven rounds through three slots: the indices wrap several times.
  for (int round = 0; round < 7; ++round) {
    AudioChunk a{round * 1.0, 44'100, ramp(3, float(round))};
    AudioChunk b{round + 0.5, 48'000, ramp(1, float(-round))};
    ASSERT_TRUE(ring.push(a));
    ASSERT_TRUE(ring.push(b));
    EXPECT_EQ(ring.pop(), a) << round;
    EXPECT_EQ(ring.pop(), b) << round;
    EXPECT_FALSE(ring.pop().has_value());
  }
}

TEST(ChunkRingThreads, AProducerThreadDeliversEveryChunkIntactAndInOrder) {
  ChunkRing ring(8, 64);
  constexpr int total = 20'000;
  std::thread producer([&] {
    std::vector<float> samples(64);
    for (int i = 0; i < total; ++i) {
      const std::size_t count = 1 + i % 64;
      for (std::size_t k = 0; k < count; ++k) samples[k] = float(i);
      while (!ring.push(double(i), 48'000, std::span<const float>(samples.data(), count))) std::this_thread::yield();
    }
  });
  int expected = 0;
  while (expected < total) {
    auto chunk = ring.pop();
    if (!chunk) continue;
    ASSERT_EQ(chunk->hostSeconds, double(expected));
    ASSERT_EQ(chunk->samples.size(), std::size_t(1 + expected % 64));
    for (float s : chunk->samples) ASSERT_EQ(s, float(expected)) << "a slot was overwritten while being read";
    ++expected;
  }
  producer.join();
  EXPECT_FALSE(ring.pop().has_value());
}

}  // namespace
