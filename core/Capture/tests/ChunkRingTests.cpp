#include <gtest/gtest.h>

#include <cmath>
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

// How a thread waits for the other one to push or pop: a short spin, in case the other runs on the
// other core and moves within microseconds, then the core is given up. Spinning on, a thread whose
// partner waits for a core (two busy cores, other tests beside) burns its whole time slice for
// nothing; the loop would take seconds of processor time where it needs a fraction of one.
class Backoff {
 public:
  void operator()() {
    if (++spins_ < spinsBeforeYielding) {
      __builtin_ia32_pause();
      return;
    }
    spins_ = 0;
    std::this_thread::yield();
  }
  void moved() { spins_ = 0; }

 private:
  static constexpr int spinsBeforeYielding = 1000;
  int spins_ = 0;
};

TEST(ChunkRingCapacity, HoldsOneChunkFewerThanItsSlotsAndCountsEachRefusal) {
  ChunkRing ring(128, 4);
  const std::vector<float> samples{0.1f};
  for (std::size_t i = 0; i < 127; ++i) ASSERT_TRUE(ring.push(double(i), 48'000, samples)) << i;
  EXPECT_FALSE(ring.push(127, 48'000, samples));
  EXPECT_EQ(ring.takeDropped(), 1u);
  EXPECT_EQ(ring.takeDropped(), 0u);
  ASSERT_TRUE(ring.pop().has_value());
  EXPECT_TRUE(ring.push(128, 48'000, samples)) << "a popped slot is free again";
}

TEST(ChunkRingCapacity, TheSessionsRingHoldsFiveSecondsOfAudioWhateverTheChunkSize) {
  struct Case {
    double rate;
    double chunkSeconds;
  };
  // Sound servers hand over blocks from about a millisecond (low-latency settings) to a fifth of a
  // second; the ring must bridge a stalled consumer for seconds whichever they are.
  const std::vector<Case> cases{{48'000, 0.001}, {48'000, 0.008},   {48'000, 0.01},  {44'100, 0.02},   {48'000, 0.17},
                                {96'000, 0.01},  {192'000, 0.0025}, {192'000, 0.04}, {16'000, 0.0005}, {8'000, 0.1}};
  for (const auto& c : cases) {
    ChunkRing ring(ChunkRing::sessionSlots, ChunkRing::sessionFramesPerSlot, ChunkRing::sessionFrames);
    const auto frames = std::size_t(std::lround(c.rate * c.chunkSeconds));
    const std::vector<float> samples(frames, 0.25f);
    double held = 0;
    while (ring.push(held, c.rate, samples)) held += double(frames) / c.rate;
    EXPECT_GE(held, 5.0) << c.rate << " Hz in chunks of " << c.chunkSeconds << " s";
  }
}

TEST(ChunkRingCapacity, ChunksArePackedAndOneThatWouldRunPastTheEndStartsAtTheBeginning) {
  ChunkRing ring(8, 4, 10);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ring.push(double(i), 1'000, ramp(3, float(10 * i)))) << i;
  EXPECT_FALSE(ring.push(3, 1'000, ramp(3, 30))) << "slots are free, but not three samples in a row";
  EXPECT_EQ(ring.takeDropped(), 1u);
  EXPECT_TRUE(ring.push(3, 1'000, ramp(1, 30))) << "one sample still fits at the end";
  EXPECT_EQ(ring.pop(), (AudioChunk{0, 1'000, ramp(3, 0)}));
  ASSERT_TRUE(ring.push(4, 1'000, ramp(3, 40))) << "the room given back at the beginning takes it";
  for (const auto& expected : {AudioChunk{1, 1'000, ramp(3, 10)}, AudioChunk{2, 1'000, ramp(3, 20)},
                               AudioChunk{3, 1'000, ramp(1, 30)}, AudioChunk{4, 1'000, ramp(3, 40)}})
    EXPECT_EQ(ring.pop(), expected);
  EXPECT_FALSE(ring.pop().has_value());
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

// A loss is said once, before the chunk it precedes: a consumer that pops the chunks on both
// sides of it in one go still knows where it lies, and a chunk the ring refused passes it on.
TEST(ChunkRingOrder, ALossTravelsWithTheChunkThatGetsInAfterIt) {
  ChunkRing ring(3, 4);
  ring.noteLost(0.25);
  ASSERT_TRUE(ring.push(0, 1'000, ramp(1, 0)));
  ASSERT_TRUE(ring.push(1, 1'000, ramp(1, 1)));
  ring.noteLost(0.5);
  ring.noteLost(0.125);
  EXPECT_FALSE(ring.push(2, 1'000, ramp(1, 2))) << "the ring is full";
  EXPECT_DOUBLE_EQ(ring.pop()->lostSecondsBefore, 0.25);
  ASSERT_TRUE(ring.push(3, 1'000, ramp(1, 3)));
  EXPECT_EQ(ring.pop(), (AudioChunk{1, 1'000, ramp(1, 1)}));
  ASSERT_TRUE(ring.push(AudioChunk{4, 1'000, ramp(1, 4), 0.0625}));
  EXPECT_EQ(ring.pop(), (AudioChunk{3, 1'000, ramp(1, 3), 0.625})) << "both losses, and not on the refused chunk";
  EXPECT_EQ(ring.pop(), (AudioChunk{4, 1'000, ramp(1, 4), 0.0625}));
  EXPECT_DOUBLE_EQ(ring.takeLostSeconds(), 0.9375) << "the log hears of every loss once";
  EXPECT_DOUBLE_EQ(ring.takeLostSeconds(), 0);
}

TEST(ChunkRingOrder, AChunkPoppedIntoAnEarlierOneIsExactlyTheNewOneAndAnEmptyRingLeavesItAlone) {
  ChunkRing ring(8, 6);
  const std::vector<AudioChunk> pushed{
      {0, 1'000, ramp(6, 0), 0.25}, {1, 1'000, ramp(2, 10)}, {2, 2'000, {}}, {3, 1'000, ramp(4, 20)}};
  for (std::size_t i = 0; i < pushed.size(); ++i) ASSERT_TRUE(ring.push(pushed[i])) << i;
  // Longer, shorter, empty and longer again: none keeps samples or a loss of the chunk before it.
  AudioChunk into{99, 99, ramp(9, 90), 9};
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    ASSERT_TRUE(ring.pop(into)) << i;
    EXPECT_EQ(into, pushed[i]) << i;
  }
  EXPECT_FALSE(ring.pop(into));
  EXPECT_EQ(into, pushed.back()) << "nothing popped, nothing changed";
}

TEST(ChunkRingThreads, AProducerThreadDeliversEveryChunkIntactAndInOrder) {
  ChunkRing ring(8, 64);
  constexpr int total = 20'000;
  std::thread producer([&] {
    std::vector<float> samples(64);
    Backoff full;
    for (int i = 0; i < total; ++i) {
      const std::size_t count = 1 + i % 64;
      for (std::size_t k = 0; k < count; ++k) samples[k] = float(i);
      while (!ring.push(double(i), 48'000, std::span<const float>(samples.data(), count))) full();
      full.moved();
    }
  });
  int expected = 0;
  Backoff empty;
  while (expected < total) {
    auto chunk = ring.pop();
    if (!chunk) {
      empty();
      continue;
    }
    empty.moved();
    ASSERT_EQ(chunk->hostSeconds, double(expected));
    ASSERT_EQ(chunk->samples.size(), std::size_t(1 + expected % 64));
    for (float s : chunk->samples) ASSERT_EQ(s, float(expected)) << "a slot was overwritten while being read";
    ++expected;
  }
  producer.join();
  EXPECT_FALSE(ring.pop().has_value());
}

TEST(ChunkRingThreads, ChunksPackedIntoTightStorageAreNeverOverwrittenWhileRead) {
  ChunkRing ring(64, 64, 100);  // slots to spare: the samples run out first, and wrap unevenly
  constexpr int total = 20'000;
  std::thread producer([&] {
    std::vector<float> samples(64);
    Backoff full;
    for (int i = 0; i < total; ++i) {
      const std::size_t count = 1 + (i * 7) % 64;
      for (std::size_t k = 0; k < count; ++k) samples[k] = float(i);
      while (!ring.push(double(i), 48'000, std::span<const float>(samples.data(), count))) full();
      full.moved();
    }
  });
  int expected = 0;
  Backoff empty;
  while (expected < total) {
    auto chunk = ring.pop();
    if (!chunk) {
      empty();
      continue;
    }
    empty.moved();
    ASSERT_EQ(chunk->hostSeconds, double(expected));
    ASSERT_EQ(chunk->samples.size(), std::size_t(1 + (expected * 7) % 64));
    for (float s : chunk->samples) ASSERT_EQ(s, float(expected)) << "samples were overwritten while being read";
    ++expected;
  }
  producer.join();
}

// The consumer hears of arrivals so that it can write audio as it comes: once after a push, and
// again only once it has gone back to waiting, so a burst of pushes costs it one wake-up. A
// refused chunk is no arrival.
TEST(ChunkRingArrivals, TellsOfAnArrivalOnceUntilTheConsumerAwaitsTheNext) {
  ChunkRing ring(3, 8);
  int told = 0;
  ring.onArrival([&] { ++told; });
  const std::vector<float> samples(4, 0.5f);
  ASSERT_TRUE(ring.push(1, 48'000, samples));
  ASSERT_TRUE(ring.push(2, 48'000, samples));
  EXPECT_EQ(told, 1) << "a second push before the consumer drained";
  EXPECT_FALSE(ring.push(3, 48'000, samples)) << "the ring is full";
  ring.awaitArrival();
  EXPECT_FALSE(ring.push(4, 48'000, samples));
  EXPECT_EQ(told, 1) << "a refused chunk";
  while (ring.pop()) {
  }
  ASSERT_TRUE(ring.push(5, 48'000, samples));
  EXPECT_EQ(told, 2);
}

}  // namespace
