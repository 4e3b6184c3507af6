// Launch recovery of merges an earlier run left on disk: a merge cut short at any step is rolled
// back to the records as they were, and a committed one is made final, with or without a store.
#include <gtest/gtest.h>

#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergePlacement.hpp"
#include "core/Merge/MergeRecovery.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace tallowmere {
namespace {

using namespace mergetest;
using Audio = RecordingDetails::Source;

// A type of its own, so that crashAt tells its planned stop from a real failure: an exception of
// another type breaks the expectation.
struct Crash {
  MergeStage stage;
};

class MergeRecoveryTest : public ::testing::Test {
 protected:
  // Also called by hand inside a loop below, so it must rebuild the whole starting state: records
  // on disk, ledger entries and `before`. The two merge ids are member initializers and stay the
  // same across such calls.
  void SetUp() override {
    recordings = root.path() / "Recordings";
    other = root.path() / "Elsewhere";
    auto a = details(0, 1, {track(Audio::microphone, 8'000, 1)});
    auto b = details(600, 0.5, {track(Audio::microphone, 8'000, 0.5)});
    ids = {a.id, b.id};
    // The sample counts match the stated lengths: 1 s at 8,000 Hz is 8,000 samples, 0.5 s is
    // 4,000. The records sit in different parent folders, so recovery has to search both.
    folders = {makeRecord(recordings / "2026-03-04 090000", a, ramp(1, 8'000)),
               makeRecord(other / "2026-03-04 091000", b, ramp(2, 4'000))};
    for (const auto& id : ids) ledger.retired[id] = false;
    before = {tree(recordings), tree(other)};
  }

  MergeRequest request() const {
    return {{{ids[0], folders[0]}, {ids[1], folders[1]}}, recordings, mergeID, mergedID, userID(), at(3600)};
  }

  // Runs the merge until it reaches `stage` (the `sourceAside` stage after `asideCount` sources)
  // and stops dead there, as a quit or crash would.
  void crashAt(MergeStage stage, int asideCount = 1) {
    int aside = 0;
    // The count moves on `sourceAside` calls alone, so asideCount 2 lets the first source through
    // and stops at the second. The exception leaves through buildAndPlace itself, which skips
    // whatever the merge would have done next.
    auto reached = [&](MergeStage now) {
      if (now == MergeStage::sourceAside) ++aside;
      if (now == stage && (stage != MergeStage::sourceAside || aside == asideCount)) throw Crash{now};
    };
    EXPECT_THROW(buildAndPlace(request(), {trash, videos, std::nullopt, [](std::int64_t) {}, reached}), Crash);
  }

  bool recover(MergeLedger* store) { return cleanUpMerges({recordings, other}, store, trash); }
  std::vector<std::vector<std::string>> now() const { return {tree(recordings), tree(other)}; }
  // The first source already holds the plain name in this folder, hence the " 2".
  fs::path merged() const { return recordings / "2026-03-04 090000 2"; }

  TemporaryFolder root;
  fs::path recordings;
  fs::path other;
  std::vector<base::UUID> ids;
  std::vector<fs::path> folders;
  std::vector<std::vector<std::string>> before;
  base::UUID mergeID = base::UUID::random();
  base::UUID mergedID = base::UUID::random();
  // Built from `root`, which therefore has to be declared above it.
  FolderTrash trash{root.path() / "Trash"};
  FFmpegVideoJoiner videos;
  MemoryLedger ledger;
};

TEST_F(MergeRecoveryTest, AMergeCutShortAtAnyStepIsRolledBackToTheRecordsAsTheyWere) {
  struct Case {
    const char* name;
    MergeStage stage;
    int aside;
    bool withStore;
    bool mergedTrashed;
  };
  // The merged record is expected in the trash from `movedIn` on; before that stage it has not
  // reached the recordings folder, so there is nothing to throw away. `aside` matters for the
  // `sourceAside` case alone.
  const Case cases[] = {
      {"built", MergeStage::built, 0, true, false},
      {"manifests written", MergeStage::manifestsWritten, 0, true, false},
      {"moved in", MergeStage::movedIn, 0, true, true},
      {"one source aside", MergeStage::sourceAside, 1, true, true},
      {"every source aside", MergeStage::placed, 0, true, true},
      {"every source aside, no store", MergeStage::placed, 0, false, true},
  };
  // The cases share one set of records without a new SetUp, so a rollback that fails in one case
  // also upsets those after it.
  for (const auto& c : cases) {
    trash.given.clear();
    crashAt(c.stage, c.aside);
    // Proves that the crash left traces; without this, the comparison after recovery could pass
    // with nothing done.
    ASSERT_NE(now(), before) << c.name;
    EXPECT_TRUE(recover(c.withStore ? &ledger : nullptr)) << c.name;
    EXPECT_EQ(now(), before) << c.name;
    EXPECT_EQ(trash.given, c.mergedTrashed ? std::vector<fs::path>{merged()} : std::vector<fs::path>{}) << c.name;
    EXPECT_FALSE(recover(&ledger)) << c.name << ": nothing is left to settle";
  }
}

TEST_F(MergeRecoveryTest, ACommittedMergeIsFinalAndTheStoreFollowsTheFiles) {
  struct Case {
    const char* name;
    bool committedOnDisk;
    bool retiredInStore;
    bool withStore;
  };
  // Either sign commits a merge: the store's retired flags or the mark on disk. The first case has
  // the flags alone, the other two the mark alone.
  const Case cases[] = {
      {"the store retired the sources", false, true, true},
      {"committed on disk, store not yet told", true, false, true},
      {"committed on disk, no store at launch", true, false, false},
  };
  for (const auto& c : cases) {
    // The end of the loop deletes both folders, so the records have to be made anew.
    SetUp();
    trash.given.clear();
    auto placed = buildAndPlace(request(), {trash, videos, std::nullopt});
    ASSERT_TRUE(placed) << c.name;
    if (c.committedOnDisk) {
      ASSERT_TRUE(markCommitted(*placed, true));
    }
    // Set after the merge is placed, so that store and disk can disagree about whether it was
    // committed.
    for (const auto& id : ids) ledger.retired[id] = c.retiredInStore;

    EXPECT_TRUE(recover(c.withStore ? &ledger : nullptr)) << c.name;
    // The sources are thrown away from where they were set aside, in source order, and the merged
    // record is not among them.
    EXPECT_EQ(trash.given, (std::vector<fs::path>{placed->sources[0].aside, placed->sources[1].aside})) << c.name;
    EXPECT_EQ(DetailsStore::read(merged())->id, mergedID) << c.name;
    EXPECT_FALSE(fs::exists(recordings / ".merged-sources")) << c.name;
    EXPECT_FALSE(fs::exists(other / ".merged-sources")) << c.name;
    if (c.withStore) {
      // In the second case both flags were false before recovery, so recovery itself must have set
      // them.
      EXPECT_TRUE(ledger.retired[ids[0]] && ledger.retired[ids[1]]) << c.name;
    }
    fs::remove_all(recordings);
    fs::remove_all(other);
  }
}

TEST_F(MergeRecoveryTest, ASourceWhoseHomeIsTakenStaysAsideAndKeepsTheMergedRecord) {
  crashAt(MergeStage::placed);
  fs::create_directories(folders[1]);  // something took the second source's name meanwhile
  EXPECT_TRUE(recover(&ledger));
  // The rollback is partial: the first source is home again, while the second keeps its manifest
  // in the holding folder. The merged record stays out of the trash as long as a source is not
  // back.
  EXPECT_TRUE(fs::exists(folders[0] / "details.json"));
  EXPECT_TRUE(fs::exists(MergeFolders::holdingFolder(folders[1], mergeID) / "merge.json"));
  EXPECT_TRUE(fs::exists(merged()));
  EXPECT_TRUE(trash.given.empty());

  // With the name free again, a later run can finish the rollback from the manifest that was kept.
  fs::remove(folders[1]);
  EXPECT_TRUE(recover(&ledger));
  EXPECT_EQ(now(), before);
}

TEST_F(MergeRecoveryTest, LeavesAloneWhatIsNotAMergeOfItsOwn) {
  crashAt(MergeStage::movedIn);
  auto holding = MergeFolders::holdingFolder(folders[0], mergeID);
  auto manifest = *MergeManifest::read(holding / "merge.json");
  manifest.mergedID = base::UUID::random();  // the folder of that name holds another record
  ASSERT_TRUE(manifest.write(holding / "merge.json"));
  // Both sources carry a manifest, so both are changed; one left as it was would still name the
  // true merged record.
  ASSERT_TRUE(manifest.write(MergeFolders::holdingFolder(folders[1], mergeID) / "merge.json"));
  EXPECT_TRUE(recover(&ledger));
  EXPECT_TRUE(fs::exists(merged()));
  EXPECT_TRUE(trash.given.empty());

  TemporaryFolder lone;
  fs::create_directories(lone.path() / ".merged-sources");
  ASSERT_TRUE(base::files::writeAtomically(lone.path() / ".merged-sources" / "note", std::string("x")));
  fs::create_directories(lone.path() / "elsewhere");
  // A cleanup that followed the link could delete the folder it points to, which is checked below.
  fs::create_directory_symlink(lone.path() / "elsewhere", lone.path() / ".merged-sources" / "link");
  EXPECT_FALSE(cleanUpMerges({lone.path()}, &ledger, trash));
  EXPECT_TRUE(fs::exists(lone.path() / "elsewhere"));
}

}  // namespace
}  // namespace tallowmere
