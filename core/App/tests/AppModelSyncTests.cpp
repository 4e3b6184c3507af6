// The sync switch's half in the application model: no engine without an account key, and the
// questions about held deletions asked and answered off the main thread.
#include <gtest/gtest.h>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace appmodeltest {
namespace {

using tallowmere::HeldDeletion;
using tallowmere::HeldDeletionQuestion;

TEST_F(AppModelTest, SyncStartsOnlyForASignedInAccountWithItsKey) {
  launch();
  ASSERT_TRUE(model->recordStore());
  model->startSync();
  EXPECT_EQ(model->syncEngine(), nullptr);
  model->stopSync();  // nothing to stop: no harm
  EXPECT_EQ(model->syncEngine(), nullptr);
}

TEST_F(AppModelTest, HeldDeletionsAreAskedAboutAndAnsweredOffTheMainThread) {
  launch();
  auto store = model->recordStore();
  ASSERT_TRUE(store);
  const auto first = base::UUID::random(), second = base::UUID::random();
  for (const auto& id : {first, second})
    ASSERT_TRUE(store->holdDeletion(id, 4, HeldDeletion::Reason::many, std::nullopt, marlowgate::Timestamp{}));
  auto questions = model->heldDeletionQuestions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions.front().kind, HeldDeletionQuestion::Kind(HeldDeletionQuestion::Many{2}));
  EXPECT_EQ(questions.front().recordIDs, (std::vector<base::UUID>{first, second}));

  std::optional<std::int64_t> kept;
  model->answerHeldDeletions(questions.front(), true, [&](std::int64_t changed) { kept = changed; });
  drainUntil([&] { return kept.has_value(); });
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(model->heldDeletionQuestions().empty());
  EXPECT_EQ(store->heldDeletionCounts(), (tallowmere::RecordStore::HeldDeletionCounts{0, 2}));
}

}  // namespace
}  // namespace appmodeltest
