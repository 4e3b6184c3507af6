/*
 * Feeds a track writer mono chunks at chosen track times and checks three things: what each write
 * reports, which silences the summary lists, and which samples end up in the file. The fixture
 * gives each test its own folder and a writer. Tests then steer the writer through write(), pad()
 * and its pendingCause and lostAudio fields. Results are read back from the raw bytes or through
 * FFmpeg, which knows nothing of the writer. Most tests run at 1000 Hz, so that one frame is one
 * millisecond and the times in the tables convert to frames by eye.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "core/Capture/TrackWriter.hpp"
#include "core/Capture/tests/TrackWriterProbe.hpp"

namespace {

using marlowgate::Seconds;
using tallowmere::AudioChunk;
using tallowmere::RecordingDetails;
using tallowmere::TrackWriter;
using Cause = TrackWriter::Cause;
using WrittenKind = TrackWriter::Written::Kind;
namespace files = base::files;

// The defaults describe no real track, so a field left unfilled fails the comparisons. The frame
// count is summed from the packets actually read, not taken from a length the header states.
struct ReadBack {
  AVCodecID codec = AV_CODEC_ID_NONE;
  int channels = 0;
  int sampleRate = 0;
  std::int64_t frames = 0;
};

// Reads a track the way any other program would: through FFmpeg's own demuxer.
std::optional<ReadBack> readWithFFmpeg(const files::Path& path) {
  // Must start as null: avformat_open_input then allocates the context itself, and frees it again
  // on failure, so the early return below has nothing to close.
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  // Limits FFmpeg to local files. The open call hands back a dictionary of the options it did not
  // use, which is why it is freed before the result is looked at, on both paths.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return std::nullopt;
  std::optional<ReadBack> result;
  // A file with no stream or with several leaves the result empty, just like one that cannot be
  // opened.
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    const AVCodecParameters* p = format->streams[0]->codecpar;
    ReadBack r{p->codec_id, p->ch_layout.nb_channels, p->sample_rate, 0};
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      // Two bytes make a frame only in 16-bit mono, so the count means something only together
      // with the codec and channel checks in the test.
      r.frames += packet->size / 2;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    result = r;
  }
  // Frees the codec parameters `p` pointed to as well; the result holds copies of the values and
  // outlives them.
  avformat_close_input(&format);
  return result;
}

// The parentheses matter: with braces the compiler would prefer the list constructor and treat
// both arguments as elements.
std::vector<float> constant(std::size_t count, float value) { return std::vector<float>(count, value); }

// `offset` is the number of frames already produced, so that successive chunks join into one
// unbroken tone: with 4800 at 48 kHz the chunk starts at the phase of 0.1 s. The phase comes from
// the frame index each time, so no rounding error builds up over long runs.
std::vector<float> sine(std::size_t count, double rate, double hertz, double amplitude, std::size_t offset = 0) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hertz * double(i + offset) / rate));
  return samples;
}

// A test's writers are locals of its body and are gone before TearDown removes the folder with the
// track files in it.
class TrackWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/tallowmere-track-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // `rate` is the rate of the track. Each chunk states its own, and the writer converts when the
  // two differ.
  std::unique_ptr<TrackWriter> make(double rate, const char* name = "microphone.caf") {
    return TrackWriter::create(RecordingDetails::Source::microphone, folder_ / name, rate).value();
  }

  files::Path folder_;
};

// The scale is 32767 on both sides, so -1.0 gives -32767 and -32768 never appears. 0.5 scales to
// 16383.5 and is cut to 16383, where rounding would give 16384. Infinities become silence instead
// of being clamped to full scale.
TEST(TrackWriterSamples, ClampsScalesCutsTowardZeroAndSilencesNonFiniteValues) {
  struct Case {
    float sample;
    std::int16_t expected;
  };
  const std::vector<Case> cases{
      {1.5f, 32767}, {1.0f, 32767}, {-1.0f, -32767}, {-2.0f, -32767}, {0.5f, 16383},  {-0.5f, -16383},
      {0.0f, 0},     {1e-6f, 0},    {NAN, 0},        {INFINITY, 0},   {-INFINITY, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TrackWriter::toPCM16(c.sample), c.expected) << c.sample;
}

// The rules the table pins down: before any audio, all lateness is padded; after audio, a small
// lateness is closed up, unless audio was lost. Padding is noted as a silence only from a beat,
// 0.05 s, upwards.
TEST_F(TrackWriterTest, GapsBeforeAndBetweenChunksArePaddedAndNotedByTheirRules) {
  struct Step {
    double start;        // track time of the chunk
    std::size_t frames;  // at 1000 Hz
    std::optional<Cause> pendingCause;
    bool lostAudio;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double length;                                  // track length afterwards
    std::vector<RecordingDetails::Silence> listed;  // in the summary
    // The flag is cleared only when a silence is noted as an overrun. It stays set when the
    // padding was too short to note, or when a pending cause gave the silence its name.
    bool lostAudioAfter;
  };
  using S = RecordingDetails::Silence;
  // Two cases traced: a chunk at 0.18 after audio ending at 0.1 is 0.08 late and is simply
  // appended, giving 0.2 in all. One at 0.4 is 0.3 late, so 300 zero frames go in first and the
  // track ends at 0.5.
  const std::vector<Case> cases{
      {"first chunk late with a cause",
       {{2.5, 100, Cause::lateFirstSound, false}},
       2.6,
       {S{Seconds(0), Seconds(2.5), Cause::lateFirstSound}},
       false},
      {"first chunk less than a beat late pads but notes nothing", {{0.04, 100, std::nullopt, false}}, 0.14, {}, false},
      {"first chunk a beat late notes the beat",
       {{0.05, 100, std::nullopt, false}},
       0.15,
       {S{Seconds(0), Seconds(0.05), Cause::nothingReceived}},
       false},
      {"small lateness after audio is not padded",
       {{0, 100, std::nullopt, false}, {0.18, 100, std::nullopt, false}},
       0.2,
       {},
       false},
      {"a gap after audio is listed at once, however short",
       {{0, 100, std::nullopt, false}, {0.4, 100, std::nullopt, false}},
       0.5,
       {S{Seconds(0.1), Seconds(0.3), Cause::nothingReceived}},
       false},
      {"lost audio fills the gap as an overrun and is cleared",
       {{0, 100, std::nullopt, false}, {0.6, 100, std::nullopt, true}},
       0.7,
       {S{Seconds(0.1), Seconds(0.5), Cause::overrun}},
       false},
      {"lost audio pads even a gap under a beat but notes no silence",
       {{0, 100, std::nullopt, false}, {0.14, 100, std::nullopt, true}},
       0.24,
       {},
       true},
      {"a pending cause wins over lost audio",
       {{0, 100, std::nullopt, false}, {1.1, 100, Cause::sourceRestart, true}},
       1.2,
       {S{Seconds(0.1), Seconds(1.0), Cause::sourceRestart}},
       true},
      {"gaps of nothing received are listed each, never joined over the audio between them",
       {{0, 100, std::nullopt, false},
        {4.1, 100, std::nullopt, false},
        {8.2, 100, std::nullopt, false},
        {12.3, 100, std::nullopt, false}},
       12.4,
       {S{Seconds(0.1), Seconds(4.0), Cause::nothingReceived}, S{Seconds(4.2), Seconds(4.0), Cause::nothingReceived},
        S{Seconds(8.3), Seconds(4.0), Cause::nothingReceived}},
       false},
  };
  for (const auto& c : cases) {
    auto track = make(1000, "gaps.caf");
    for (const auto& step : c.steps) {
      // Both fields are set anew for every step, so what an earlier chunk left behind cannot leak
      // into the next one.
      track->pendingCause = step.pendingCause;
      track->lostAudio = step.lostAudio;
      // The chunk's own first field stays 0 here; the expected places follow the second argument,
      // the track time.
      auto written = track->write(AudioChunk{0, 1000, constant(step.frames, 0.25f)}, step.start);
      ASSERT_TRUE(written.has_value()) << c.name;
      EXPECT_EQ(written->kind, WrittenKind::wrote) << c.name;
      EXPECT_FALSE(track->pendingCause.has_value()) << c.name << ": a written chunk uses up the cause";
    }
    const auto summary = track->summary();
    EXPECT_DOUBLE_EQ(summary.length.value, c.length) << c.name;
    EXPECT_EQ(summary.silences, c.listed) << c.name;
    EXPECT_EQ(track->lostAudio, c.lostAudioAfter) << c.name;
  }
}

// The cases share one track, so their order matters. The first two leave the end at 1.0 s. The
// third covers 0.5 to 1.3, loses 500 of its 800 frames and moves the end to 1.3. The fourth, at
// 1.25, then overlaps by only 0.05 and keeps all its 100 frames.
TEST_F(TrackWriterTest, OverlapsAreTrimmedOrDroppedAndDroppedChunksChangeNothing) {
  auto track = make(1000);
  ASSERT_EQ(track->write(AudioChunk{0, 1000, constant(1000, 0.5f)}, 0)->kind, WrittenKind::wrote);
  struct Case {
    const char* name;
    double start;
    std::size_t frames;
    WrittenKind kind;
    std::int64_t framesAdded;
  };
  const std::vector<Case> cases{
      {"wholly behind", 0.2, 300, WrittenKind::behind, 0},
      {"empty at the written end", 1.0, 0, WrittenKind::conversion, 0},
      {"half a second before the end loses its first half second", 0.5, 800, WrittenKind::wrote, 300},
      {"an overlap up to a tenth is appended whole", 1.25, 100, WrittenKind::wrote, 100},
  };
  for (const auto& c : cases) {
    // Armed again for each case, because a written chunk uses it up. A chunk that is refused must
    // leave it in place for the next one that is written.
    track->pendingCause = Cause::deviceChange;
    const auto before = track->file().framesWritten();
    auto written = track->write(AudioChunk{0, 1000, constant(c.frames, 0.5f)}, c.start);
    ASSERT_TRUE(written.has_value()) << c.name;
    EXPECT_EQ(written->kind, c.kind) << c.name;
    EXPECT_EQ(track->file().framesWritten() - before, c.framesAdded) << c.name;
    EXPECT_EQ(track->pendingCause.has_value(), c.kind != WrittenKind::wrote) << c.name;
  }
}

// The 16-bit samples of a track file as they are on disk, header skipped.
std::vector<std::int16_t> samplesOnDisk(const files::Path& path) {
  // An unreadable file yields no samples, so the caller's comparison fails instead of the helper.
  const auto bytes = files::readFile(path).value_or(base::Bytes{});
  std::vector<std::int16_t> samples;
  // Samples are stored low byte first: the bytes FF 3F make 0x3FFF, which is 16383. The bound
  // leaves out an odd last byte and also ends the loop at once on a file shorter than the header.
  for (std::size_t at = std::size_t(tallowmere::CAFWriter::headerSize); at + 1 < bytes.size(); at += 2)
    samples.push_back(std::int16_t(std::uint16_t(bytes[at]) | std::uint16_t(bytes[at + 1]) << 8));
  return samples;
}

// Each stretch has its own level, so a misplaced sample shows where it came from: 0.5 is stored as
// 16383, 0.25 as 8191 and the late 0.75 as 24575.
TEST_F(TrackWriterTest, LateAudioTakesThePlaceOfTheSilenceWrittenForItAndOnlyThat) {
  // At 1000 Hz: a second of audio, a second of silence written for a gap, a second of audio.
  constexpr std::int16_t before = 16383, after = 8191, late = 24575;
  struct Case {
    const char* name;
    double start;
    std::size_t frames;
    WrittenKind kind;
    // Seconds of the late chunk that fell on audio already written. Such audio is never replaced.
    double dropped;
    std::vector<RecordingDetails::Silence> silences;
  };
  const Cause cause = Cause::deviceChange;
  // "From the audio before it" traced: 500 frames from 0.8 s reach to 1.3 s. The first 200 lie on
  // audio and are dropped, the other 300 replace silence, and what remains of the silence runs
  // from 1.3 for 0.7 s.
  const std::vector<Case> cases{
      {"exactly the silence", 1.0, 1000, WrittenKind::wrote, 0, {}},
      {"inside it: the silence is split",
       1.2,
       300,
       WrittenKind::wrote,
       0,
       {{Seconds(1.0), Seconds(0.2), cause}, {Seconds(1.5), Seconds(0.5), cause}}},
      {"from the audio before it", 0.8, 500, WrittenKind::wrote, 0.2, {{Seconds(1.3), Seconds(0.7), cause}}},
      {"into the audio after it", 1.8, 600, WrittenKind::wrote, 0.4, {{Seconds(1.0), Seconds(0.8), cause}}},
      {"over audio only", 2.2, 300, WrittenKind::behind, 0.3, {{Seconds(1.0), Seconds(1.0), cause}}},
      {"over audio and past the end", 2.5, 700, WrittenKind::wrote, 0.5, {{Seconds(1.0), Seconds(1.0), cause}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = make(1000, "late.caf");
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.5f)}, 0));
    // Names the gap that the next write, a second past the written end, fills with zeros. This is
    // the silence the late chunk may take over.
    track->pendingCause = cause;
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.25f)}, 2.0));

    auto written = track->write(AudioChunk{0, 1000, constant(c.frames, 0.75f)}, c.start);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->kind, c.kind);
    EXPECT_NEAR(written->droppedSeconds, c.dropped, 1e-9);

    std::vector<std::int16_t> wanted(3000, 0);
    std::fill(wanted.begin(), wanted.begin() + 1000, before);
    std::fill(wanted.begin() + 2000, wanted.end(), after);
    // Rounded, not cut, since decimal times have no exact binary form and a product just under a
    // whole number would land one frame early.
    const auto first = std::size_t(std::lround(c.start * 1000));
    // The expected track is worked out frame by frame: past the end the late audio is appended,
    // within the silence it replaces zeros, elsewhere the old audio stays.
    for (std::size_t i = first; i < first + c.frames; ++i) {
      if (i >= wanted.size())
        wanted.push_back(late);
      else if (i >= 1000 && i < 2000)
        wanted[i] = late;
    }
    // Compares the whole file while the writer is still open, so the late samples must have
    // reached it without finish().
    EXPECT_EQ(samplesOnDisk(folder_ / "late.caf"), wanted);
    EXPECT_EQ(track->summary().silences, c.silences);
  }
}

// A ramp over the track's frames: audio out of its place by a single frame shows.
float rampAt(std::int64_t frame) { return float(frame + 1000) / 4096.0f; }
// Neighbouring frames differ by 7 or 8 once stored as 16 bits, and frame 0 is already 7999, so the
// ramp cannot be taken for silence. It would reach full scale only at frame 3096, far beyond the
// frames used here. `first` may be negative, for audio from before the track's start.
std::vector<float> rampFrom(std::int64_t first, std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = rampAt(first + std::int64_t(i));
  return samples;
}

TEST_F(TrackWriterTest, TheFirstAudioLandsAtItsOwnTimeWhereverItBegins) {
  // At 1000 Hz. The chunk after the first follows it without a gap, so nothing is left for the
  // drift correction: it must go in as it came.
  struct Case {
    const char* name;
    std::optional<double> paddedTo;  // silence the session wrote before any audio came
    double start;
    std::size_t frames;
    WrittenKind kind;
    double dropped;
    std::int64_t firstKept;  // the first frame of the ramp the track holds
  };
  // Traced: 100 frames from -0.03 lose 30, and the track begins with ramp frame 0. With silence
  // padded to 0.2, a chunk from 0.15 overwrites the last 50 zero frames and appends 50 more, so
  // frames 0 to 149 stay zero.
  const std::vector<Case> cases{
      {"before the track's start: what lies before it is dropped", std::nullopt, -0.03, 100, WrittenKind::wrote, 0.03,
       0},
      {"wholly before the track's start: nothing is written", std::nullopt, -0.08, 50, WrittenKind::behind, 0.05, 0},
      {"inside the silence written before it: over that silence", 0.2, 0.15, 100, WrittenKind::wrote, 0, 150},
      {"at the written end", std::nullopt, 0, 100, WrittenKind::wrote, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = make(1000, "first.caf");
    if (c.paddedTo) {
      ASSERT_TRUE(track->pad(*c.paddedTo, Cause::sourceOff).has_value());
    }
    const auto first = std::int64_t(std::lround(c.start * 1000));
    auto written = track->write(AudioChunk{0, 1000, rampFrom(first, c.frames)}, c.start);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->kind, c.kind);
    EXPECT_NEAR(written->droppedSeconds, c.dropped, 1e-9);
    // Taken from the file, so that the next chunk starts exactly at the written end, whatever was
    // dropped from the first.
    const std::int64_t end = track->file().framesWritten();
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, rampFrom(end, 100)}, double(end) / 1000).has_value());

    std::vector<std::int16_t> wanted(std::size_t(end + 100), 0);
    for (std::int64_t k = c.firstKept; k < end + 100; ++k) wanted[std::size_t(k)] = TrackWriter::toPCM16(rampAt(k));
    EXPECT_EQ(samplesOnDisk(folder_ / "first.caf"), wanted);
    EXPECT_EQ(probeOf(*track).driftFrames(), 0);
    std::filesystem::remove(folder_ / "first.caf");
  }
}

// With P for placeableSeconds, the track holds silence from 1 to 200 s and from 201 to 201 + P,
// and ends at 202 + P. The first silence thus ended P + 2 seconds before the end, the second only
// one. The chunk at 250 s lies inside the second as long as P is more than about 49.
TEST_F(TrackWriterTest, SilenceOlderThanLateAudioCanReachStaysSilence) {
  auto track = make(1000);
  ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.5f)}, 0));
  track->pendingCause = Cause::deviceChange;
  ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.5f)}, 200));
  track->pendingCause = Cause::deviceChange;
  ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.5f)}, 200 + 1 + TrackWriter::placeableSeconds));
  // The first silence ended more than `placeableSeconds` before the written end: it is kept.
  EXPECT_EQ(track->write(AudioChunk{0, 1000, constant(100, 0.75f)}, 100)->kind, WrittenKind::behind);
  EXPECT_EQ(track->write(AudioChunk{0, 1000, constant(100, 0.75f)}, 250)->kind, WrittenKind::wrote);
  EXPECT_EQ(track->summary().silences.size(), 3u) << "the second silence split around the late audio";
}

// The zeros arrive in chunks of one second, so the run has to be added up across writes. Ten
// seconds exactly still counts.
TEST_F(TrackWriterTest, ZeroRunsOfTenSecondsOrMoreAreListedAtTheirStart) {
  struct Case {
    const char* name;
    int zeroSeconds;
    bool listed;
  };
  const std::vector<Case> cases{
      {"twelve seconds of zeros", 12, true}, {"ten seconds of zeros", 10, true}, {"eight seconds of zeros", 8, false}};
  for (const auto& c : cases) {
    auto track = make(1000, "zeros.caf");
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.3f)}, 0));
    for (int i = 0; i < c.zeroSeconds; ++i)
      ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.0f)}, 1.0 + i));
    EXPECT_EQ(track->level(), 0) << c.name;
    // Sound ends the run, and only then is its length known and the run listed.
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.3f)}, 1.0 + c.zeroSeconds));
    std::vector<RecordingDetails::Silence> expected;
    if (c.listed) expected.push_back({Seconds(1), Seconds(c.zeroSeconds), Cause::allZeros});
    EXPECT_EQ(track->summary().silences, expected) << c.name;
    // A steady 0.3 is about -10.5 dB, or roughly 0.83 on a scale where -60 dB is 0 and full scale
    // is 1.
    EXPECT_GT(track->level(), 0.5) << c.name;
  }
}

TEST_F(TrackWriterTest, ATrailingZeroRunIsListedWhenTheTrackEnds) {
  auto track = make(1000);
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1000, 0.0f)}, i));
  EXPECT_FALSE(track->hasHeardSound());
  // Eleven seconds would be enough to list, but a run of zero samples that is still open does not
  // show in the summary. With no sound to follow, endZeroRun() has to close it.
  EXPECT_TRUE(track->summary().silences.empty());
  track->endZeroRun();
  EXPECT_EQ(track->summary().silences,
            (std::vector<RecordingDetails::Silence>{{Seconds(0), Seconds(11), Cause::allZeros}}));
}

// Each round is 12 s long: 10.5 s of padding, then 1.5 s of sound. Both numbers are exact in
// binary, so the times can be compared for equality even after 502 rounds.
TEST_F(TrackWriterTest, QuietSilencesBeyondFiveHundredAreCountedNotListed) {
  auto track = make(1000);
  double t = 0;
  for (int i = 0; i < 502; ++i) {
    ASSERT_TRUE(track->pad(t + 10.5, Cause::allZeros).value());
    ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(1500, 0.3f)}, t + 10.5));
    t += 12;
  }
  const auto summary = track->summary();
  // 500 listed, the 501st counted, the 502nd still growing (shown, not yet counted).
  ASSERT_EQ(summary.silences.size(), 501u);
  EXPECT_EQ(summary.silencesOmittedCount, 1);
  EXPECT_EQ(summary.silencesOmittedLength, Seconds(10.5));
  // The entry at index 499 is the 500th silence, at 5988 s. The next entry is already the 502nd,
  // at 6012 s; the one at 6000 s is missing from the list and accounts for the omitted 10.5 s.
  EXPECT_EQ(summary.silences[499].at, Seconds(499 * 12));
  EXPECT_EQ(summary.silences[500].at, Seconds(501 * 12));
}

// pad() tells whether a silence was noted, not whether anything was written, so the frame count is
// checked beside it.
TEST_F(TrackWriterTest, PaddingToTheWrittenEndOrBeforeWritesNothing) {
  auto track = make(1000);
  ASSERT_TRUE(track->write(AudioChunk{0, 1000, constant(500, 0.3f)}, 0));
  for (double to : {0.5, 0.2, 0.0}) {
    EXPECT_FALSE(track->pad(to, Cause::sourceStopped).value()) << to;
    EXPECT_EQ(track->file().framesWritten(), 500) << to;
  }
  EXPECT_FALSE(track->pad(0.54, Cause::sourceStopped).value()) << "less than a beat is padded without a note";
  EXPECT_EQ(track->file().framesWritten(), 540);
  EXPECT_TRUE(track->summary().silences.empty());
  // Measured from the written end at 0.54, this is exactly one beat. The 40 ms padded just before
  // are not joined to it, so the silence starts at 0.54 and not at 0.5.
  EXPECT_TRUE(track->pad(0.59, Cause::sourceStopped).value()) << "a beat of zeros is noted";
  EXPECT_EQ(track->summary().silences,
            (std::vector<RecordingDetails::Silence>{{Seconds(0.54), Seconds(0.05), Cause::sourceStopped}}));
}

TEST_F(TrackWriterTest, OtherRatesAreResampledToTheTrackRateAndTheFileReadsBackInFFmpeg) {
  auto track = make(16'000);
  // One second at 48 kHz in ten chunks, then one second at 44.1 kHz, then one at the track rate.
  for (int i = 0; i < 10; ++i) {
    auto written = track->write(AudioChunk{0, 48'000, sine(4800, 48'000, 440, 0.5, 4800 * i)}, 0.1 * i);
    ASSERT_EQ(written->kind, WrittenKind::wrote) << i;
    EXPECT_TRUE(written->heard);
  }
  // Filter delay leaves the written end slightly short of the nominal time. Starting each chunk at
  // the written end keeps that shortfall from counting as a gap.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(
        track->write(AudioChunk{0, 44'100, sine(4410, 44'100, 440, 0.5, 4410 * i)}, track->writtenSeconds())->kind,
        WrittenKind::wrote);
  auto last = track->write(AudioChunk{0, 16'000, sine(16'000, 16'000, 440, 0.5)}, track->writtenSeconds());
  ASSERT_EQ(last->kind, WrittenKind::wrote);
  // This chunk is already at the track's rate, so its peak can be held to a tight tolerance.
  EXPECT_NEAR(last->peak, 0.5, 0.001);
  // The resamplers hold back a few samples of filter delay; no more than that goes missing.
  EXPECT_NEAR(track->writtenSeconds(), 3.0, 0.01);
  EXPECT_TRUE(track->summary().silences.empty());
  // A sine of amplitude 0.5 has an RMS level of about -9 dB.
  EXPECT_NEAR(track->level(), (20 * std::log10(0.5 / std::sqrt(2.0)) + 60) / 60, 0.01);
  // Taken before finish() and compared again after it: finishing must not add or remove audio.
  const auto frames = track->file().framesWritten();

  const auto path = folder_ / "microphone.caf";
  auto whileOpen = readWithFFmpeg(path);
  ASSERT_TRUE(whileOpen.has_value()) << "an unfinished track is readable";
  EXPECT_EQ(whileOpen->frames, frames);
  ASSERT_TRUE(track->finish());
  auto finished = readWithFFmpeg(path);
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->codec, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(finished->channels, 1);
  EXPECT_EQ(finished->sampleRate, 16'000);
  EXPECT_EQ(finished->frames, frames);
  EXPECT_EQ(track->summary().sampleRate, 16'000);
}

// A resampling filter remembers past input, so one NaN let into it would spread to later output.
// Such values must be replaced before resampling; the check in toPCM16 would come too late.
TEST_F(TrackWriterTest, NonFiniteSamplesDoNotPoisonTheResampler) {
  auto track = make(16'000);
  std::vector<float> broken = sine(4800, 48'000, 440, 0.5);
  broken[100] = NAN;
  broken[200] = INFINITY;
  auto first = track->write(AudioChunk{0, 48'000, broken}, 0);
  ASSERT_EQ(first->kind, WrittenKind::wrote);
  EXPECT_LT(first->peak, 0.6);
  // The second chunk is sound in itself, so anything wrong in it could only come from state the
  // first one left in the resampler.
  auto next = track->write(AudioChunk{0, 48'000, sine(4800, 48'000, 440, 0.5, 4800)}, track->writtenSeconds());
  ASSERT_EQ(next->kind, WrittenKind::wrote);
  EXPECT_LT(next->peak, 0.6) << "no full-scale samples after a broken chunk";
  EXPECT_TRUE(std::isfinite(track->level()));
}

}  // namespace

namespace {

// At 200 ppm the clocks part by 0.02 frames per chunk, too little to see in a single write, but by
// 1440 frames, or 1.44 s, over two hours. Uncorrected, the track would end that much too late or
// too early.
TEST_F(TrackWriterTest, ADeviceClockRunningFastOrSlowLosesNoAudioAndStaysInStepForHours) {
  struct Case {
    const char* name;
    double partsPerMillion;  // how much faster than host time the device's clock runs
  };
  const std::vector<Case> cases{{"200 ppm fast", 200}, {"200 ppm slow", -200}};
  constexpr double rate = 1000;
  constexpr std::size_t frames = 100;
  constexpr double hours = 2;
  for (const auto& c : cases) {
    auto track = make(rate, "drift.caf");
    // The device makes `rate * (1 + ppm)` frames per host second; each chunk carries the host time
    // of its first frame. The tone runs on over the chunks, so any cut or filler shows as a step.
    const double deviceRate = rate * (1 + c.partsPerMillion * 1e-6);
    std::int64_t delivered = 0;
    while (double(delivered) / deviceRate < hours * 3600) {
      const double at = double(delivered) / deviceRate;
      // The chunk claims the nominal rate, as the device would; only its start times reveal the
      // true speed.
      auto written = track->write(AudioChunk{at, rate, sine(frames, rate, 2, 0.5, std::size_t(delivered))}, at);
      ASSERT_TRUE(written.has_value()) << c.name;
      ASSERT_EQ(written->kind, WrittenKind::wrote) << c.name << " at " << at;
      delivered += std::int64_t(frames);
    }
    const double hostEnd = double(delivered) / deviceRate;
    // Negative for a fast device, which delivers more frames than host time has room for:
    // 7,201,500 frames over about 7200.06 s give -1440.
    const double drift = hostEnd * rate - double(delivered);  // frames the host time line has over the device
    EXPECT_TRUE(track->summary().silences.empty()) << c.name << ": no silence of our own making";
    EXPECT_NEAR(track->writtenSeconds(), hostEnd, 0.01) << c.name << ": the track ends where host time does";
    EXPECT_EQ(track->file().framesWritten(), delivered + probeOf(*track).driftFrames())
        << c.name << ": every frame delivered is in the track, changed only by the drift correction";
    EXPECT_NEAR(double(probeOf(*track).driftFrames()), drift, 10) << c.name << ": the correction is the drift, no more";
    ASSERT_TRUE(track->finish().has_value());

    const auto bytes = files::readFile(folder_ / "drift.caf").value();
    const auto count = std::size_t(track->file().framesWritten());
    ASSERT_GE(bytes.size(), count * 2);
    // Counts back from the end of the file, which works as long as the samples are the last thing
    // in it.
    const std::uint8_t* data = bytes.data() + bytes.size() - count * 2;
    int steepest = 0;
    for (std::size_t i = 1; i < count; ++i) {
      // The two bytes are joined as an int, and the cast to 16 bits restores the sign: FF FF
      // becomes -1.
      const auto sample = [&](std::size_t k) { return std::int16_t(data[2 * k] | (data[2 * k + 1] << 8)); };
      // A single frame cut out where the tone is steepest would double the step to about 412, well
      // over the limit below, so the correction has to be spread over neighbouring samples.
      steepest = std::max(steepest, std::abs(int(sample(i)) - int(sample(i - 1))));
    }
    // A 2 Hz tone at half scale moves at most 2 pi * 2 / 1000 * 0.5 * 32767 = 206 per sample.
    EXPECT_LE(steepest, 215) << c.name << ": the track plays on without a jump";
    std::filesystem::remove(folder_ / "drift.caf");
  }
}

}  // namespace
