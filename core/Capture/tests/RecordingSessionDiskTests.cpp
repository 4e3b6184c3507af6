#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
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

  std::shared_ptr<SlowDisk> disk_ = std::make_shared<SlowDisk>();
};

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
