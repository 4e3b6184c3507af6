// Audio a sound server hands over late carries its own time: the track keeps it where it belongs,
// sample for sample, however late it comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Capture/TrackWriter.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using namespace sessiontest;

// A microphone's stream with a clock of its own: chunk k of 20 ms starts at `origin + k / 50`
// host seconds whenever it is handed over. Every sample differs from its neighbours, so a sample
// out of place or missing shows.
class Stream {
 public:
  static constexpr double rate = 48'000;
  static constexpr std::int64_t chunkFrames = 960;

  explicit Stream(double origin) : origin_(origin) {}

  static float sample(std::int64_t n) { return 0.05f + 0.9f * float((n * 7919) % 10007) / 10007.0f; }
  double chunkStart(std::int64_t k) const { return origin_ + double(k * chunkFrames) / rate; }
  // Hands over every chunk that has ended by host time `until`.
  void deliverUntil(FakeSource& source, double until) {
    while (chunkStart(next_ + 1) <= until + 1e-9) {
      std::vector<float> samples(chunkFrames);
      for (std::int64_t i = 0; i < chunkFrames; ++i) samples[std::size_t(i)] = sample(next_ * chunkFrames + i);
      ASSERT_TRUE(source.ring) << "the source was stopped while it had audio to hand over";
      ASSERT_TRUE(source.ring->push(chunkStart(next_), rate, samples));
      ++next_;
    }
  }
  // The sound server lost the next `chunks` chunks and says so: the source notes the seconds lost
  // before the chunk that follows it.
  void lose(FakeSource& source, std::int64_t chunks) {
    ASSERT_TRUE(source.ring);
    source.ring->noteLost(double(chunks * chunkFrames) / rate);
    next_ += chunks;
  }
  // The next `chunks` chunks never come, and nothing says so.
  void withhold(std::int64_t chunks) { next_ += chunks; }

 private:
  double origin_;
  std::int64_t next_ = 0;
};

// Read whole and decoded through plain pointers: a byte at a time through stream iterators and
// vectors' accessors, the tracks' minutes of samples were the costliest part of the cases.
std::vector<std::int16_t> trackSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<char> bytes(std::size_t(in.tellg()));
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  const auto header = std::size_t(CAFWriter::headerSize);
  std::vector<std::int16_t> samples(bytes.size() > header ? (bytes.size() - header) / 2 : 0);
  const auto* from = reinterpret_cast<const std::uint8_t*>(bytes.data()) + header;
  std::int16_t* to = samples.data();
  for (std::size_t i = 0; i < samples.size(); ++i, from += 2)
    to[i] = std::int16_t(std::uint16_t(from[0]) | std::uint16_t(from[1]) << 8);
  return samples;
}

// The stream's samples from `from` to `to` (in frames of the stream) as the track writes them.
std::vector<std::int16_t> expected(std::int64_t from, std::int64_t to) {
  std::vector<std::int16_t> samples(std::size_t(std::max<std::int64_t>(to - from, 0)));
  std::int16_t* sample = samples.data();
  for (std::int64_t n = from; n < to; ++n) *sample++ = TrackWriter::toPCM16(Stream::sample(n));
  return samples;
}

// The runs of zero samples in a track, in frames: [from, to).
std::vector<std::pair<std::int64_t, std::int64_t>> zeroRuns(const std::vector<std::int16_t>& samples) {
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) continue;
    const std::size_t from = i;
    while (i < samples.size() && samples[i] == 0) ++i;
    runs.emplace_back(std::int64_t(from), std::int64_t(i));
  }
  return runs;
}

class SessionLateAudioTest : public RecordingSessionTest {
 protected:
  // Beats every 50 ms for `seconds` while the stream hands over its audio as it is made.
  void record(RecordingSession& session, Stream& stream, double seconds) {
    for (int i = 0; i < int(std::lround(seconds / 0.05)); ++i) {
      advance(0.05);
      stream.deliverUntil(*engine_->microphone, host());
      session.tick();
    }
  }
};

