// Joining the movies of merged records: each source's pictures at its offset plus their own movie
// time, cut at its length, copied when the movies match and encoded again when they do not; a
// source that cannot be read fails the join and leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "core/Capture/ScreenWriter.hpp"
#include "core/Merge/FFmpegVideoJoiner.hpp"
#include "core/Merge/MergePlacement.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"
#include "core/Playback/FirstImage.hpp"

namespace tallowmere {
namespace {

using namespace mergetest;
using Stretch = VideoJoiner::Stretch;

// A flat grey picture of `level`, shifted a little with `step` so that every picture differs.
std::shared_ptr<const PixelBuffer> picture(int width, int height, int level, int step) {
  auto p = std::make_shared<PixelBuffer>();
  p->width = width;
  p->height = height;
  p->bytesPerRow = width * 4;
  p->bytes.resize(std::size_t(p->bytesPerRow) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* px = &p->bytes[std::size_t(y * p->bytesPerRow + x * 4)];
      px[0] = px[1] = px[2] = std::uint8_t(level + (x + y + step) % 8);
      px[3] = 255;
    }
  return p;
}

// What a test asks of a source movie: pictures at `first`, `first` + 0.1, ... (`count` of them),
// the movie ending 0.1 s after the last.
struct FixtureMovie {
  int width = 64;
  int height = 36;
  int level = 40;  // grey level of its pictures
  double first = 0;
  int count = 10;
  ScreenQuality quality = ScreenQuality::smallest;
  double time(int i) const { return first + 0.1 * i; }
};

// Writes the movie as the capture does, through its own writer.
void makeMovie(const fs::path& path, const FixtureMovie& shape) {
  auto writer = ScreenWriter::create(path, ScreenFormat{shape.width, shape.height, shape.width, shape.height},
                                     ScreenQualitySet::of(shape.quality), 10);
  ASSERT_TRUE(writer);
  for (int i = 0; i < shape.count; ++i) {
    auto pixels = picture(shape.width, shape.height, shape.level, i);
    bool taken = false;
    for (int tries = 0; tries < 200 && !taken; ++tries) taken = (*writer)->append(pixels, shape.time(i));
    ASSERT_TRUE(taken);
  }
  ASSERT_TRUE((*writer)->finish(shape.time(shape.count)));
}

// A movie as read back: its stored pictures and, decoded, when each is shown and how bright it is.
struct ReadMovie {
  int width = 0;
  int height = 0;
  std::vector<int> sizes;          // bytes of each stored picture
  std::vector<double> times;       // seconds
  std::vector<double> brightness;  // mean luma of each decoded picture
  double end = 0;                  // where the last picture ends, seconds
};

std::optional<ReadMovie> readMovie(const fs::path& path) {
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return std::nullopt;
  std::optional<ReadMovie> read;
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1 &&
      avcodec_parameters_to_context(codec, format->streams[0]->codecpar) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0) {
    const AVStream* stream = format->streams[0];
    ReadMovie m;
    m.width = stream->codecpar->width;
    m.height = stream->codecpar->height;
    // The demuxer adds up the stored sample durations, so this is the end the file records.
    m.end = double(stream->duration) * av_q2d(stream->time_base);
    auto drain = [&] {
      while (avcodec_receive_frame(codec, frame) == 0) {
        m.times.push_back(double(frame->best_effort_timestamp) * av_q2d(stream->time_base));
        double sum = 0;
        for (int y = 0; y < frame->height; ++y)
          for (int x = 0; x < frame->width; ++x) sum += frame->data[0][y * frame->linesize[0] + x];
        m.brightness.push_back(sum / (frame->width * frame->height));
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      m.sizes.push_back(packet->size);
      avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      drain();
    }
    avcodec_send_packet(codec, nullptr);
    drain();
    read = m;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return read;
}

class FFmpegVideoJoinerTest : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }

  // A source movie in the test's folder, made once per name.
  fs::path movie(const std::string& name, const FixtureMovie& shape) {
    auto path = folder.path() / (name + ".mp4");
    makeMovie(path, shape);
    return path;
  }

