/*
 * Tests what a scan does with the remains of recordings that a kill cut short: temporary files,
 * folders without audio, and interrupted recordings that need repair. Most tests build folders
 * under `own_`, scan through `store_`, and then compare the disk, the returned recordings and the
 * entries in `log_->unstarted`. Each removal expected here has a counterpart that must stay, so a
 * scan that takes too much fails as surely as one that takes too little. The last test needs no
 * folders and checks the length estimate alone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/Trash.hpp"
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
  // Once this temporary file is gone the folder is empty and still named like a record, so the one
  // scan below has to do both: remove the file, then the folder.
  ASSERT_TRUE(base::files::writeAtomically(own_ / "2024-03-05 100000/.details.json.tmp-d4e5f6", std::string_view("{")));
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_EQ(base::files::listFolder(folder), (std::vector<std::string>{"details.json", "microphone.caf"}));
  EXPECT_FALSE(std::filesystem::exists(own_ / "2024-03-05 100000")) << "what is left of it is no record";
}

// Moves what it is given into a folder of its own, or fails when told to.
class FolderTrash final : public Trash {
 public:
  explicit FolderTrash(Path into) : into_(std::move(into)) { std::filesystem::create_directories(into_); }
  base::files::FileResult<void> trash(const Path& item) override {
    // A failure here sends `takeAway` on to its last resort, deleting the known files one by one
    // and then the folder.
    if (fails) return std::unexpected(base::files::FileError{EACCES, "trash", item.string()});
    return base::files::moveItem(item, into_ / item.filename());
  }
  bool fails = false;

 private:
  Path into_;
};

TEST_F(CrashLeftovers, AStartCutShortBeforeAnyAudioLeavesNoRecordBehind) {
  struct Case {
    const char* name;
    bool details;                         // the first details were written
    std::vector<const char*> tracksMade;  // the track headers the start made before the kill
    bool trashWorks;
  };
  const std::vector<Case> cases{
      {"killed during the first details write", false, {}, true},
      {"killed before the tracks were made", true, {}, true},
      {"killed after one track header", true, {"microphone.caf"}, true},
      {"killed after both track headers", true, {"microphone.caf", "system.caf"}, true},
      {"with no trash to move it to, removed", true, {"microphone.caf", "system.caf"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same folder name, so an item trashed by an earlier case would falsify
    // the check on the trash below.
    std::filesystem::remove_all(root_ / "trash");
    auto trash = std::make_shared<FolderTrash>(root_ / "trash");
    trash->fails = !c.trashWorks;
    store_ = makeStore();
    store_->setTrash(trash);
    // Emptied for each case, because the count of exactly one entry is checked per case.
    log_->unstarted.clear();
    Path folder = own_ / "2024-03-05 100000";
    std::filesystem::create_directories(folder);
    if (c.details) {
      auto first = details("2024-03-05T10:00:00.000+01:00", State::recording);
      first.tracks.clear();  // the first details of a start list no track yet
      recordFolder(own_, "2024-03-05 100000", first);
    }
    // Zero frames leave a file of the header alone, the largest size at which a track still counts
    // as holding no audio.
    for (const char* name : c.tracksMade) track(folder / name, 48'000, 0);

    // The second scan shows that nothing comes back and, with the log count below, that the
    // removal is not logged again.
    for (int scan = 0; scan < 2; ++scan) {
      const auto scanned = store_->scan(std::nullopt, false, ScanTrigger::launch);
      EXPECT_TRUE(scanned.recordings.empty()) << "scan " << scan;
      EXPECT_EQ(scanned.recovered, 0);
    }
    // In the case with a failing trash, `rmdir` first fails on the full folder, then the details
    // and both tracks are deleted, and the second `rmdir` succeeds; that is why "removed" is true
    // there too.
    EXPECT_FALSE(std::filesystem::exists(folder));
    // An empty folder is simply removed; one with files goes to the trash while there is one.
    EXPECT_EQ(std::filesystem::exists(root_ / "trash/2024-03-05 100000"), c.details && c.trashWorks);
    ASSERT_EQ(log_->unstarted.size(), 1u) << "logged once";
    EXPECT_EQ(log_->unstarted[0].first, RecordingFolderName::startTime("2024-03-05 100000"));
    EXPECT_TRUE(log_->unstarted[0].second);
  }
}

TEST_F(CrashLeftovers, AFolderWithAnythingRecordedOrNotOursIsLeftAsARecord) {
  auto interrupted = [] {
    auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
    d.tracks.clear();
    return d;
  };
  // Made once, outside the cases, so that the scan below can be given the very id that the last
  // listed case writes into its details.
  const auto running = interrupted();
  struct Case {
    const char* name;
    std::function<void(const Path& folder)> make;
    bool listed;  // else left where it is, unlisted
  };
  const std::vector<Case> cases{
      {"a track with a second of audio",
       [&](const Path& folder) {
         recordFolder(folder.parent_path(), folder.filename(), interrupted());
         // 48,000 frames of two bytes put 96,000 bytes behind the header, so `trackHoldsNoAudio`
         // is false.
         track(folder / "microphone.caf", 48'000, 48'000);
       },
       true},
      {"a file of the person's own beside the details",
       [&](const Path& folder) {
         recordFolder(folder.parent_path(), folder.filename(), interrupted());
         // The name is neither a track's nor that of a details file, which is enough for
         // `holdsNothingRecorded` to refuse the folder. A failed assertion here leaves the lambda,
         // not the test.
         ASSERT_TRUE(base::files::writeAtomically(folder / "notes.txt", std::string_view("agenda")));
       },
       true},
      {"an imported record not yet finished",
       [&](const Path& folder) {
         auto d = interrupted();
         // An origin other than `recorded` is refused at the first check, before the folder is
         // looked at.
         d.source = RecordingDetails::Origin::file;
         recordFolder(folder.parent_path(), folder.filename(), d);
       },
       true},
      {"the recording being captured, before its tracks",
       [&](const Path& folder) { recordFolder(folder.parent_path(), folder.filename(), running); }, true},
      {"an empty folder named as no record is", [](const Path&) {}, false},
  };
  store_->setTrash(std::make_shared<FolderTrash>(root_ / "trash"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(own_);
    // The one unlisted case is also the one that needs another name: "Meeting notes" gives no
    // start time, so `isEmptyRecordFolder` is false although the folder is empty.
    const bool recordName = c.listed;
    Path folder = own_ / (recordName ? "2024-03-05 100000" : "Meeting notes");
    std::filesystem::create_directories(folder);
    c.make(folder);
    const auto scanned = store_->scan(running.id, true, ScanTrigger::launch);
    EXPECT_EQ(scanned.recordings.size(), c.listed ? 1u : 0u);
    EXPECT_TRUE(std::filesystem::exists(folder));
  }
  EXPECT_TRUE(log_->unstarted.empty());

  // The folder this store just made for a recording starting in it is not taken either.
  std::filesystem::remove_all(own_);
  // Empty and named like a record, this folder meets `isEmptyRecordFolder`; what keeps it is that
  // this same store made it.
  const auto made = store_->makeRecordFolder(own_, at("2024-03-05T10:00:00.000+01:00"));
  ASSERT_TRUE(made);
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_TRUE(std::filesystem::exists(*made));
  EXPECT_TRUE(log_->unstarted.empty());
}

TEST_F(CrashLeftovers, AScanInTheMomentARecordFolderIsMadeLeavesItToTheRecordingStartingThere) {
  // The scan runs once the folder exists on disk, before the maker has returned it: the moment a
  // scan on another thread can list it before the recording writes anything.
  Path leftover = own_ / "2024-03-05 100000";
  // Occupies the first name, so that the maker has to go on to the one ending in " 2".
  std::filesystem::create_directories(leftover);  // an earlier run's start cut short, same second
  // A list instead of a flag: comparing it with `{true}` checks both that the folder survived and
  // that the callback ran exactly once.
  std::vector<bool> existedAfterTheScan;
  store_->setAfterRecordFolderMade([&](const Path& folder) {
    store_->scan(std::nullopt, false, ScanTrigger::watch);
    existedAfterTheScan.push_back(std::filesystem::is_directory(folder));
  });
  const auto made = store_->makeRecordFolder(own_, at("2024-03-05T10:00:00.000+01:00"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->filename(), "2024-03-05 100000 2");
  EXPECT_EQ(existedAfterTheScan, std::vector<bool>{true});
  EXPECT_TRUE(std::filesystem::is_directory(*made));
  // The name it tried first and found taken is not counted as made here: that leftover goes.
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // Checked before the next scan, so the entry stems from the scan inside the callback.
  ASSERT_EQ(log_->unstarted.size(), 1u);
  // The callback scans again and writes to a local of this test, so it is taken off before going
  // on.
  store_->setAfterRecordFolderMade(nullptr);
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_TRUE(std::filesystem::is_directory(*made)) << "still the recording's until this run ends";
}

TEST_F(CrashLeftovers, ARecordOfNothingThatAnEarlierRecoveryFinishedIsTakenAwayToo) {
  auto finishedEmpty = details("2024-03-05T10:00:00.000+01:00");
  finishedEmpty.tracks.clear();
  finishedEmpty.endReason = RecordingDetails::EndReason::recovered;
  finishedEmpty.length = Seconds(0);
  Path folder = recordFolder(own_, "2024-03-05 100000", finishedEmpty);
  // Differs from the first record in its id and its end reason only, so the end reason must be
  // what decides: `detailsLookUnstarted` accepts a finished record only when it was `recovered`.
  auto finishedByHand = finishedEmpty;
  finishedByHand.id = base::UUID::random();
  finishedByHand.endReason = RecordingDetails::EndReason::finished;
  Path kept = recordFolder(own_, "2024-03-05 110000", finishedByHand);
  const auto scanned = store_->scan(std::nullopt, false, ScanTrigger::launch);
  ASSERT_EQ(scanned.recordings.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(kept)) << "a record its owner finished is the owner's, however short";
}

TEST_F(CrashLeftovers, RecoveryPadsOnlyUpToTheLengthTheRecordingCanHaveHad) {
  // A long track would make the other grow by gigabytes: the disk says there is room for 1 MiB.
  store_ =
      makeStore([](const Path&) { return std::optional<std::int64_t>(CAFWriter::repairReserveBytes + (1 << 20)); });
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  // The wall time from start to last update and the written length agree on 20 s, so the expected
  // bound is 20 s plus the margin.
  d.updatedAt = at("2024-03-05T10:00:20.000+01:00");  // the last write, 20 s in
  d.length = Seconds(20);
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  // 15,000 frames at 1,000 a second are 15 s, shorter than the bound, so this track has to be
  // padded.
  track(folder / "microphone.caf", 1'000, 15'000);
  // A sparse "system" track of a week less a second at 768 kHz: almost a terabyte by its size.
  track(folder / "system.caf", 768'000, 0);
  // 604,799 s times 768,000 is 464,485,632,000 frames, beyond 32 bits; hence the conversion before
  // multiplying.
  const std::int64_t sparseFrames = std::int64_t(7 * 24 * 3600 - 1) * 768'000;
  // Growing the file this way writes no audio, and a file system with sparse files stores the gap
  // without using disk space. Matching this length would take the microphone track to about 1.2
  // GB, far more than the 1 MiB of room.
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
    // Without the margin, which is added in the comparison below.
    double expected;
  };
  // From 10:00 to 10:30 are 1,800 s, and cuts of 600 s and 300 s leave 900 s. In the third case
  // the last update lies an hour before the start, so the wall time is of no use and the written
  // 1,200 s count.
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
    // The cuts all start at 0 and so overlap, yet the table expects their sum of 900 s to be taken
    // off, not the 600 s they cover together.
    for (double cut : c.cuts) d.cuts.push_back({Seconds(0), Seconds(cut), RecordingDetails::Cut::Cause::pause});
    EXPECT_DOUBLE_EQ(RecordingStore::longestPlausibleSeconds(d), c.expected + RecordingStore::plausibleMarginSeconds)
        << c.name;
  }
}

}  // namespace
}  // namespace storetest
