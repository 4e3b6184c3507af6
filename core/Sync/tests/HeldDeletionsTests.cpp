/*
 * Checks what happens to a record when a deletion arrives from the service, both when it is
 * carried out and when it is held for an answer. The first test drives the carrier against a trash
 * that can refuse, and reads the store and the trash folder after each try. The second writes
 * holds straight into the store, then asks and answers through the answers object. Carrier and
 * answers are built anew at each call, so the store, the disk and the shared trash are all that
 * links one step to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Recordings/Trash.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/HeldDeletionAnswers.hpp"
#include "core/Sync/RecordDeletionCarrier.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"

namespace tallowmere::synctest {
namespace {

// A trash that takes a folder by moving it aside, or refuses it.
class HeldTestTrash final : public Trash {
 public:
  explicit HeldTestTrash(std::filesystem::path into) : into_(std::move(into)) {}
  base::files::FileResult<void> trash(const std::filesystem::path& item) override {
    if (refuses) return std::unexpected(base::files::FileError{EACCES, "trash", item.string()});
    std::filesystem::create_directories(into_);
    return base::files::moveItem(item, into_ / item.filename());
  }
  bool refuses = false;

 private:
  std::filesystem::path into_;
};

class HeldDeletionsTest : public SyncEngineFixture {
 protected:
  RecordDeletionCarrier carrier() { return RecordDeletionCarrier(store_, trash_, log_, thisDevice, clock_); }
  HeldDeletionAnswers answers() { return HeldDeletionAnswers(store_, carrier(), nullptr, clock_); }
  // The assertion in this helper ends only the helper, so a test runs on after a hold that failed.
  void hold(int n, HeldDeletion::Reason reason, std::int64_t revision = 5) {
    ASSERT_TRUE(store_->sync().holdDeletion(syncID(n), revision, reason, std::nullopt, marlowgate::Timestamp{}));
  }
  void SetUp() override {
    // The base set-up comes first because the trash folder lies under root_.
    SyncEngineFixture::SetUp();
    trash_ = std::make_shared<HeldTestTrash>(root_ / "Trash");
  }
  std::shared_ptr<HeldTestTrash> trash_;
};

TEST_F(HeldDeletionsTest, TheCarrierKeepsUnsentChangesAndMarksTheRecordDeletedOnlyOnceItIsInTheTrash) {
  const auto folder = putRecord(1);
  ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", syncDetailsText(1, 3000)));
  // The row says the text of moment 2000 was sent while the file on disk holds moment 3000, which
  // makes the change unsent.
  putState(SyncObjectKind::details, 1, momentText(2000), false, 4);  // the file changed since it was sent

  trash_->refuses = true;
  auto refused = carrier().carryOut(syncID(1), 6, momentText(2000));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->carried);
  EXPECT_FALSE(store_->record(syncID(1))->deletedAt);
  auto state = store_->sync().syncObject(SyncObjectKind::details, syncID(1));
  EXPECT_FALSE(state->isTombstone);  // as it was: the deletion comes again
  EXPECT_EQ(state->revision, 4);

  trash_->refuses = false;
  auto carried = carrier().carryOut(syncID(1), 6, momentText(2000));
  ASSERT_TRUE(carried);
  EXPECT_EQ(*carried, (RecordDeletionCarrier::Result{true, true, 1}));
  EXPECT_TRUE(store_->record(syncID(1))->deletedAt);
  EXPECT_TRUE(store_->sync().syncObject(SyncObjectKind::details, syncID(1))->isTombstone);
  // Both tries kept a copy of the unsent change; the second did not take the first's name.
  auto trashed = namesIn(root_ / "Trash" / "1");
  // The refused try left its copy in the record's folder, the second try added another, and both
  // then moved to the trash with the folder.
  EXPECT_EQ(
      std::ranges::count_if(trashed, [](const std::string& name) { return name.starts_with("details.conflict-"); }), 2);
}

TEST_F(HeldDeletionsTest, QuestionsAskAboutWaitingHoldsOnlyAndAnswersChangeEachOnce) {
  putRecord(1);
  hold(1, HeldDeletion::Reason::sharedUnproved);
  EXPECT_EQ(answers().questions(),
            (std::vector<HeldDeletionQuestion>{{HeldDeletionQuestion::OneShared{"Meeting", std::nullopt},
                                                HeldDeletion::Reason::sharedUnproved,
                                                {syncID(1)}}}));
  // A second shared hold turns the question naming one meeting into a count, and the three holds
  // for many deletions form a question of their own.
  hold(2, HeldDeletion::Reason::sharedUnproved);
  for (int n = 3; n <= 5; ++n) hold(n, HeldDeletion::Reason::many);
  auto questions = answers().questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].kind, HeldDeletionQuestion::Kind(HeldDeletionQuestion::SeveralShared{2}));
  EXPECT_EQ(questions[1].kind, HeldDeletionQuestion::Kind(HeldDeletionQuestion::Many{3}));
  EXPECT_EQ(questions[1].recordIDs, (std::vector<base::UUID>{syncID(3), syncID(4), syncID(5)}));

  // The same id given twice is answered once, so the result is 1.
  EXPECT_EQ(answers().keep({syncID(2), syncID(2)}), 1);
  // Of five holds four still wait and one is kept.
  EXPECT_EQ(store_->sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{4, 1}));
  EXPECT_EQ(answers().moveToTrash({syncID(1), syncID(2)}), 1);  // a kept one is not asked again
  EXPECT_TRUE(store_->record(syncID(1))->deletedAt);
  EXPECT_FALSE(store_->sync().heldDeletion(syncID(1)));
  // Records 3 to 5 are left, and they share one question.
  EXPECT_EQ(answers().questions().size(), 1u);
}

}  // namespace
}  // namespace tallowmere::synctest
