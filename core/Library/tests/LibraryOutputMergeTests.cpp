// Merging records from the library: refusals, a merge committed with the files first and the
// store following, its undo putting the files back before the store, and a store that fails.
#include <gtest/gtest.h>

#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Merge/MergeHost.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "core/Merge/MergeRefusal.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::library {
namespace {

namespace fs = std::filesystem;
using Audio = RecordingDetails::Source;

// Plays the store's side of a merge. It notes what it is told and, at the two calls where the
// order counts, looks at the disk to see whether the files were dealt with first.
class RecordingHost final : public MergeHost {
 public:
  void holdOff(const std::vector<base::UUID>& ids) override { heldOff.push_back(ids); }
  void releaseHoldOff(const std::vector<base::UUID>& ids) override { released.push_back(ids); }
  // An empty memento tells the merge that the store cannot take it, and the merge is then rolled
  // back.
  std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>&) override { return memento; }
  bool tombstoneMergedSources(const std::vector<base::UUID>& ids, const Timestamp&) override {
    // The store is told only once every manifest says the merge is final.
    for (const auto& holding : fs::directory_iterator(holdingParent)) {
      // A manifest that cannot be read counts as not committed. The flag is only and-ed, so one
      // miss stays recorded however many good manifests follow.
      auto manifest = MergeManifest::read(holding.path() / "merge.json");
      committedFirst = committedFirst && manifest && manifest->committed;
    }
    retired = ids;
    return true;
  }
  // When the store hears of the undo, each source's details.json must be back in its first folder.
  // homes lists those folders, filled in by the merge fixture's set-up.
  void undoMerge(const MergeMemento&, const base::UUID& mergedID, const Timestamp&) override {
    for (const auto& folder : homes) homesBackFirst = homesBackFirst && fs::exists(folder / "details.json");
    undone.push_back(mergedID);
  }
  // Replaces the whole set and does not add to it, so an empty set means that nothing is held any
  // more.
  void holdFromSync(const std::set<base::UUID>& ids) override { syncHeld = ids; }
  void awaitCopy(const base::UUID& id) override { awaiting.push_back(id); }
  void filesChanged() override { ++changes; }
  // The conditional picks the counter itself and not its value, so the increment lands on merged
  // or failed.
  void countMerge(bool committed) override { ++(committed ? merged : failed); }
  VideoJoiner& videos() override { return joiner; }

  std::optional<MergeMemento> memento = MergeMemento{};
  fs::path holdingParent;
  std::vector<fs::path> homes;
  // Both start true and can only turn false, so they speak for all calls made during a test.
  bool committedFirst = true, homesBackFirst = true;
  std::vector<std::vector<base::UUID>> heldOff, released;
  std::vector<base::UUID> retired, undone, awaiting;
  std::set<base::UUID> syncHeld;
  int changes = 0, merged = 0, failed = 0;
  FFmpegVideoJoiner joiner;
};

// Two records that can be merged, with their folders on disk and matching rows in the published
// snapshot.
class LibraryMergeTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    app->mergeHost = &host;
    auto recordings = root / "Recordings";
    RecordStoreSnapshot snapshot;
    // Start offsets in seconds: 600 is ten minutes, hence the folder names 091000 and 090000.
    // Below, 0 reads as false, which makes that record "First".
    for (double start : {600.0, 0.0}) {  // listed latest first
      auto d = mergetest::details(start, 1, {mergetest::track(Audio::microphone, 8'000, 1)}, start ? "Later" : "First");
      auto folder = mergetest::makeRecord(recordings / (start ? "2026-03-04 091000" : "2026-03-04 090000"), d,
                                          mergetest::ramp(1, 8'000));
      RecordRow row;
      row.id = d.id;
      row.folderPath = folder.string() + "/";
      row.title = d.title;
      row.startedAt = d.startedAt;
      row.length = 1;
      row.state = RecordRow::State::named;
      snapshot.records.push_back(row);
      // ids and host.homes grow together, so an index means the same record in both: 0 the later
      // one, 1 the earlier.
      ids.push_back(d.id);
      host.homes.push_back(folder);
    }
    app->publish(snapshot);
    host.holdingParent = recordings / ".merged-sources";
    // Taken once all is written, so the tree after an undo or a rollback can be held against it.
    before = mergetest::tree(recordings);
  }

  // The merge ends through the main queue, so the queue is drained at each look. merging is
  // emptied after a failure as well as after a success, so the caller still has to check which it
  // was.
  void waitForMerge() {
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      main.drain();
      return !model->output().merging->has_value();
    }));
  }

  RecordingHost host;
  std::vector<base::UUID> ids;  // later, earlier
  std::vector<std::string> before;
};

