// The folder of downloaded copies: where each copy lies, and the rule that removes the least
// recently played ones while the disk is short of free space.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Playback/PlayedRecord.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using State = RecordingFileState;
using Source = RecordingFileSource;

class QuietDownloadsStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

// Answers the free counts it was given, one per question, then the last one again.
class ScriptedDisk final : public DiskSpace {
 public:
  // Mutable, like the count below, because `freeBytes` is const. It must hold at least one answer
  // before the disk is asked, as `front()` of an empty deque is undefined.
  mutable std::deque<std::optional<std::int64_t>> answers;
  mutable int asked = 0;
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override {
    ++asked;
    auto answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }
};

// Pads the number to the twelve digits of the last group, so 7 ends in `000000000007` and 900 in
// `000000000900`. The same number always gives the same ID, which lets tests tell rows apart and
// compare whole paths.
base::UUID downloadsID(int n) {
  return *base::UUID::fromText("00000000-0000-4000-8000-" + std::string(12 - std::to_string(n).size(), '0') +
                               std::to_string(n));
}

// Runs against a real store and real files in a temporary folder, with the clock, the free space
// and the event sink under the test's control. The copies' state lives in the store and on disk,
// so `downloads()` can build a new object for each call.
class DownloadedRecordingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the X's in place, so the pattern must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tallowmere-downloads-XXXXXX";
    data_ = ::mkdtemp(pattern);
    auto opening =
        RecordStore::open(data_ / "store.sqlite", downloadsID(900), std::make_shared<QuietDownloadsStoreLog>(), clock_);
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store_ = std::get<RecordStore::Ready>(opening).store;
  }
  void TearDown() override {
    // Lets go of the fixture's store before the folder holding its database is deleted.
    store_.reset();
    fs::remove_all(data_);
  }

  fs::path root() const { return DownloadedRecordings::root(data_); }
  DownloadedRecordings downloads(std::int64_t threshold = DownloadedRecordings::minimumFreeBytes) {
    return DownloadedRecordings(
        store_, root(), disk_, clock_, [this](const TallowmereEvent& event) { events_.push_back(event); }, threshold);
  }

  // A downloaded copy of file n, its file written under the root; played `playedSecondsAgo` ago.
  RecordingFileRow copy(int n, std::optional<int> playedSecondsAgo = std::nullopt, std::int64_t size = 10) {
    RecordingFileRow row;
    row.id = downloadsID(n);
    row.recordID = downloadsID(100 + n);
    row.fileName = "microphone.caf";
    row.source = Source::downloaded;
    row.state = State::downloaded;
    row.size = size;
    row.accountID = downloadsID(500);
    row.downloadedAt = marlowgate::Timestamp{1'000, 0};
    if (playedSecondsAgo)
      row.lastPlayedAt = marlowgate::Timestamp::inLocalZone(clock_->now() - std::chrono::seconds(*playedSecondsAgo));
    put(row);
    EXPECT_TRUE(base::files::makeFolders(DownloadedRecordings::place(row, root())->parent_path()));
    EXPECT_TRUE(base::files::writeAtomically(*DownloadedRecordings::place(row, root()), std::string_view("bytes")));
    return row;
  }
  // Writing a row whose ID is already stored replaces its values; tests change a copy's state or
  // source this way.
  void put(const RecordingFileRow& row) {
    ASSERT_EQ(store_->sync().putRecordingFile(row, marlowgate::Timestamp{2000, 0}), RecordStore::Outcome::done);
  }
  bool isThere(const RecordingFileRow& row) { return base::files::exists(*DownloadedRecordings::place(row, root())); }
  RecordingFileRow stored(const RecordingFileRow& row) {
    // A row that is not in the store comes back as a default one.
    return store_->sync().recordingFile(row.id).value_or(RecordingFileRow{});
  }
  // Forgetting has two halves: the file is gone, and the row stays in the store but is back to
  // `onService`, without source, download time or finished parts.
  bool wasForgotten(const RecordingFileRow& row) {
    auto now = stored(row);
    return !isThere(row) && now.state == State::onService && !now.source && !now.downloadedAt && now.partsDone == 0;
  }

  fs::path data_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<ScriptedDisk> disk_ = std::make_shared<ScriptedDisk>();
  std::vector<TallowmereEvent> events_;
};