TEST_F(SessionLateAudioTest, AudioHeldBackByTheServerOrAStoppedProcessIsKeptSampleForSample) {
  struct Case {
    const char* what;
    double stall;
    bool sessionBeats;    // false: the whole process stood still, the session's beat too
    double handedAtOnce;  // seconds of the backlog that reach the ring between two beats
  };
  const std::vector<Case> cases = {
      {"a hiccup of the sound server of 0.2 s", 0.2, true, 1},
      {"the recorder stopped for 20 s", 20, false, 1},
      {"the recorder stopped for 20 s, its backlog handed over in one go", 20, false, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    forget();
    const int startsBefore = engine_->microphone->starts;
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    Stream stream(start);
    record(*session, stream, 1);
    if (c.sessionBeats) {
      for (int i = 0; i < int(std::lround(c.stall / 0.05)); ++i) {
        advance(0.05);
        session->tick();  // nothing comes
      }
    } else {
      advance(c.stall);
      session->tick();  // the first beat after the stop runs before the capture thread hands over
    }
    // The backlog comes in a burst, as fast as the thread reads it.
    for (double handed = 0; handed < c.stall + 1e-9; handed += c.handedAtOnce) {
      stream.deliverUntil(*engine_->microphone, std::min(host(), start + 1 + handed + c.handedAtOnce));
      session->tick();
    }
    record(*session, stream, 1);
    const auto final = session->finish(RecordingDetails::EndReason::finished);

    const auto frames = std::int64_t(std::llround((2 + c.stall) * Stream::rate));
    EXPECT_EQ(trackSamples(folder_ / "microphone.caf"), expected(0, frames));
    EXPECT_TRUE(final.tracks[0].silences.empty());
    EXPECT_FALSE(logged("capture.chunk_dropped"));
    EXPECT_FALSE(logged("capture.source_restarted")) << "a source that kept its audio is not quiet";
    EXPECT_FALSE(logged("capture.device_lost"));
    EXPECT_EQ(engine_->microphone->starts - startsBefore, 1);
  }
}

// Audio the sound server lost is the only audio padded: zeros in its place, the stream's audio
// on either side exactly where it belongs, the stretch listed as an overrun, however short, and
// the log saying how many seconds the server dropped.
TEST_F(SessionLateAudioTest, AudioTheServerLostIsPaddedInItsPlaceAndListedAsAnOverrun) {
  struct Case {
    const char* what;
    std::int64_t lostChunks;  // of 20 ms
    const char* logged;       // the seconds in the log line
  };
  const std::vector<Case> cases = {
      {"a beat of audio lost, less than a gap the track lets pass", 3, "0.06"},
      {"0.3 s lost", 15, "0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    forget();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    Stream stream(start);
    record(*session, stream, 1);
    stream.lose(*engine_->microphone, c.lostChunks);
    record(*session, stream, 1);
    const auto final = session->finish(RecordingDetails::EndReason::finished);

    const std::int64_t second = std::int64_t(Stream::rate), lost = c.lostChunks * Stream::chunkFrames;
    auto wanted = expected(0, second);
    wanted.insert(wanted.end(), std::size_t(lost), 0);
    const auto after = expected(second + lost, 2 * second);
    wanted.insert(wanted.end(), after.begin(), after.end());
    EXPECT_EQ(trackSamples(folder_ / "microphone.caf"), wanted);
    const double lostSeconds = double(lost) / Stream::rate;
    EXPECT_EQ(final.tracks[0].silences,
              (std::vector<RecordingDetails::Silence>{{Seconds(1), Seconds(lostSeconds), Cause::overrun}}));
    const auto dropped = linesOf("capture.server_dropped");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].text(), std::string("capture.server_dropped seconds=") + c.logged + " source=microphone");
    EXPECT_FALSE(logged("capture.overrun")) << "the ring refused nothing";
    EXPECT_FALSE(logged("capture.chunk_dropped"));
  }
}

