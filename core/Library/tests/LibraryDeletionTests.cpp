/*
 * Checks the deletion of records against real folders under a temporary root: which records may
 * go, what is moved and tombstoned, which message is shown and which record opens next. SetUp lays
 * out five rows with their folders and puts in a trash that notes each attempt and refuses chosen
 * folders. Tests act through model->records() and then compare the disk, the ids the app was asked
 * to tombstone, the message and the selection.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/Files.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

// The freedesktop trash of the test's home, except that the folders named here refuse to move.
struct RefusingTrash final : Trash {
  explicit RefusingTrash(std::filesystem::path folder) : home(std::move(folder)) {}
  base::files::FileResult<void> trash(const std::filesystem::path& item) override {
    // Noted before the refusal is decided, so the list holds attempts, the refused one included.
    order.push_back(item);
    // The same code is expected later in the DeleteFailed message, which shows that the error of
    // the move is passed on.
    if (refused.contains(item)) return std::unexpected(base::files::FileError{EACCES, "rename", item.string()});
    return home.trash(item);
  }
  SystemTrash home;
  std::set<std::filesystem::path> refused;
  std::vector<std::filesystem::path> order;
};

// Five records in list order, each in a folder of its own inside the recordings folder.
class LibraryDeletionTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Comes before the trash is set, because it creates the app whose environment takes it in
    // place of the plain SystemTrash.
    make();
    trash = std::make_shared<RefusingTrash>(root / "home" / "Trash");
    app->env.files.trash = trash;
    RecordStoreSnapshot s;
    for (int n = 1; n <= 5; ++n) {
      std::filesystem::create_directories(folder(n));
      RecordRow row;
      row.id = id(n);
      row.title = "Record " + std::to_string(n);
      row.folderPath = folder(n).string();
      // Each record starts 3'600'000 before the one above it: record 1 at 1'699'996'400'000,
      // record 5 at 1'699'982'000'000. The list therefore runs from 1 to 5.
      row.startedAt = Timestamp{1'700'000'000'000 - n * 3'600'000, 0};
      row.state = RecordRow::State::stopped;
      s.records.push_back(row);
    }
    app->publish(s);
  }

  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }
  // The freedesktop layout: the moved item lies under files, and the note of where it came from
  // under info with the same name and the ending .trashinfo.
  std::filesystem::path trashed(int n) const {
    return root / "home" / "Trash" / "files" / ("Record " + std::to_string(n));
  }
  std::filesystem::path trashInfo(int n) const {
    return root / "home" / "Trash" / "info" / ("Record " + std::to_string(n) + ".trashinfo");
  }
  // Record n sits at index n - 1, so n must be from 1 to 5. The change is made on a copy and
  // published, so that the snapshot version rises with it.
  void setRow(int n, const std::function<void(RecordRow&)>& change) {
    auto s = app->snapshot;
    change(s.records[std::size_t(n - 1)]);
    app->publish(s);
  }
  std::optional<base::UUID> openID() const { return model->open() ? std::optional(model->open()->id) : std::nullopt; }
  // Gives the count of the first recording_deleted event still queued, or 0 when there is none;
  // the counts of several events are not added up.
  std::int64_t deletedCount() const {
    for (const auto& event : events())
      if (event.name == "recording_deleted") return *event.properties.at("count").integer();
    return 0;
  }

  std::shared_ptr<RefusingTrash> trash;
};

TEST_F(LibraryDeletionTest, MovesEachFolderToTheTrashAndStopsAtTheFirstThatFails) {
  // Record 1 moves and is tombstoned, record 2 is refused and record 3 is left alone, so two moves
  // are tried but only one record is counted as deleted.
  trash->refused = {folder(2)};
  model->openRecord().selectRecords({id(1), id(2), id(3)});
  model->records().deleteRecords({id(1), id(2), id(3)});

  EXPECT_TRUE(std::filesystem::exists(trashed(1)));
  EXPECT_TRUE(std::filesystem::exists(trashInfo(1)));
  EXPECT_FALSE(std::filesystem::exists(folder(1)));
  EXPECT_TRUE(std::filesystem::exists(folder(2)));
  EXPECT_TRUE(std::filesystem::exists(folder(3)));
  EXPECT_EQ(trash->order, (std::vector{folder(1), folder(2)})) << "nothing after the failure is tried";
  EXPECT_EQ(app->tombstoned, std::vector{id(1)});
  EXPECT_EQ(deletedCount(), 1);
  EXPECT_EQ(*model->actionMessage, (LibraryMessage{LibraryMessage::DeleteFailed{"Record 2", EACCES}}));
  EXPECT_EQ(*model->openRecord().selection, id(2)) << "the record that stayed stays in view";
  EXPECT_EQ(openID(), id(2));
}

// An edit's undo step goes with the record it would rewrite; the steps of records kept stay, and
// a folder that could not be moved keeps its steps too.
TEST_F(LibraryDeletionTest, TheUndoStepsOfADeletedRecordGoWithIt) {
  trash->refused = {folder(3)};
  std::vector<int> undone;
  for (const int n : {1, 2, 3})
    model->registerUndo("Edit " + std::to_string(n), [&undone, n](LibraryModel&) { undone.push_back(n); }, {id(n)});
  // Record 2 takes its step with it, while the refused move of record 3 leaves that step in place.
  // Steps 1 and 3 remain, and undoing runs the newest first: 3, then 1.
  model->records().deleteRecords({id(2)});
  model->records().deleteRecords({id(3)});
  EXPECT_EQ(probeOf(model->undoManager()).undoCount(), 2u);
  EXPECT_EQ(model->undoManager().undoActionName(), "Edit 3");
  while (model->undoManager().canUndo()) model->undoManager().undo();
  EXPECT_EQ(undone, (std::vector<int>{3, 1}));
}

TEST_F(LibraryDeletionTest, OpensTheRecordAfterTheDeletedOnesOrBeforeTheLast) {
  struct Case {
    std::string shows;
    std::set<base::UUID> selected;
    std::set<base::UUID> deleted;
    std::optional<base::UUID> opened;
  };
  const std::vector<Case> cases = {
      {"one in the middle: the next", {id(2)}, {id(2)}, id(3)},
      {"the last: the one before", {id(5)}, {id(5)}, id(4)},
      {"several up to the last: none", {id(4)}, {id(4), id(5)}, std::nullopt},
      {"not selected: the selection stays", {id(1)}, {id(3)}, id(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // Each case needs all five records back, so the fixture is taken down and set up again with a
    // new root, app and model. The calls stay paired: the last SetUp is matched by the framework's
    // own TearDown.
    TearDown();
    SetUp();
    model->openRecord().selectRecords(c.selected);
    model->records().deleteRecords(c.deleted);
    EXPECT_EQ(openID(), c.opened);
    for (const auto& deleted : c.deleted)
      EXPECT_TRUE(std::count(app->tombstoned.begin(), app->tombstoned.end(), deleted));
  }
}

TEST_F(LibraryDeletionTest, NeverDeletesTheRecordBeingRecordedAndSaysSo) {
  // A paused recording still counts as the one being recorded.
  app->activity = RecordingActivity::paused(12);
  app->running = id(1);
  EXPECT_EQ(model->records().deletable({id(1), id(2)}), std::set{id(2)});
  model->records().deleteRecords({id(1)});
  EXPECT_TRUE(std::filesystem::exists(folder(1)));
  EXPECT_EQ(*model->actionMessage, LibraryMessage{LibraryMessage::RecordingKept{}});
  // Next to a record that can go, the running one is passed over and does not hold the other back.
  model->records().deleteRecords({id(1), id(2)});
  EXPECT_EQ(app->tombstoned, std::vector{id(2)});
  EXPECT_TRUE(std::filesystem::exists(folder(1)));
}

TEST_F(LibraryDeletionTest, LeavesARecordOnAnUnreachableVolumeAndTombstonesAMissingFolder) {
  setRow(1, [](RecordRow& row) { row.availability = RecordRow::Availability::unreachable; });
  setRow(2, [](RecordRow& row) { row.availability = RecordRow::Availability::missing; });
  EXPECT_EQ(model->records().deletable({id(1), id(2)}), std::set{id(2)});
  model->records().deleteRecords({id(1), id(2)});
  EXPECT_EQ(app->tombstoned, std::vector{id(2)});
  EXPECT_TRUE(trash->order.empty()) << "no folder is moved for either";
  // The folder of record 2 does exist on disk here, so the deletion is seen to go by the row's
  // availability: a row marked missing is tombstoned without a move.
  EXPECT_TRUE(std::filesystem::exists(folder(2)));
  EXPECT_FALSE(model->actionMessage->has_value());
}

TEST_F(LibraryDeletionTest, MovesNoFolderThatLiesOutsideTheRecordingsFolders) {
  const auto outside = root / "Documents";
  std::filesystem::create_directories(outside / "inside");
  // A folder elsewhere, the recordings folder itself, and a path that starts inside but leads out:
  // from Recordings/Record 1 the two steps up reach the root, and the path ends in Documents.
  const std::vector<std::filesystem::path> paths = {outside, root / "Recordings",
                                                    folder(1) / ".." / ".." / "Documents"};
  for (const auto& path : paths) {
    setRow(1, [&](RecordRow& row) { row.folderPath = path.string(); });
    model->records().deleteRecords({id(1)});
    // The code is 0 because no move was tried that could have given an error number; the trash's
    // list stays empty too.
    EXPECT_EQ(*model->actionMessage, (LibraryMessage{LibraryMessage::DeleteFailed{"Record 1", 0}})) << path;
  }
  EXPECT_TRUE(trash->order.empty());
  EXPECT_TRUE(app->tombstoned.empty());
  EXPECT_TRUE(std::filesystem::exists(outside / "inside"));
  EXPECT_TRUE(std::filesystem::exists(root / "Recordings"));
}

TEST_F(LibraryDeletionTest, StopsTheRecordsWorkAndPlaybackBeforeItsFolderMoves) {
  setRow(3, [](RecordRow& row) { row.state = RecordRow::State::named; });
  std::filesystem::create_directories(folder(3));
  model->openRecord().select(id(3));
  // Playback at 12 of 60, a remembered playhead and the hold on the selected record's folder are
  // all in place first, so that each can be seen to end.
  app->fixturePlayer.open(id(3), folder(3), 60, 12, std::nullopt);
  app->fixturePlayer.play();
  model->lines().playheads[id(3)] = 5;
  model->records().deleteRecord(id(3));
  EXPECT_EQ(app->stopped, std::vector{id(3)});
  EXPECT_EQ(app->fixturePlayer.closes, 1);
  EXPECT_FALSE(model->lines().playheads.contains(id(3)));
  EXPECT_GE(app->releases, 1) << "the open record's hold ended";
  EXPECT_TRUE(std::filesystem::exists(trashed(3)));
}

TEST_F(LibraryDeletionTest, ATombstoneThatFailsIsShownAndTheRecordStillCounts) {
  // The app still notes the id but answers false. By then the folder is in the trash, so the
  // deletion is counted although the message tells of a failed write.
  app->tombstones = false;
  model->records().deleteRecords({id(4)});
  EXPECT_TRUE(std::filesystem::exists(trashed(4)));
  EXPECT_EQ(deletedCount(), 1);
  EXPECT_EQ(*model->actionMessage, LibraryMessage{LibraryMessage::WriteFailed{}});
}

}  // namespace
}  // namespace tallowmere::library