TEST_F(LibraryMergeTest, RefusesWhatCannotBeMerged) {
  using R = MergeRefusal;
  EXPECT_EQ(model->output().mergeRefusal({ids[0]}), R{R::TooFew{}});
  // An id that the library does not know is not counted: two are given and one is left.
  EXPECT_EQ(model->output().mergeRefusal({ids[0], base::UUID::random()}), R{R::TooFew{}});
  EXPECT_EQ(model->output().mergeRefusal({ids[0], ids[1]}), std::nullopt);
  // The question carries the earlier record's title, although the later one is listed first.
  EXPECT_EQ(model->output().mergeQuestion({ids[0], ids[1]}), (MergeQuestion{2, "First", 2}));

  app->transcribing = ids[0];
  EXPECT_EQ(model->output().mergeRefusal({ids[0], ids[1]}), R{R::Busy{}});
  // Cleared first, so that the next refusal can come only from the missing file.
  app->transcribing.reset();
  fs::remove(host.homes[1] / "transcription.json");
  EXPECT_EQ(model->output().mergeRefusal({ids[0], ids[1]}), R{R::RecordedElsewhere{}});
  EXPECT_FALSE(model->output().mergeQuestion({ids[0], ids[1]}));
}

TEST_F(LibraryMergeTest, CommitsWithTheFilesFirstAndUndoPutsTheFilesBackBeforeTheStore) {
  model->output().mergeRecords({ids[0], ids[1]});
  ASSERT_TRUE(model->output().merging->has_value());
  // Copied now, since merging is emptied when the merge ends.
  auto mergedID = (*model->output().merging)->mergedID;
  // The sources are put in order of time, ids[1] before ids[0], whatever order they were asked for
  // in.
  EXPECT_EQ((*model->output().merging)->sourceIDs, (std::vector<base::UUID>{ids[1], ids[0]}));
  EXPECT_EQ(*model->openRecord().selectedRecords, std::set<base::UUID>{mergedID});
  // The sources and the merged record are held from sync together; the undo below must empty the
  // set again.
  EXPECT_EQ(host.syncHeld, (std::set<base::UUID>{mergedID, ids[0], ids[1]}));
  waitForMerge();

  ASSERT_EQ(model->output().pendingMerges.size(), 1u);
  EXPECT_EQ(host.retired, (std::vector<base::UUID>{ids[1], ids[0]}));
  EXPECT_TRUE(host.committedFirst);
  // The manifest lies beside the sources set aside, in the folder that holds them.
  EXPECT_TRUE(MergeManifest::read(model->output().pendingMerges[0].placed.sources[0].aside.parent_path() / "merge.json")
                  ->committed);
  EXPECT_EQ(host.merged, 1);
  EXPECT_EQ(*model->openRecord().selection, mergedID);
  EXPECT_EQ(app->releases, std::int64_t(app->held.size())) << "every folder hold given back";
  EXPECT_TRUE(model->undoManager().canUndo());

  // The undo does its work within the call: the checks follow without draining the queue.
  model->undoManager().undo();
  EXPECT_EQ(host.undone, std::vector<base::UUID>{mergedID});
  EXPECT_TRUE(host.homesBackFirst);
  EXPECT_EQ(mergetest::tree(root / "Recordings"), before);
  EXPECT_TRUE(model->output().pendingMerges.empty());
  EXPECT_EQ(*model->openRecord().selection, ids[1]);
  EXPECT_TRUE(host.syncHeld.empty());
  EXPECT_TRUE(model->undoManager().canRedo());
}

TEST_F(LibraryMergeTest, AStoreThatCannotTakeTheMergeRollsItBackAndSelectsTheSourcesAgain) {
  host.memento.reset();
  model->output().mergeRecords({ids[0], ids[1]});
  waitForMerge();
  EXPECT_TRUE(model->output().pendingMerges.empty());
  EXPECT_EQ(host.failed, 1);
  // The store was not told to retire anything, so putting the files back is enough to restore the
  // old state.
  EXPECT_TRUE(host.retired.empty());
  EXPECT_EQ(mergetest::tree(root / "Recordings"), before);
  // The selection has to go back too, as the merged id it moved to at the start no longer names a
  // record.
  EXPECT_EQ(*model->openRecord().selectedRecords, (std::set<base::UUID>{ids[0], ids[1]}));
  EXPECT_TRUE(host.syncHeld.empty());
  EXPECT_EQ(app->releases, std::int64_t(app->held.size()));
}

TEST_F(LibraryMergeTest, ClosingTheWindowMakesPendingMergesFinal) {
  model->output().mergeRecords({ids[0], ids[1]});
  waitForMerge();
  ASSERT_EQ(model->output().pendingMerges.size(), 1u);
  // Copied before the window closes, because closing empties pendingMerges.
  auto mergedFolder = model->output().pendingMerges[0].placed.mergedFolder;
  model->windowClosed();
  EXPECT_FALSE(model->undoManager().canUndo());
  // Leaves room for a single entry beyond the merged folder's contents, so neither the source
  // folders with their files nor the copies set aside can remain.
  EXPECT_EQ(mergetest::tree(root / "Recordings").size(), mergetest::tree(mergedFolder).size() + 1);
  EXPECT_TRUE(model->output().pendingMerges.empty());
}