  TemporaryFolder folder;
  FFmpegVideoJoiner joiner;
};

bool isDark(double luma) { return luma < 100; }

TEST_F(FFmpegVideoJoinerTest, PlacesEachSourcesPicturesAtItsOffsetPlusTheirMovieTime) {
  // A: 2 s of record, pictures from 0.5 s running past its end. B: 1.5 s, pictures 0.25 to 1.15 s.
  const FixtureMovie a{.level = 40, .first = 0.5, .count = 20};
  const FixtureMovie b{.level = 200, .first = 0.25, .count = 10};
  struct Shown {
    double time;
    bool dark;
  };
  std::vector<Shown> aThenBAfterAGap;  // A's pictures before 2 s, B's from 3 s + 0.25 s on
  for (int i = 0; i < 15; ++i) aThenBAfterAGap.push_back({a.time(i), true});
  for (int i = 0; i < 10; ++i) aThenBAfterAGap.push_back({3 + b.time(i), false});
  std::vector<Shown> aAfterAGap;
  for (int i = 0; i < 15; ++i) aAfterAGap.push_back({1 + a.time(i), true});

  struct Case {
    const char* name;
    std::vector<std::pair<std::optional<FixtureMovie>, double>> sources;  // movie, seconds of record
    std::vector<Shown> shown;
    double end;   // the last picture shown until
    bool copied;  // the pictures are the sources' own, byte for byte
  };
  auto bLarger = b;
  bLarger.width = 96;
  bLarger.height = 54;
  auto bSharper = b;
  bSharper.quality = ScreenQuality::sharpest;  // another encoder level in its parameter sets
  const Case cases[] = {
      {"movies alike, a source without a movie between them",
       {{a, 2}, {std::nullopt, 1}, {b, 1.5}},
       aThenBAfterAGap,
       4.25,
       true},
      {"a second movie of another size, encoded again at the first's size",
       {{a, 2}, {std::nullopt, 1}, {bLarger, 1.5}},
       aThenBAfterAGap,
       4.25,
       false},
      {"a second movie of the same size from another encoder set-up, encoded again",
       {{a, 2}, {std::nullopt, 1}, {bSharper, 1.5}},
       aThenBAfterAGap,
       4.25,
       false},
      {"the first source without a movie, the movie cut at its source's end",
       {{std::nullopt, 1}, {a, 2}},
       aAfterAGap,
       3,
       true},
  };
  for (const auto& c : cases) {
    std::vector<Stretch> stretches;
    std::vector<int> sourceSizes;
    int n = 0;
    for (const auto& [shape, seconds] : c.sources) {
      std::optional<fs::path> path;
      if (shape) {
        path = movie(std::string(c.name).substr(0, 8) + std::to_string(n++), *shape);
        auto source = readMovie(*path);
        ASSERT_TRUE(source) << c.name;
        // The pictures within the source's length are the ones kept.
        for (std::size_t i = 0; i < source->times.size(); ++i)
          if (source->times[i] < seconds) sourceSizes.push_back(source->sizes[i]);
      }
      stretches.push_back({path, seconds});
    }
    auto destination = folder.path() / "joined.mp4";
    ASSERT_TRUE(joiner.join(stretches, destination)) << c.name;

    auto joined = readMovie(destination);
    ASSERT_TRUE(joined) << c.name;
    EXPECT_EQ(joined->width, 64) << c.name;
    EXPECT_EQ(joined->height, 36) << c.name;
    ASSERT_EQ(joined->times.size(), c.shown.size()) << c.name;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_NEAR(joined->times[i], c.shown[i].time, 1e-9) << c.name << ", picture " << i;
      EXPECT_EQ(isDark(joined->brightness[i]), c.shown[i].dark) << c.name << ", picture " << i;
    }
    EXPECT_NEAR(joined->end, c.end, 1e-9) << c.name;
    if (c.copied) {
      EXPECT_EQ(joined->sizes, sourceSizes) << c.name;
    } else {
      EXPECT_NE(joined->sizes, sourceSizes) << c.name;
    }
    for (const auto& name : tree(folder.path())) EXPECT_FALSE(name.starts_with(".join-")) << c.name;
    fs::remove(destination);
    for (const auto& s : stretches)
      if (s.video) fs::remove(*s.video);
  }
}