// A stopped process reads the audio on both sides of the server's loss in one go. The loss is
// the overrun, on every run: a short gap among the audio before it, which the track takes in
// without zeros, does not take the loss's mark, and the loss is never listed as nothing received.
TEST_F(SessionLateAudioTest, ALossDrainedWithTheAudioBeforeItIsListedAsAnOverrunAtItsOwnGap) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, false));
  Stream stream(start);
  record(*session, stream, 1);
  advance(3);
  stream.withhold(3);  // 60 ms that never come, less than a gap the track pads
  stream.deliverUntil(*engine_->microphone, host() - 2);
  stream.lose(*engine_->microphone, 50);
  stream.deliverUntil(*engine_->microphone, host());
  session->tick();
  record(*session, stream, 1);
  const auto final = session->finish(RecordingDetails::EndReason::finished);

  ASSERT_EQ(final.tracks[0].silences.size(), 1u);
  const auto& loss = final.tracks[0].silences[0];
  EXPECT_EQ(loss.cause, Cause::overrun);
  // Where the loss begins, within the 60 ms the track was still taking in.
  EXPECT_NEAR(loss.at.value, 2, 0.07);
  EXPECT_NEAR(loss.length.value, 1, 0.07);
}

// Every stretch of zeros the track pads in is in the details on disk as soon as it is written,
// long before the next housekeeping: a crash right after it leaves a record whose silences are
// exactly the runs of zeros its track holds.
TEST_F(SessionLateAudioTest, EveryRunOfZerosIsListedOnDiskWhenItIsWritten) {
  struct Case {
    const char* what;
    double firstSoundAfter;       // seconds from the start to the stream's first audio
    std::int64_t lostChunks;      // of 20 ms, the server says it lost them, after a second
    std::int64_t withheldChunks;  // of 20 ms, they never come, after a second
    Cause cause;
  };
  const std::vector<Case> cases = {
      {"the first sound comes late", 0.3, 0, 0, Cause::lateFirstSound},
      {"the server lost 0.3 s", 0, 15, 0, Cause::overrun},
      {"nothing came for 1.5 s", 0, 0, 75, Cause::nothingReceived},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    forget();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    Stream stream(start + c.firstSoundAfter);
    record(*session, stream, 1);
    stream.lose(*engine_->microphone, c.lostChunks);
    stream.withhold(c.withheldChunks);
    record(*session, stream, 2.5);
    ASSERT_LT(host() - start, RecordingSession::housekeepingSeconds) << "the housekeeping write would list it too";

    // The recording goes on: what is on disk now is what a crash would leave.
    const auto track = folder_ / "microphone.caf";
    std::optional<RecordingDetails> onDisk;
    ASSERT_TRUE(testsupport::eventually([&] {
      onDisk = DetailsStore::read(folder_);
      return onDisk && !onDisk->tracks.empty() && !onDisk->tracks[0].silences.empty();
    }));
    const auto runs = zeroRuns(trackSamples(track));
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(onDisk->tracks[0].silences.size(), 1u);
    const auto& listed = onDisk->tracks[0].silences[0];
    EXPECT_EQ(listed.cause, c.cause);
    EXPECT_NEAR(listed.at.value * Stream::rate, double(runs[0].first), 1);
    EXPECT_NEAR(listed.length.value * Stream::rate, double(runs[0].second - runs[0].first), 1);
    (void)session->finish(RecordingDetails::EndReason::finished);
  }
}