// Deleting the merged record while its merge could still be undone: the merge becomes final, its
// sources set aside go to the Trash with it, and no Undo Merge Records is left to bring them back,
// nor an undo of an edit made in a source before the merge (it would find no record to act on).
TEST_F(LibraryMergeTest, DeletingTheMergedRecordLeavesNoUndoThatWouldReviveItsSources) {
  // These undos are registered before the merge and tied to one source each, so they lie beneath
  // the merge's own. One that outlived the delete would be next in line to run.
  int sourceEditsTakenBack = 0;
  for (const auto& source : ids)
    model->registerUndo("Rename Speaker", [&](LibraryModel&) { ++sourceEditsTakenBack; }, {source});
  model->output().mergeRecords({ids[0], ids[1]});
  waitForMerge();
  ASSERT_EQ(model->output().pendingMerges.size(), 1u);
  // A copy and not a reference: the delete empties the list, and the paths are still needed
  // afterwards.
  const auto merged = model->output().pendingMerges[0];
  RecordRow row;
  row.id = merged.mergedID;
  row.folderPath = merged.placed.mergedFolder.string() + "/";
  row.title = "First";
  row.state = RecordRow::State::named;
  RecordStoreSnapshot snapshot;
  snapshot.records.push_back(row);
  // The host only takes notes, so the merged record must be put into the snapshot by hand before
  // the library can delete it. The sources are left out, as they are retired by now.
  app->publish(snapshot);
  ASSERT_TRUE(model->undoManager().canUndo()) << "the merge can be undone until the delete";

  model->records().deleteRecords({merged.mergedID});
  EXPECT_FALSE(fs::exists(merged.placed.mergedFolder)) << "the merged record went to the Trash";
  EXPECT_FALSE(model->undoManager().canUndo()) << model->undoManager().undoActionName();
  EXPECT_TRUE(model->output().pendingMerges.empty());
  for (const auto& source : merged.placed.sources) EXPECT_FALSE(fs::exists(source.aside)) << source.aside;
  // Called although nothing can be undone, to show that no leftover action runs.
  model->undoManager().undo();
  EXPECT_TRUE(host.undone.empty()) << "nothing brought the sources back";
  EXPECT_EQ(sourceEditsTakenBack, 0);
  for (const auto& home : host.homes) EXPECT_FALSE(fs::exists(home)) << home;
}

// A speaker name being typed when a merge starts is kept first, so the merge takes it along.
class MergeWhileNamingTest : public NamingTest {
 protected:
  // Gives record 2 a transcript result too, made by makeResult and carrying that record's id,
  // since the test needs two records that can be merged.
  void SetUp() override {
    NamingTest::SetUp();
    app->hasStore = true;
    app->mergeHost = &host;
    host.holdingParent = root / "Recordings" / ".merged-sources";
    auto second = makeResult();
    second.recordingID = recordID(2);
    EXPECT_TRUE(ResultStore(*app->env.files.fileLocks, folder(2), app->env.identifiers.userID, {}).write(second));
  }

  RecordingHost host;
};

TEST_F(MergeWhileNamingTest, ASpeakerNameBeingTypedIsKeptBeforeTheMergeReadsTheRecords) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, false, false);
  // Typed but not confirmed: so far the name is only in the draft.
  model->namingField().updateDraft("Zed Quux");
  ASSERT_EQ(model->output().mergeRefusal({recordID(1), recordID(2)}), std::nullopt);

  model->output().mergeRecords({recordID(1), recordID(2)});
  // Checked straight after the call, before the queue is drained, so the field has to be closed
  // and its draft taken up within mergeRecords itself.
  EXPECT_FALSE(model->namingField().editingVoice->has_value());
  EXPECT_EQ(*model->namingField().draft, "");
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
    main.drain();
    return !model->output().merging->has_value();
  }));
  ASSERT_EQ(model->output().pendingMerges.size(), 1u) << "the merge went through";
  auto merged = marlowgate::VersionedFile::read(
      model->output().pendingMerges[0].placed.mergedFolder / "record-transcript.json", FileKinds::transcript());
  ASSERT_TRUE(merged.has_value());
  // Read from the merged file on disk, not from the window: voice 4 has the typed name there,
  // which a draft kept too late would not have reached.
  EXPECT_EQ(merged->record.choice(voice(4)), Transcript::Choice::name("Zed Quux"));
}

}  // namespace
}  // namespace tallowmere::library
