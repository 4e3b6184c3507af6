// A track reader over tracks of any PCM format another computer may write: the length and every
// seek come from the track's own format, not from the program's own mono 16-bit one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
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
  int framesPerPacket = 1;
};

void putBig(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xff));
}

void putLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// What a test-made CAF's data size says: the truth, -1 ("runs to the end of the file") as a track
// left open, or fewer frames than follow, as a crash leaves the program's own track.
enum class DataSize { written, open, short_ };

// A CAF of `frames` frames at `rate` whose every channel holds a ramp from -0.5 to 0.5.
void writeCaf(const std::filesystem::path& path, const CafShape& shape, double rate, std::int64_t frames,
              DataSize size) {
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
  putBig(file, std::uint64_t(frameBytes * shape.framesPerPacket), 4);
  putBig(file, std::uint64_t(shape.framesPerPacket), 4);
  putBig(file, std::uint64_t(shape.channels), 4);
  putBig(file, std::uint64_t(shape.bits), 4);
  file += "data";
  const std::int64_t claimed = size == DataSize::short_ ? frames / 2 : frames;
  putBig(file, size == DataSize::open ? ~std::uint64_t{0} : std::uint64_t(4 + claimed * frameBytes), 8);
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
      writeCaf(path, shape, rate, frames, open ? DataSize::open : DataSize::written);
      auto reader = TrackReader::open(path);
      ASSERT_TRUE(reader.has_value());
      EXPECT_EQ((*reader)->sampleRate(), 16'000);
      EXPECT_EQ((*reader)->frames(), frames);
      // A seek three quarters in reads the ramp from there to the end, no more and no less.
      (*reader)->seek(18'000);
      std::vector<float> samples;
      while ((*reader)->read(samples, 4'096) > 0) {
      }
      ASSERT_EQ(std::int64_t(samples.size()), frames - 18'000);
      EXPECT_NEAR(samples.front(), 0.25, 0.01);
      EXPECT_NEAR(samples.back(), 0.5, 0.01);
    }
  }
}

// Every frame from where the reader stands to the end.
std::vector<float> readRest(TrackReader& reader) {
  std::vector<float> samples;
  while (reader.read(samples, 1'000) > 0) {
  }
  return samples;
}

TEST(TrackReaderSeeks, HandOverExactlyTheFramesFromTheOneAskedFor) {
  playbacktest::TrackFolder folder;
  constexpr std::int64_t frames = 2'570;
  const CafShape layouts[] = {
      {"16-bit mono, a frame a packet", false, 16, 1, 1},
      {"8-bit stereo, a frame a packet", false, 8, 2, 1},
      {"float stereo, a frame a packet", true, 32, 2, 1},
      {"16-bit mono, two frames a packet", false, 16, 1, 2},
      {"16-bit stereo, ten frames a packet", false, 16, 2, 10},
      {"float mono, 257 frames a packet", true, 32, 1, 257},
      {"16-bit mono, 64 frames a packet, the last one short", false, 16, 1, 64},
  };
  struct Seek {
    const char* what;
    std::int64_t frame;
    std::int64_t expected;  // frames handed over after it
  };
  const Seek seeks[] = {
      {"the start", 0, frames},          {"the middle", 1'285, 1'285}, {"an odd frame", 1'001, 1'569},
      {"the last frame", frames - 1, 1}, {"the end", frames, 0},       {"past the end", frames + 500, 0},
  };
  struct Size {
    const char* what;
    DataSize size;
  };
  const Size sizes[] = {{"finished", DataSize::written}, {"left open", DataSize::open}};
  // A crash leaves the program's own track a size short of its samples; it holds every one.
  const Size crashed[] = {{"size short after a crash", DataSize::short_}};
  for (const auto& layout : layouts) {
    std::vector<Size> shapes(std::begin(sizes), std::end(sizes));
    if (&layout == &layouts[0]) shapes.push_back(crashed[0]);
    for (const auto& [sizeWhat, size] : shapes) {
      const auto path = folder.path() / "track.caf";
      writeCaf(path, layout, 16'000, frames, size);
      for (const auto& seek : seeks) {
        SCOPED_TRACE(std::string(layout.what) + ", " + sizeWhat + ", " + seek.what);
        auto reader = TrackReader::open(path);
        ASSERT_TRUE(reader.has_value());
        ASSERT_EQ((*reader)->frames(), frames);
        const auto whole = readRest(**reader);
        ASSERT_EQ(std::int64_t(whole.size()), frames);
        EXPECT_NEAR(whole.front(), -0.5, 0.01);
        // Seeking after a read to the end, then again from a fresh position, gives the same frames.
        for (int round = 0; round < 2; ++round) {
          (*reader)->seek(seek.frame);
          const auto rest = readRest(**reader);
          ASSERT_EQ(std::int64_t(rest.size()), seek.expected);
          EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.end() - std::ptrdiff_t(seek.expected)));
        }
      }
    }
  }
}

// Only a CAF of linear PCM samples is a track, whatever its name or first bytes say.
TEST(TrackReaderFileType, RefusesWhatIsNoTrack) {
  playbacktest::TrackFolder folder;
  const auto good = folder.path() / "good.caf";
  writeCaf(good, CafShape{"16-bit mono"}, 16'000, 1'000, DataSize::written);
  std::string track;
  {
    std::ifstream in(good, std::ios::binary);
    track.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* what;
    std::function<std::string(std::string)> change;
  };
  const auto replaced = [](std::size_t at, std::string by) {
    return [at, by](std::string bytes) { return bytes.replace(at, by.size(), by); };
  };
  const Case cases[] = {
      {"another file's type in front", replaced(0, "afcf")},
      {"a later version", replaced(4, std::string("\0\2", 2))},
      {"no description first", replaced(8, "free")},
      {"compressed samples", replaced(28, "aac ")},
      {"a text", [](std::string) { return std::string("caff is a word, not a track\n"); }},
      {"nothing", [](std::string) { return std::string(); }},
  };
  ASSERT_TRUE(TrackReader::open(good).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = folder.path() / "track.caf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.change(track);
    const auto reader = TrackReader::open(path);
    EXPECT_FALSE(reader.has_value());
    if (!reader) EXPECT_EQ(reader.error(), TrackReader::Failure::notATrack);
  }
  // Only a plain file is read: not a folder, nor a link to a good track.
  std::filesystem::create_symlink(good, folder.path() / "link.caf");
  for (const auto& path : {folder.path(), folder.path() / "link.caf", folder.path() / "missing.caf"}) {
    SCOPED_TRACE(path.string());
    const auto reader = TrackReader::open(path);
    EXPECT_FALSE(reader.has_value());
    if (!reader) EXPECT_EQ(reader.error(), TrackReader::Failure::cannotOpen);
  }
}

}  // namespace
}  // namespace tallowmere
