/*
 * Follows held deletions through their life: made, kept, removed and held again. holdDeletion
 * answers true only for a new waiting hold, and the tests compare the whole stored hold to see
 * which fields a later call may change. The others cover what the counts and the list leave out,
 * the order of the list, and the answers when the table is gone.
 */
#include <gtest/gtest.h>

#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

using Reason = HeldDeletion::Reason;

class HeldDeletions : public StoreFixture {};

TEST_F(HeldDeletions, AHoldMovesFromWaitingToKeptOrRemoved) {
  int published = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++published; });
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(1), 4, Reason::sharedUnproved, uuid(50), at(10)));
  EXPECT_FALSE(store_->sync().holdDeletion(uuid(1), 4, Reason::many, std::nullopt, at(20)));  // same revision
  // The second call brought the same revision, so it published nothing; the hold read next still
  // has the first reason, account and moment.
  EXPECT_EQ(published, 1);
  EXPECT_EQ(store_->sync().heldDeletion(uuid(1)),
            (HeldDeletion{uuid(1), 4, Reason::sharedUnproved, uuid(50), std::nullopt, std::nullopt, at(10)}));

  ASSERT_EQ(store_->sync().keepHeldDeletion(uuid(1), at(30)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->sync().keepHeldDeletion(uuid(1), at(40)), RecordStore::Outcome::done);  // the first answer stays
  // A later tombstone raises only the revision.
  EXPECT_FALSE(store_->sync().holdDeletion(uuid(1), 9, Reason::many, std::nullopt, at(50)));
  // The revision rises from 4 to 9, and the answer keeps the moment 30 of the first keep rather
  // than 40.
  EXPECT_EQ(store_->sync().heldDeletion(uuid(1)),
            (HeldDeletion{uuid(1), 9, Reason::sharedUnproved, uuid(50), HeldDeletion::Answer::kept, at(30), at(10)}));

  ASSERT_EQ(store_->sync().removeHeldDeletion(uuid(1), at(60)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().heldDeletion(uuid(1)), std::nullopt);
  // Held again after removal: a fresh waiting hold.
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(1), 2, Reason::many, std::nullopt, at(70)));
  // Revision 2 is accepted although the removed hold had reached 9, so the earlier revision no
  // longer counts.
  EXPECT_EQ(store_->sync().heldDeletion(uuid(1)),
            (HeldDeletion{uuid(1), 2, Reason::many, std::nullopt, std::nullopt, std::nullopt, at(70)}));
  // Holding again leaves no second row beside the earlier one.
  EXPECT_EQ(value("SELECT count(*) FROM heldDeletions"), SQLValue(1));
}

TEST_F(HeldDeletions, CountsAndListsSkipRemovedAndUnreadableHolds) {
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(1), 1, Reason::many, std::nullopt, at(10)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(2), 1, Reason::many, std::nullopt, at(11)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(3), 1, Reason::many, std::nullopt, at(12)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(4), 1, Reason::many, std::nullopt, at(13)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(5), 1, Reason::many, std::nullopt, at(14)));
  store_->sync().keepHeldDeletion(uuid(3), at(20));
  store_->sync().removeHeldDeletion(uuid(4), at(20));
  // This word names no reason, which makes the fifth hold unreadable.
  exec("UPDATE heldDeletions SET reason = 'several' WHERE id = ?", {uuid(5).text()});
  // Of five holds the fourth is removed and the fifth unreadable, which leaves 1 and 2 waiting and
  // 3 kept: counts of 2 and 1, and a list of three.
  EXPECT_EQ(store_->sync().heldDeletionCounts(), (StoreSync::HeldDeletionCounts{2, 1}));
  auto holds = store_->sync().heldDeletions();
  ASSERT_EQ(holds.size(), 3u);
  EXPECT_EQ(holds[0].recordID, uuid(1));
  EXPECT_EQ(holds[2].recordID, uuid(3));
}

// 14:16 at UTC+14 comes before 14:33 at UTC-10, though its text is a day later.
TEST_F(HeldDeletions, HoldsComeByTheMomentTheyWereMadeNotItsText) {
  // Offsets are in seconds: -36000 is ten hours behind UTC and 50400 is fourteen ahead. The hold
  // with the latest instant is made first, so neither the order of making nor the text would pass
  // by chance.
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(1), 1, Reason::many, std::nullopt, at(2000, -36000)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(2), 1, Reason::many, std::nullopt, at(1000, 50400)));
  EXPECT_TRUE(store_->sync().holdDeletion(uuid(3), 1, Reason::many, std::nullopt, at(1000, 0)));
  auto holds = store_->sync().heldDeletions();
  ASSERT_EQ(holds.size(), 3u);
  EXPECT_EQ(holds[0].recordID, uuid(2));  // one instant, two texts: as they were made
  EXPECT_EQ(holds[1].recordID, uuid(3));
  EXPECT_EQ(holds[2].recordID, uuid(1));
}

TEST_F(HeldDeletions, AFailedHoldAnswersNo) {
  exec("DROP TABLE heldDeletions");
  // A failure gives the same false as a hold that is not new, while keepHeldDeletion can answer
  // failed.
  EXPECT_FALSE(store_->sync().holdDeletion(uuid(1), 1, Reason::many, std::nullopt, at(10)));
  EXPECT_TRUE(store_->sync().heldDeletions().empty());
  EXPECT_EQ(store_->sync().keepHeldDeletion(uuid(1), at(10)), RecordStore::Outcome::failed);
}

}  // namespace