// The free space is asked again after a removal while copies are left. In the first case
// 7,999,999,999 is one byte below the threshold, one copy goes, and the second answer ends the
// pass. On the disk that stays short the third removal leaves no candidate, so there is no fourth
// question.
TEST_F(DownloadedRecordingsTest, RemovesCopiesOnlyWhileTheDiskIsBelowTheThreshold) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::int64_t>> free;
    std::int64_t removed;
    int asked;
  };
  const std::vector<Case> cases{
      {"one byte short removes one, then asks again", {7'999'999'999, 8'000'000'000}, 1, 2},
      {"exactly the threshold removes nothing", {8'000'000'000}, 0, 1},
      {"an unknown free space removes nothing", {std::nullopt}, 0, 1},
      {"a disk that stays short empties the folder", {1'000}, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, since an earlier case may have removed some of them.
    const auto rows = std::vector{copy(1), copy(2), copy(3)};
    disk_->answers.assign(c.free.begin(), c.free.end());
    disk_->asked = 0;
    events_.clear();
    EXPECT_EQ(downloads().makeRoom({}), c.removed);
    EXPECT_EQ(disk_->asked, c.asked);
    // The copies were never played, so they go in stored order: the first `removed` rows are
    // forgotten and the rest untouched.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(wasForgotten(rows[i]), std::int64_t(i) < c.removed) << i;
    if (c.removed == 0) {
      EXPECT_TRUE(events_.empty());
    } else {
      // One event covers the whole pass, carrying the number of copies, however many were removed.
      ASSERT_EQ(events_.size(), 1u);
      EXPECT_EQ(events_.front(), events::downloadedRecordingsRemoved(c.removed, usage::RemovedBy::space));
    }
  }
}

TEST_F(DownloadedRecordingsTest, NeverPlayedCopiesGoFirstInStoredOrderAndKeptOnesArePassedOver) {
  const auto playedAMinuteAgo = copy(1, 60);
  const auto neverFirst = copy(2);
  const auto neverSecond = copy(3);
  const auto playedNow = copy(4, 0);

  // Two removals: the two never-played copies, in the order stored.
  disk_->answers = {1, 1, 9'000'000'000};
  EXPECT_EQ(downloads().makeRoom({}), 2);
  EXPECT_TRUE(wasForgotten(neverFirst) && wasForgotten(neverSecond));
  EXPECT_TRUE(isThere(playedAMinuteAgo) && isThere(playedNow));

  // Keeping the earlier played copy, the next one in line goes instead.
  disk_->answers = {1, 9'000'000'000};
  // The copy played a minute ago would be next, but its ID is in the kept set, so the one played
  // just now goes although it is the most recent.
  EXPECT_EQ(downloads().makeRoom({playedAMinuteAgo.id}), 1);
  EXPECT_TRUE(isThere(playedAMinuteAgo));
  EXPECT_TRUE(wasForgotten(playedNow));
  EXPECT_EQ(stored(playedNow).lastPlayedAt, playedNow.lastPlayedAt);  // forgetting keeps when it was played
}

TEST_F(DownloadedRecordingsTest, KeptCopiesDownloadsInProgressAndOwnFilesAreNeverCandidates) {
  const auto kept = copy(1);
  auto downloading = copy(2);
  downloading.state = State::downloading;
  put(downloading);
  auto recorded = copy(3);
  recorded.source = Source::recorded;
  // The file still lies in the downloads folder; the row's source alone takes it out of the
  // candidates.
  put(recorded);
  disk_->answers = {1};
  EXPECT_EQ(downloads().makeRoom({kept.id}), 0);
  EXPECT_EQ(disk_->asked, 0);  // nothing to remove: the disk is never asked
  EXPECT_TRUE(isThere(kept) && isThere(downloading) && isThere(recorded));
  EXPECT_EQ(stored(downloading).state, State::downloading);
}

TEST_F(DownloadedRecordingsTest, TheCopiesOfTheRecordInThePlayerStayWhileItIsLoaded) {
  // Both tracks of the played record, least recently played of all, and another record's copy.
  const auto microphone = copy(1);
  auto system = copy(2);
  system.recordID = microphone.recordID;
  system.fileName = "system.caf";
  put(system);
  ASSERT_TRUE(base::files::writeAtomically(*DownloadedRecordings::place(system, root()), std::string_view("bytes")));
  const auto other = copy(3, 0);
  auto played = std::make_shared<PlayedRecord>();
  // One object serves both passes, because `keepPlayed` ties it to `played` and the second pass
  // must see the change made there.
  auto keepingPlayed = downloads();
  keepingPlayed.keepPlayed(played);

  played->set(microphone.recordID);
  // The single answer repeats, so the disk stays short throughout. That just one copy goes is
  // therefore due to the loaded record, not to space gained.
  disk_->answers = {1};
  EXPECT_EQ(keepingPlayed.makeRoom({}), 1);
  EXPECT_TRUE(isThere(microphone) && isThere(system));
  EXPECT_TRUE(wasForgotten(other));

  // Closed in the player, the record's copies are candidates again.
  played->set(std::nullopt);
  EXPECT_EQ(keepingPlayed.makeRoom({}), 2);
  EXPECT_TRUE(wasForgotten(microphone) && wasForgotten(system));
}

// Sizes come from the rows: 10 + 20 gives 30, although the files hold five bytes each and the
// second one is already gone. A missing file does not keep its row from being forgotten or counted
// in the event. With nothing to remove, no event is sent.
TEST_F(DownloadedRecordingsTest, RemovingAllAtThePersonsRequestGivesTheRecordedSizes) {
  EXPECT_EQ(downloads().removeAll(), 0);
  EXPECT_TRUE(events_.empty());

  const auto first = copy(1, std::nullopt, 10);
  const auto second = copy(2, std::nullopt, 20);
  (void)base::files::removeItem(*DownloadedRecordings::place(second, root()));  // its file is gone already
  EXPECT_EQ(downloads().bytes(), 30);
  EXPECT_EQ(downloads().removeAll(), 30);
  EXPECT_TRUE(wasForgotten(first) && wasForgotten(second));
  EXPECT_EQ(downloads().bytes(), 0);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_.front(), events::downloadedRecordingsRemoved(2, usage::RemovedBy::person));
}

// Each case changes `asked`, the row handed to `remove`, while `row` keeps the original values to
// find the file and compare the stored row with.
TEST_F(DownloadedRecordingsTest, RemovingOneCopyTouchesOnlyADownloadedRowsOwnFile) {
  struct Case {
    const char* name;
    std::function<void(RecordingFileRow&)> change;
    bool withRoot;
    bool removed;
  };
  const std::vector<Case> cases{
      {"a downloaded copy", [](RecordingFileRow&) {}, true, true},
      {"no downloads folder", [](RecordingFileRow&) {}, false, false},
      {"not a downloaded copy", [](RecordingFileRow& row) { row.source = Source::recorded; }, true, false},
      {"an empty name would be the record's folder", [](RecordingFileRow& row) { row.fileName.clear(); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = copy(1);
    auto asked = row;
    c.change(asked);
    DownloadedRecordings::remove(asked, c.withRoot ? std::optional(root()) : std::nullopt);
    EXPECT_EQ(!isThere(row), c.removed);
    // The record's folder must outlive the removal in every case, above all the one with the empty
    // file name.
    EXPECT_TRUE(base::files::exists(DownloadedRecordings::place(row, root())->parent_path()));
    EXPECT_EQ(stored(row), row);  // the caller writes the row
  }
}

// A row without an account lies under the all-zero ID, so the path keeps its depth of account,
// record and file. A name that is empty, goes upwards or contains a separator has no place at all.
TEST_F(DownloadedRecordingsTest, CopiesLieUnderAccountAndRecordAndOnlyUnderPlainNames) {
  RecordingFileRow row;
  row.recordID = downloadsID(7);
  row.fileName = "system.caf";
  EXPECT_EQ(DownloadedRecordings::place(row, "/d"),
            fs::path("/d/00000000-0000-0000-0000-000000000000/00000000-0000-4000-8000-000000000007/system.caf"));
  row.accountID = downloadsID(5);
  EXPECT_EQ(DownloadedRecordings::place(row, "/d"),
            fs::path("/d/00000000-0000-4000-8000-000000000005/00000000-0000-4000-8000-000000000007/system.caf"));
  for (const char* name : {"", "..", "../system.caf", "a/system.caf"}) {
    row.fileName = name;
    EXPECT_FALSE(DownloadedRecordings::place(row, "/d")) << name;
  }
}

// Goes further than making room: deleted rows and unfinished downloads are reset too, and a file
// that no row knows goes with the folder. This form takes just the root and the store, so it has
// no event sink, and the fixture's list stays empty.
TEST_F(DownloadedRecordingsTest, SigningOutRemovesTheWholeFolderAndForgetsEveryDownloadedRow) {
  const auto live = copy(1);
  auto deleted = copy(2);
  deleted.isDeleted = true;
  put(deleted);
  auto unfinished = copy(3);
  unfinished.state = State::downloading;
  put(unfinished);
  const auto stray = root() / "stray.downloading";
  ASSERT_TRUE(base::files::writeAtomically(stray, std::string_view("left over")));

  DownloadedRecordings::removeAll(root(), store_.get());
  EXPECT_FALSE(base::files::exists(root()));
  for (const auto& row : {live, deleted, unfinished}) {
    const auto now = stored(row);
    EXPECT_EQ(now.state, State::onService);
    EXPECT_FALSE(now.source);
    EXPECT_FALSE(now.downloadedAt);
  }
  EXPECT_TRUE(events_.empty());
}

TEST_F(DownloadedRecordingsTest, APlayableFileIsTheRecordsOwnBeforeAnyCopy) {
  const auto folder = data_ / "record";
  ASSERT_TRUE(base::files::makeFolders(folder));
  const auto first = copy(1);
  // A second row of the same record and name, listed later, whose copy is there.
  auto later = copy(2);
  later.recordID = first.recordID;
  // The other account gives this row a different place, so the two copies do not overwrite each
  // other.
  later.accountID = downloadsID(501);
  put(later);
  ASSERT_TRUE(base::files::makeFolders(DownloadedRecordings::place(later, root())->parent_path()));
  ASSERT_TRUE(base::files::writeAtomically(*DownloadedRecordings::place(later, root()), std::string_view("b")));

  EXPECT_EQ(DownloadedRecordings::file("microphone.caf", first.recordID, folder, store_.get(), root()),
            DownloadedRecordings::place(first, root()));
  // Without a store no row can lead to the copy, and the record's own folder is still empty.
  EXPECT_FALSE(DownloadedRecordings::file("microphone.caf", first.recordID, folder, nullptr, root()));

  // The first row's copy is lost: no file, though a later row has one.
  (void)base::files::removeItem(*DownloadedRecordings::place(first, root()));
  // The first matching row decides. Its lost file is not made up for by the later row, even though
  // that one's copy is on disk.
  EXPECT_FALSE(DownloadedRecordings::file("microphone.caf", first.recordID, folder, store_.get(), root()));

  ASSERT_TRUE(base::files::writeAtomically(folder / "microphone.caf", std::string_view("own")));
  EXPECT_EQ(DownloadedRecordings::file("microphone.caf", first.recordID, folder, store_.get(), root()),
            folder / "microphone.caf");
}

}  // namespace
}  // namespace tallowmere
