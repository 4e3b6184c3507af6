// A track reader over tracks of any PCM format another computer may write: the length and every
// seek come from the track's own format, not from the program's own mono 16-bit one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Playback/TrackReader.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"

namespace tallowmere {
namespace {

// How a test-made CAF stores its samples.
struct CafShape {
  const char* what;
  bool floating = false;
  int bits = 16;
  int channels = 1;
};

void putBig(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xff));
}

void putLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A CAF of `frames` frames at `rate` whose every channel holds a ramp from -0.5 to 0.5; its data
// size written, or -1 ("runs to the end of the file") as a track left open.
void writeCaf(const std::filesystem::path& path, const CafShape& shape, double rate, std::int64_t frames, bool open) {
  std::string file("caff");
  putBig(file, 1, 2);
  putBig(file, 0, 2);
  file += "desc";
  putBig(file, 32, 8);
  std::uint64_t rateBits = 0;
  std::memcpy(&rateBits, &rate, 8);
  putBig(file, rateBits, 8);
  file += "lpcm";
  putBig(file, (shape.floating ? 1 : 0) | 2, 4);  // little-endian
  const int frameBytes = shape.channels * shape.bits / 8;
  putBig(file, std::uint64_t(frameBytes), 4);
  putBig(file, 1, 4);
  putBig(file, std::uint64_t(shape.channels), 4);
  putBig(file, std::uint64_t(shape.bits), 4);
  file += "data";
  putBig(file, open ? ~std::uint64_t{0} : std::uint64_t(4 + frames * frameBytes), 8);
  putBig(file, 0, 4);
  for (std::int64_t k = 0; k < frames; ++k) {
    const double value = -0.5 + double(k) / double(frames);
    for (int c = 0; c < shape.channels; ++c) {
      if (shape.floating) {
        const float f = float(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        putLittle(file, bits, 4);
      } else if (shape.bits == 8) {
        file.push_back(char(std::int8_t(std::lround(value * 127))));
      } else {
        putLittle(file, std::uint16_t(std::int16_t(std::lround(value * 32767))), 2);
      }
    }
  }
  std::ofstream(path, std::ios::binary) << file;
}

TEST(TrackReaderOtherFormats, LengthAndSeeksComeFromTheTracksOwnFormat) {
  playbacktest::TrackFolder folder;
  const CafShape shapes[] = {
      {"16-bit mono, the program's own", false, 16, 1},
      {"8-bit mono", false, 8, 1},
      {"8-bit stereo", false, 8, 2},
      {"16-bit stereo", false, 16, 2},
      {"float stereo", true, 32, 2},
  };
  constexpr double rate = 16'000;
  constexpr std::int64_t frames = 24'000;
  for (const auto& shape : shapes) {
    for (const bool open : {false, true}) {
      SCOPED_TRACE(std::string(shape.what) + (open ? ", left open" : ", finished"));
      const auto path = folder.path() / "track.caf";
      writeCaf(path, shape, rate, frames, open);
      auto reader = TrackReader::open(path);
      ASSERT_TRUE(reader.has_value());
      EXPECT_EQ((*reader)->sampleRate(), 16'000);
      EXPECT_EQ((*reader)->frames(), frames);
      // A seek three quarters in reads the ramp from there to the end, no more and no less.
      ASSERT_TRUE((*reader)->seek(18'000));
      std::vector<float> samples;
      while ((*reader)->read(samples, 4'096) > 0) {
      }
      ASSERT_EQ(std::int64_t(samples.size()), frames - 18'000);
      EXPECT_NEAR(samples.front(), 0.25, 0.01);
      EXPECT_NEAR(samples.back(), 0.5, 0.01);
    }
  }
}

}  // namespace
}  // namespace tallowmere
