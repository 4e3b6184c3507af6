#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"

namespace storetest {
namespace {

using State = RecordingDetails::State;

class CrashLeftovers : public StoreTest {};

TEST_F(CrashLeftovers, TheScanRemovesTemporaryFilesOfDetailsWritesAKillCutShort) {
  Path folder = recordFolder(own_, "2024-03-05 093000", details("2024-03-05T09:30:00.000+01:00"));
  track(folder / "microphone.caf", 48'000, 100);
  ASSERT_TRUE(base::files::writeAtomically(folder / ".details.json.tmp-a1b2c3", std::string_view("{\"half")));
  // A folder whose very first details write was cut short holds nothing else.
  ASSERT_TRUE(base::files::makeFolders(own_ / "2024-03-05 100000"));
  ASSERT_TRUE(base::files::writeAtomically(own_ / "2024-03-05 100000/.details.json.tmp-d4e5f6", std::string_view("{")));
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_EQ(base::files::listFolder(folder), (std::vector<std::string>{"details.json", "microphone.caf"}));
  EXPECT_EQ(base::files::listFolder(own_ / "2024-03-05 100000"), std::vector<std::string>{});
}

TEST_F(CrashLeftovers, AStartCutShortBeforeOrAfterItsTracksIsFinishedByTheScan) {
  struct Case {
    const char* name;
    std::vector<const char*> tracksMade;  // the track files the start made before the kill
    double length;
  };
  const std::vector<Case> cases{
      {"killed before the tracks were made", {}, 0},
      {"killed after one track header", {"microphone.caf"}, 0},
      {"killed after both track headers", {"microphone.caf", "system.caf"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(own_);
    // The first details of a start: recording, listing no track yet.
    auto first = details("2024-03-05T10:00:00.000+01:00", State::recording);
    first.tracks.clear();
    Path folder = recordFolder(own_, "2024-03-05 100000", first);
    for (const char* name : c.tracksMade) track(folder / name, 48'000, 0);

    auto scan = store_->scan(std::nullopt, false, ScanTrigger::launch);
    EXPECT_EQ(scan.recovered, 1);
    auto after = DetailsStore::read(folder).value();
    EXPECT_EQ(after.state, State::finished);
    EXPECT_EQ(after.endReason, RecordingDetails::EndReason::recovered);
    EXPECT_EQ(after.length, Seconds(c.length));
    EXPECT_EQ(after.tracks.size(), c.tracksMade.size()) << "a track made is listed";
  }
}

TEST_F(CrashLeftovers, RecoveryPadsOnlyUpToTheLengthTheRecordingCanHaveHad) {
  // A long track would make the other grow by gigabytes: the disk says there is room for 1 MiB.
  store_ = makeStore([](const Path&) { return std::optional<std::int64_t>(CAFWriter::repairReserveBytes + (1 << 20)); });
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  d.updatedAt = at("2024-03-05T10:00:20.000+01:00");  // the last write, 20 s in
  d.length = Seconds(20);
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  track(folder / "microphone.caf", 1'000, 15'000);
  // A sparse "system" track of a week less a second at 768 kHz: almost a terabyte by its size.
  track(folder / "system.caf", 768'000, 0);
  const std::int64_t sparseFrames = std::int64_t(7 * 24 * 3600 - 1) * 768'000;
  std::filesystem::resize_file(folder / "system.caf", std::uintmax_t(CAFWriter::headerSize + sparseFrames * 2));

  store_->scan(std::nullopt, false, ScanTrigger::launch);
  const double plausible = 20 + RecordingStore::plausibleMarginSeconds;
  auto after = DetailsStore::read(folder).value();
  EXPECT_EQ(after.state, State::finished);
  EXPECT_EQ(after.length, Seconds(plausible));
  EXPECT_EQ(CAFWriter::inspect(folder / "microphone.caf")->frames, std::int64_t(plausible * 1'000))
      << "padded to what the recording can have lasted, not to the long track";
  EXPECT_EQ(CAFWriter::inspect(folder / "system.caf")->frames, sparseFrames) << "the long track is not cut";
}

TEST(PlausibleLength, TheDetailsBoundHowLongAnInterruptedRecordingRan) {
  struct Case {
    const char* name;
    const char* updatedAt;
    double length;
    std::vector<double> cuts;
    double expected;
  };
  const std::vector<Case> cases{
      {"the wall time to the last update", "2024-03-05T10:30:00.000+01:00", 0, {}, 1800},
      {"less the cuts", "2024-03-05T10:30:00.000+01:00", 0, {600, 300}, 900},
      {"the length written when the wall clock went back", "2024-03-05T09:00:00.000+01:00", 1200, {}, 1200},
      {"nothing known", "2024-03-05T10:00:00.000+01:00", 0, {}, 0},
  };
  for (const auto& c : cases) {
    auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
    d.updatedAt = at(c.updatedAt);
    d.length = Seconds(c.length);
    for (double cut : c.cuts) d.cuts.push_back({Seconds(0), Seconds(cut), RecordingDetails::Cut::Cause::pause});
    EXPECT_DOUBLE_EQ(RecordingStore::longestPlausibleSeconds(d), c.expected + RecordingStore::plausibleMarginSeconds)
        << c.name;
  }
}

}  // namespace
}  // namespace storetest