TEST_F(FFmpegVideoJoinerTest, ASourceThatCannotBeReadFailsTheJoinAndLeavesNothing) {
  auto good = movie("good", {});
  auto text = folder.path() / "text.mp4";
  std::ofstream(text) << "not a movie at all";
  auto into = folder.path() / "into";
  fs::create_directories(into);
  struct Case {
    const char* name;
    std::vector<Stretch> stretches;
    fs::path destination;
  };
  const Case cases[] = {
      {"a missing movie", {{good, 1}, {folder.path() / "missing.mp4", 1}}, into / "joined.mp4"},
      {"a file that is no movie", {{good, 1}, {text, 1}}, into / "joined.mp4"},
      {"no source with a movie", {{std::nullopt, 1}, {std::nullopt, 1}}, into / "joined.mp4"},
      {"a length that is no number", {{good, 1}, {std::nullopt, std::nan("")}}, into / "joined.mp4"},
      {"a negative length", {{good, -1}}, into / "joined.mp4"},
      {"a destination folder that does not exist", {{good, 1}}, into / "gone" / "joined.mp4"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(joiner.join(c.stretches, c.destination)) << c.name;
    EXPECT_TRUE(tree(into).empty()) << c.name;
  }
  EXPECT_TRUE(fs::exists(good));
}

// A merge of two records with screen videos, through the same path as the library's merges: the
// merged record's movie shows the second record's pictures from its offset on.
TEST_F(FFmpegVideoJoinerTest, AMergeOfRecordsWithScreenVideosJoinsThem) {
  using Audio = RecordingDetails::Source;
  auto recordings = folder.path() / "Recordings";
  RecordingDetails::Screen screen;
  screen.width = screen.displayWidth = 64;
  screen.height = screen.displayHeight = 36;
  screen.imagesPerSecond = 15;
  screen.codec = "h264";
  auto a = details(0, 1.5, {track(Audio::microphone, 8'000, 1.5)});
  a.screen = screen;
  a.screen->startedAt = Seconds(0.2);
  auto b = details(600, 1, {track(Audio::microphone, 8'000, 1)});
  b.screen = screen;
  b.screen->startedAt = Seconds(0.3);
  auto first = makeRecord(recordings / "2026-03-04 090000", a, ramp(1, 12'000));
  auto second = makeRecord(recordings / "2026-03-04 091000", b, ramp(1, 8'000));
  makeMovie(first / "screen.mp4", {.level = 40, .first = 0.2, .count = 10});
  makeMovie(second / "screen.mp4", {.level = 200, .first = 0.3, .count = 5});

  FolderTrash trash{folder.path() / "Trash"};
  MergeRequest request{
      {{a.id, first}, {b.id, second}}, recordings, base::UUID::random(), base::UUID::random(), userID(), at(3600)};
  auto placed = buildAndPlace(request, {trash, joiner, std::nullopt});
  ASSERT_TRUE(placed) << causeWord(placed.error()).text();

  auto merged = DetailsStore::read(placed->mergedFolder);
  ASSERT_TRUE(merged && merged->screen);
  auto movie = placed->mergedFolder / "screen.mp4";
  EXPECT_NEAR(FirstImage::firstFrameTime(movie).value_or(-1), 0.2, 1e-9);
  auto secondFirst = FirstImage::find(movie, 1.5 + 0.3);
  ASSERT_TRUE(secondFirst);
  EXPECT_NEAR(secondFirst->time, 1.8, 1e-9);
  EXPECT_GT(secondFirst->image.rgba[0], 150) << "the second record's picture";
  auto lastOfFirst = FirstImage::find(movie, 1.79);
  ASSERT_TRUE(lastOfFirst);
  EXPECT_NEAR(lastOfFirst->time, 1.1, 1e-9) << "the first record's last picture is held until the second's";
  EXPECT_LT(lastOfFirst->image.rgba[0], 100);
}

}  // namespace
}  // namespace tallowmere
