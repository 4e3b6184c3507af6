// The launch settles a merge of records that an earlier run left cut short.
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

struct Crash {};

TEST_F(AppModelTest, TheLaunchRollsBackAMergeCutShortBeforeTheStoreSeesItsFolders) {
  auto recordings = dataFolder() / "Recordings";
  auto a = details(0, 1, {track(Audio::microphone, 8'000, 1)});
  auto b = details(600, 1, {track(Audio::microphone, 8'000, 1)});
  auto first = makeRecord(recordings / "2026-03-04 090000", a, ramp(1, 8'000));
  auto second = makeRecord(recordings / "2026-03-04 091000", b, ramp(1, 8'000));
  auto mergedID = base::UUID::random();
  tallowmere::FFmpegVideoJoiner videos;
  tallowmere::MergeRequest request{{{a.id, first}, {b.id, second}}, recordings, base::UUID::random(), mergedID,
                                   base::UUID::random(), a.startedAt};
  auto stopAtPlaced = [](tallowmere::MergeStage stage) {
    if (stage == tallowmere::MergeStage::placed) throw Crash{};
  };
  EXPECT_THROW(tallowmere::buildAndPlace(request, {*trash, videos, std::nullopt, [](std::int64_t) {}, stopAtPlaced}),
               Crash);
  ASSERT_FALSE(fs::exists(first));

  launch();
  acceptTerms();
  model->appDidLaunch(false);
  model->waitForStore();
  main.drain();

  EXPECT_TRUE(fs::exists(first / "details.json"));
  EXPECT_TRUE(fs::exists(second / "details.json"));
  EXPECT_FALSE(fs::exists(recordings / ".merged-sources"));
  ASSERT_EQ(trash->moved.size(), 1u);
  EXPECT_EQ(trash->moved[0], recordings / "2026-03-04 090000 2");
  std::set<base::UUID> listed;
  for (const auto& row : model->storeSnapshot().records) listed.insert(row.id);
  EXPECT_EQ(listed, (std::set<base::UUID>{a.id, b.id}));
}

}  // namespace
}  // namespace appmodeltest
