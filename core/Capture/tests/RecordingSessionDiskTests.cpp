#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/DetailsStore.hpp"

namespace {

using namespace sessiontest;

// A disk whose details writes wait until the test lets them go: as slow as the test wants, and
// never slower than a minute, so a session that waits for it fails the test instead of hanging it.
struct SlowDisk {
  std::mutex mutex;
  std::condition_variable changed;
  bool slow = false;
  bool open = false;
  int held = 0;
  bool outwaited = false;  // a write waited out its minute: something waited for the disk

  void write() {
    std::unique_lock lock(mutex);
    if (!slow) return;
    ++held;
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return open; })) outwaited = true;
  }
  bool waitUntilHeld() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return held > 0; });
  }
  void letGo() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class RecordingSessionDiskTest : public RecordingSessionTest {
 protected:
  void useSlowDisk() {
    adjust_ = [this](RecordingSession::Dependencies& d) {
      d.writeDetailsFile = [disk = disk_, userID = d.userID](const RecordingDetails& details, const fs::path& folder) {
        disk->write();
        return DetailsStore::write(details, folder, userID);
      };
    };
  }
  // Half a second of a tone from both sources in chunks of 10 ms, as a sound server hands it over,
  // then a beat.
  void recordHalfASecond(RecordingSession& session) {
    for (auto* source : {engine_->microphone.get(), engine_->system.get()}) {
      const double at = host();
      for (int i = 0; i < 50; ++i) {
        std::vector<float> samples(480, 0.25f);
        ASSERT_TRUE(source->ring->push(at + i * 0.01, 48'000, samples));
      }
    }
    advance(0.5);
    session.tick();
  }

  // Copies put in place go at once; their flushes wait as the disk says.
  void useSlowFlush() {
    adjust_ = [this](RecordingSession::Dependencies& d) {
      d.flushDetailsFile = [disk = disk_](const fs::path&) -> std::expected<void, marlowgate::FormatFailure> {
        disk->write();
        return {};
      };
      d.detailsWritten = [this](const RecordingDetails& details, const fs::path&) {
        std::lock_guard lock(writtenMutex_);
        written_.push_back(details);
        writtenChanged_.notify_all();
      };
    };
  }
  // Waits until the session has put in place a copy that `holds`: 20 s at most, well within the
  // minute the slow disk holds a write, so that a copy held behind it is seen as held.
  bool waitUntilWritten(const std::function<bool(const RecordingDetails&)>& holds) {
    std::unique_lock lock(writtenMutex_);
    return writtenChanged_.wait_for(lock, std::chrono::seconds(20),
                                    [&] { return std::any_of(written_.begin(), written_.end(), holds); });
  }
  // A tone from `from` up to `to` host seconds, in chunks of 10 ms.
  static void deliver(FakeSource& source, double from, double to) {
    for (double at = from; at < to - 1e-9; at += 0.01) {
      std::vector<float> samples(480, 0.25f);
      ASSERT_TRUE(source.ring->push(at, 48'000, samples));
    }
  }

  std::shared_ptr<SlowDisk> disk_ = std::make_shared<SlowDisk>();
  std::mutex writtenMutex_;
  std::condition_variable writtenChanged_;
  std::vector<RecordingDetails> written_;
};

// Where each track's late first sound lies: the silence before it, as the details list it.
std::optional<double> leadingSilence(const RecordingDetails& details, Source source) {
  for (const auto& track : details.tracks)
    if (track.source == source && !track.silences.empty() && track.silences[0].cause == Cause::lateFirstSound &&
        track.silences[0].at.value == 0)
      return track.silences[0].length.value;
  return std::nullopt;
}

// A kill leaves the details last put in place; a flush (which a busy disk stretches to a second)
// only guards them against a power cut. The silence before a late first sound is in place as soon
// as it is known, while the copy that listed the other track's is still being flushed.
TEST_F(RecordingSessionDiskTest, EachLateFirstSoundIsInPlaceWhileAnOlderCopyIsStillBeingFlushed) {
  struct Case {
    const char* what;
    double microphoneAfter;  // seconds from the start to each source's first audio
    double systemAfter;
  };
  const std::vector<Case> cases = {
      {"the microphone comes last", 0.3, 0.1},
      {"the system audio comes last", 0.1, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    disk_ = std::make_shared<SlowDisk>();
    written_.clear();
    useSlowFlush();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, true).has_value());
    disk_->slow = true;
    // The first source's first audio: its silence goes in place and its flush is held.
    const bool microphoneFirst = c.microphoneAfter < c.systemAfter;
    auto& first = microphoneFirst ? *engine_->microphone : *engine_->system;
    auto& last = microphoneFirst ? *engine_->system : *engine_->microphone;
    const double firstAt = start + std::min(c.microphoneAfter, c.systemAfter);
    const double lastAt = start + std::max(c.microphoneAfter, c.systemAfter);
    deliver(first, firstAt, start + 0.2);
    advance(0.2);
    session->tick();
    ASSERT_TRUE(disk_->waitUntilHeld());
    // The last source's first audio, while that flush is held.
    deliver(first, start + 0.2, start + 0.5);
    deliver(last, lastAt, start + 0.5);
    advance(0.3);
    session->tick();
    const auto bothListed = [](const RecordingDetails& details) {
      return leadingSilence(details, Source::microphone) && leadingSilence(details, Source::system);
    };
    EXPECT_TRUE(waitUntilWritten(bothListed)) << "the copy waited for the older one's flush";

    // What a kill now would leave for the next scan.
    const auto onDisk = DetailsStore::read(folder_);
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_NEAR(leadingSilence(*onDisk, Source::microphone).value_or(-1), c.microphoneAfter, 0.001);
    EXPECT_NEAR(leadingSilence(*onDisk, Source::system).value_or(-1), c.systemAfter, 0.001);
    {
      std::lock_guard lock(disk_->mutex);
      EXPECT_FALSE(disk_->outwaited);
    }
    disk_->letGo();
    (void)session->finish(RecordingDetails::EndReason::finished);
  }
}

TEST_F(RecordingSessionDiskTest, ADetailsWriteHeldBySlowDiskNeverHoldsTheDrainingOfTheRings) {
  useSlowDisk();
  auto session = make();
  ASSERT_TRUE(session->start(true, true).has_value());
  disk_->slow = true;
  for (int i = 0; i < 20; ++i) recordHalfASecond(*session);  // the beat at 10 s writes the details
  ASSERT_TRUE(disk_->waitUntilHeld());
  for (int i = 0; i < 40; ++i) recordHalfASecond(*session);
  const auto lengths = session->trackLengths();
  {
    std::lock_guard lock(disk_->mutex);
    EXPECT_FALSE(disk_->outwaited) << "a beat waited for the details write";
    EXPECT_FALSE(disk_->open);
  }
  EXPECT_NEAR(lengths.at(Source::microphone), 30, 0.01) << "20 s were drained while the write was held";
  EXPECT_NEAR(lengths.at(Source::system), 30, 0.01);

  disk_->letGo();
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_FALSE(logged("capture.overrun"));
  EXPECT_FALSE(logged("capture.chunk_dropped"));
  ASSERT_EQ(final.tracks.size(), 2u);
  for (const auto& track : final.tracks) {
    EXPECT_NEAR(track.length.value, 30, 0.01);
    EXPECT_TRUE(track.silences.empty()) << "the track runs on without a gap";
  }
  EXPECT_EQ(DetailsStore::read(folder_)->state, RecordingDetails::State::finished) << "the last copy is on disk";
}

}  // namespace

namespace {

using namespace sessiontest;

TEST_F(RecordingSessionTest, APauseIsOnDiskAtOnceSoACrashInItKeepsIt) {
  auto session = make();
  ASSERT_TRUE(session->start(true, true).has_value());
  beat(*session, 3);
  session->pause();
  advance(120);
  // What a crash now would leave for the next scan.
  const auto onDisk = DetailsStore::read(folder_).value();
  ASSERT_EQ(onDisk.cuts.size(), 1u);
  EXPECT_EQ(onDisk.cuts[0].cause, RecordingDetails::Cut::Cause::pause);
  EXPECT_NEAR(onDisk.cuts[0].at.value, 3, 0.06);
  EXPECT_EQ(onDisk.state, RecordingDetails::State::recording);
  session->resume();
  beat(*session, 1);
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  ASSERT_EQ(final.cuts.size(), 1u) << "the written open pause is not counted twice";
  EXPECT_NEAR(final.cuts[0].wallLength.value, 120, 0.1);
}

}  // namespace