// A sound server hands a new stream the audio its device recorded a little before the stream
// opened, and the source hands its first quarter second over in chunks of a whole ring slot
// (8,192 frames, 0.17 s). What lies before the start, or before the end of a pause, is no part of
// the recording; the rest keeps its place sample for sample, and none of it is dropped for coming
// behind.
TEST_F(SessionLateAudioTest, AudioRecordedJustBeforeTheStartOrTheResumeIsCutThereAndNothingAfterItIsDropped) {
  struct Case {
    const char* what;
    bool afterAPause;       // the stream opens as a pause ends, a second into the recording
    double recordedBefore;  // seconds before then at which the stream's first frame was recorded
  };
  const std::vector<Case> cases = {
      {"at the start, most of the first chunk lies before it", false, 0.15},
      {"at the start, a little of the first chunk lies before it", false, 0.05},
      {"at the start, the first chunk lies wholly before it, the second partly", false, 0.25},
      {"as a pause ends, most of the first chunk lies before it", true, 0.15},
      {"as a pause ends, a little of the first chunk lies before it", true, 0.05},
  };
  constexpr std::int64_t slotFrames = 8'192;
  constexpr std::int64_t streamFrames = 2 * std::int64_t(Stream::rate);
  const auto deliverInSlots = [&](double origin) {
    for (std::int64_t first = 0; first < streamFrames; first += slotFrames) {
      std::vector<float> samples(std::size_t(std::min(slotFrames, streamFrames - first)));
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = Stream::sample(first + std::int64_t(i));
      ASSERT_TRUE(engine_->microphone->ring->push(origin + double(first) / Stream::rate, Stream::rate, samples));
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    forget();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    std::int64_t opensAt = 0;  // the track's frame where the stream opens
    if (c.afterAPause) {
      Stream before(start);
      record(*session, before, 1);
      session->pause();
      advance(10);
      session->resume();
      opensAt = std::int64_t(Stream::rate);
    }
    deliverInSlots(host() - c.recordedBefore);
    beat(*session, 2);
    (void)session->finish(RecordingDetails::EndReason::finished);

    EXPECT_FALSE(logged("capture.chunk_dropped")) << lineText("capture.chunk_dropped");
    const auto from = std::int64_t(std::llround(c.recordedBefore * Stream::rate));
    const auto track = trackSamples(folder_ / "microphone.caf");
    ASSERT_GE(std::int64_t(track.size()), opensAt + streamFrames - from);
    const std::vector<std::int16_t> heard(track.begin() + std::ptrdiff_t(opensAt),
                                          track.begin() + std::ptrdiff_t(opensAt + streamFrames - from));
    EXPECT_TRUE(heard == expected(from, streamFrames)) << "the track's audio is the stream's from its opening on";
  }
}

// Audio the ring had no room for is lost: the stretch it leaves is an overrun, also when no chunk
// gets in after it before the recording pauses or ends.
TEST_F(SessionLateAudioTest, AudioTheRingRefusedIsAnOverrunAlsoWhenTheRecordingEndsOrPausesBehindIt) {
  struct Case {
    const char* what;
    bool pause;  // else it finishes
  };
  const std::vector<Case> cases = {{"the recording finishes", false}, {"the recording pauses", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    forget();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    // 30 s of audio while the session does not drain: more than the ring holds.
    std::int64_t refused = 0;
    for (int k = 0; k < 300; ++k) {
      std::vector<float> samples(4'800, 0.25f);
      if (!engine_->microphone->ring->push(start + k * 0.1, Stream::rate, samples)) ++refused;
    }
    ASSERT_GT(refused, 0);
    advance(30);
    session->tick();
    if (c.pause) session->pause();
    const auto final = session->finish(RecordingDetails::EndReason::finished);

    const double kept = 30 - double(refused) / 10;
    ASSERT_EQ(final.tracks.size(), 2u);
    const auto& silences = final.tracks[0].silences;
    ASSERT_EQ(silences.size(), 1u);
    EXPECT_EQ(silences[0].cause, Cause::overrun);
    EXPECT_NEAR(silences[0].at.value, kept, 1e-6);
    EXPECT_NEAR(silences[0].length.value, 30 - kept, 1e-6);
  }
}

}  // namespace
