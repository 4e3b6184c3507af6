/*
 * Checks how pushMono turns interleaved samples into timed mono pieces. Each test goes through
 * run(), which records the pieces in order, and then compares samples, times or memory addresses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Capture/MonoChunks.hpp"

namespace tallowmere::platform {
namespace {

// Equality leaves out `data`, so expected values can be written with a null pointer; the one test
// that cares about the address compares it directly.
struct Pushed {
  double hostSeconds;
  double sampleRate;
  std::vector<float> samples;
  const float* data;
  bool operator==(const Pushed& o) const {
    return hostSeconds == o.hostSeconds && sampleRate == o.sampleRate && samples == o.samples;
  }
};

// The size of the scratch buffer is what limits a piece to `limit` frames. The block starts at 10
// s and runs at 4 Hz, so one frame lasts 0.25 s.
std::vector<Pushed> run(const std::vector<float>& interleaved, int channels, std::size_t limit) {
  std::vector<Pushed> pushed;
  std::vector<float> scratch(limit);
  pushMono(interleaved, channels, 10.0, 4.0, scratch, [&](double at, double rate, std::span<const float> s) {
    // The samples are copied because the span may point into scratch, which the next piece can
    // overwrite and which is gone after the return. The pointer is kept only to be compared.
    pushed.push_back({at, rate, {s.begin(), s.end()}, s.data()});
    return true;
  });
  return pushed;
}

TEST(MonoChunksTest, MixesTheFirstTwoChannelsOnly) {
  struct Case {
    const char* name;
    std::vector<float> interleaved;
    int channels;
    std::vector<float> mono;
  };
  // Two channels are averaged, not added: (0.2 + 0.4) / 2 gives 0.3, and 0.5 with -0.5 gives 0.
  const Case cases[] = {
      {"left and right cancel", {0.5f, -0.5f, 0.2f, 0.4f}, 2, {0.0f, 0.3f}},
      {"third and fourth channels are left out", {0.2f, 0.4f, 1.0f, 1.0f}, 4, {0.3f}},
      {"a trailing partial frame is ignored", {0.2f, 0.4f, 0.9f}, 2, {0.3f}},
      {"mono passes unchanged", {0.1f, -0.7f}, 1, {0.1f, -0.7f}},
  };
  for (const auto& c : cases) {
    // A limit of 16 is more than the frames of any case, so each gives exactly one piece.
    const auto pushed = run(c.interleaved, c.channels, 16);
    ASSERT_EQ(pushed.size(), 1u) << c.name;
    ASSERT_EQ(pushed[0].samples.size(), c.mono.size()) << c.name;
    for (std::size_t i = 0; i < c.mono.size(); ++i) EXPECT_FLOAT_EQ(pushed[0].samples[i], c.mono[i]) << c.name;
  }
}

TEST(MonoChunksTest, LongBlocksArePushedInPiecesWithTheirOwnTimes) {
  // 5 stereo frames at 4 Hz, at most 2 frames per chunk: frames start 0.5 s apart.
  const std::vector<float> interleaved{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  EXPECT_EQ(
      run(interleaved, 2, 2),
      (std::vector<Pushed>{{10.0, 4.0, {1, 2}, nullptr}, {10.5, 4.0, {3, 4}, nullptr}, {11.0, 4.0, {5}, nullptr}}));
}

TEST(MonoChunksTest, MonoIsPushedFromTheCallersMemoryAndNothingWhenThereIsNoFrame) {
  const std::vector<float> mono{1, 2, 3};
  const auto pushed = run(mono, 1, 2);
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(pushed[0].data, mono.data());
  // The second piece starts two samples further on in the same vector, so splitting mono makes no
  // copy either.
  EXPECT_EQ(pushed[1].data, mono.data() + 2);
  // One sample is only half a stereo frame, so there is nothing to push.
  EXPECT_TRUE(run({0.5f}, 2, 4).empty());
  EXPECT_TRUE(run({}, 1, 4).empty());
}

}  // namespace
}  // namespace tallowmere::platform
