// The launch settles a merge of records that an earlier run left cut short.
#include "core/App/AppRecords.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Merge/MergePlacement.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace appmodeltest {
namespace {

using tallowmere::mergetest::details;
using tallowmere::mergetest::makeRecord;
using tallowmere::mergetest::ramp;
using tallowmere::mergetest::track;
using Audio = RecordingDetails::Source;

// Stands for the process dying in the middle of a merge. It does not derive from std::exception,
// so a handler for that type would not catch it.
struct Crash {};

// On a new store the launch settles the merge before it fills the store; over a store that an
// earlier run filled, it does so once its scan arrives from the scan worker.
TEST_F(AppModelTest, TheLaunchRollsBackAMergeCutShortBeforeTheStoreSeesItsFolders) {
  struct Case {
    const char* name;
    bool storeFilledBefore;
  };
  for (const auto& c : {Case{"a new store", false}, Case{"a store filled by an earlier run", true}}) {
    SCOPED_TRACE(c.name);
    // Both cases use the same folders and the same trash, so what the case before left is cleared;
    // otherwise the count of trashed folders below would be off.
    fs::remove_all(dataFolder());
    fs::remove_all(root / "Trash");
    trash->moved.clear();
    auto recordings = dataFolder() / "Recordings";
    auto a = details(0, 1, {track(Audio::microphone, 8'000, 1)});
    auto b = details(600, 1, {track(Audio::microphone, 8'000, 1)});
    auto first = makeRecord(recordings / "2026-03-04 090000", a, ramp(1, 8'000));
    auto second = makeRecord(recordings / "2026-03-04 091000", b, ramp(1, 8'000));
    // An earlier run puts both records in the store, and its model is gone before the merge starts
    // moving folders about.
    if (c.storeFilledBefore) {
      launch();
      acceptTerms();
      model->lifecycle().appDidLaunch(false);
      model->records().waitForStore();
      ASSERT_EQ(model->records().storeSnapshot().records.size(), 2u);
      model.reset();
      main.drain();
    }
    auto mergedID = base::UUID::random();
    tallowmere::FFmpegVideoJoiner videos;
    tallowmere::MergeRequest request{
        {{a.id, first}, {b.id, second}}, recordings, base::UUID::random(), mergedID, base::UUID::random(), a.startedAt};
    // Lets the earlier stages pass and throws at this one, when the sources have already left
    // their folders but the merge is not finished.
    auto stopAtPlaced = [](tallowmere::MergeStage stage) {
      if (stage == tallowmere::MergeStage::placed) throw Crash{};
    };
    EXPECT_THROW(tallowmere::buildAndPlace(request, {*trash, videos, std::nullopt, [](std::int64_t) {}, stopAtPlaced}),
                 Crash);
    // Without this the test could pass with nothing to roll back: the source must really be gone
    // from its place before the launch.
    ASSERT_FALSE(fs::exists(first));

    launch();
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
    model->records().waitForStore();
    main.drain();

    // Both sources are back under their own names and the holding folder is gone. The merged
    // record's folder, named like the first source with a 2 added, went to the trash rather than
    // being deleted.
    EXPECT_TRUE(fs::exists(first / "details.json"));
    EXPECT_TRUE(fs::exists(second / "details.json"));
    EXPECT_FALSE(fs::exists(recordings / ".merged-sources"));
    ASSERT_EQ(trash->moved.size(), 1u);
    EXPECT_EQ(trash->moved[0], recordings / "2026-03-04 090000 2");
    std::set<base::UUID> listed;
    for (const auto& row : model->records().storeSnapshot().records) listed.insert(row.id);
    EXPECT_EQ(listed, (std::set<base::UUID>{a.id, b.id}));
    // The store must not have picked up the merged record, not even as a row whose folder is
    // missing.
    EXPECT_EQ(std::ranges::count(model->records().storeSnapshot().records, mergedID, &RecordRow::id), 0);
    model.reset();
    main.drain();
  }
}

}  // namespace
}  // namespace appmodeltest
