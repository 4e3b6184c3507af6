/*
 * Applies one record deletion at a time, as received from the service, and checks whether the
 * record goes, is held or stays as it is. The fixture rebuilds the engine with a trash that moves
 * folders aside and a limiter the test can fill. Each row of the table sets up record, seal,
 * sender, earlier hold and limiter, applies the deletion, and reads the result back from store,
 * counters and limiter. The seal is what proves a deletion; without one the record stays.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Account/DeletionSeal.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "core/Sync/tests/SyncEngineProbe.hpp"

namespace tallowmere::synctest {
namespace {

// A trash that takes every folder by moving it aside.
class AsideTrash final : public Trash {
 public:
  explicit AsideTrash(std::filesystem::path into) : into_(std::move(into)) {}
  base::files::FileResult<void> trash(const std::filesystem::path& item) override {
    std::filesystem::create_directories(into_);
    return base::files::moveItem(item, into_ / item.filename());
  }

 private:
  std::filesystem::path into_;
};

class SyncEngineRecordDeletionTest : public SyncEngineFixture {
 protected:
  // The base class sets up first; then its engine is replaced with one that holds this trash and
  // limiter. The test keeps its own pointer to the limiter, so it can fill it and read it from
  // outside.
  void SetUp() override {
    SyncEngineFixture::SetUp();
    auto made = setup();
    made.trash = std::make_shared<AsideTrash>(root_ / "Trash");
    made.deletionLimiter = limiter_;
    engine_ = std::make_unique<SyncEngine>(made);
  }
  // Record n deleted on the service, sealed by this account when `sealed`.
  SyncObjectRow deletionOf(int n, bool sealed, const base::UUID& device = otherDevice) {
    SyncObjectRow row;
    row.kind = SyncObjectKind::details;
    row.objectID = row.recordID = syncID(n);
    row.updatedAt = momentText(2000);
    row.deletedAt = "2026-01-01T00:00:00.000+00:00";
    row.deviceID = device;
    row.revision = 12;
    // The seal covers account, record, kind, object and the moment of deletion, so the row's
    // deletedAt has to be set before it is made. deletionSealedAt repeats the same moment.
    if (sealed) {
      row.deletionSealedAt = *row.deletedAt;
      row.deletionSeal =
          DeletionSeal::seal({account, syncID(n), "details", syncID(n), *row.deletedAt}, accountKey_, AESGCM::Nonce{3})
              .value();
    }
    return row;
  }
  void apply(const SyncObjectRow& row) {
    SyncPassOutcome outcome;
    ASSERT_TRUE(engine_->onQueue([&] {
      // The exchange is begun in the same queue job as the deletion and ahead of it.
      engine_->beginExchange();
      return engine_->applyRecordDeletion(row, outcome);
    }));
  }
  std::shared_ptr<DeletionLimiter> limiter_ = std::make_shared<DeletionLimiter>();
};

TEST_F(SyncEngineRecordDeletionTest, EachDeletionFromTheServiceMeetsItsFate) {
  struct Case {
    const char* name;
    bool recordHere;
    bool sealed;
    base::UUID device;
    std::optional<HeldDeletion::Reason> heldBefore;
    bool keptBefore;
    int limiterFull;
    bool gone;
    std::optional<HeldDeletion::Reason> heldAfter;
    std::int64_t unproved;
  };
  const auto service = SyncObjectRow::serviceDeviceID();
  // A proved deletion passes while fewer than ten were noted in the hour: 9 lets one more through,
  // 10 makes it wait as many. A hold for want of proof is resolved by the seal even at 10, unless
  // the person kept the record. A hold as many stays even with an empty limiter. Without proof,
  // the service's own device id leads to a hold, another device's only to a count.
  const Case cases[] = {
      {"no record here", false, false, otherDevice, std::nullopt, false, 0, false, std::nullopt, 0},
      {"unproved, not shared", true, false, otherDevice, std::nullopt, false, 0, false, std::nullopt, 1},
      {"unproved, written by the service", true, false, service, std::nullopt, false, 0, false,
       HeldDeletion::Reason::sharedUnproved, 1},
      {"proved, the person kept it", true, true, otherDevice, HeldDeletion::Reason::sharedUnproved, true, 0, false,
       HeldDeletion::Reason::sharedUnproved, 0},
      {"proved, waiting as many", true, true, otherDevice, HeldDeletion::Reason::many, false, 0, false,
       HeldDeletion::Reason::many, 0},
      {"proved, held for want of proof, limit full", true, true, otherDevice, HeldDeletion::Reason::sharedUnproved,
       false, 10, true, std::nullopt, 0},
      {"proved, the hour's limit is full", true, true, otherDevice, std::nullopt, false, 10, false,
       HeldDeletion::Reason::many, 0},
      {"proved, within the limit", true, true, otherDevice, std::nullopt, false, 9, true, std::nullopt, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The new limiter has to be there before SetUp, which hands it to the engine; otherwise the
    // notes of the last case would still count. The first case uses the set-up that gtest has
    // already run.
    if (n++ > 0) {  // each case on a store and an engine of its own
      TearDown();
      limiter_ = std::make_shared<DeletionLimiter>();
      SetUp();
    }
    for (int i = 0; i < c.limiterFull; ++i) limiter_->note(clock_->now());
    if (c.recordHere) putRecord(n);
    if (c.heldBefore) {
      ASSERT_TRUE(store_->sync().holdDeletion(syncID(n), 3, *c.heldBefore, std::nullopt, marlowgate::Timestamp{}));
      // Keeping needs a hold to act on, so it comes after holdDeletion.
      if (c.keptBefore) (void)store_->sync().keepHeldDeletion(syncID(n), marlowgate::Timestamp{});
    }
    const auto before = probeOf(*engine_).counterValues().deletionsUnproved;
    apply(deletionOf(n, c.sealed, c.device));
    auto record = store_->record(syncID(n));
    // A record counts as gone both when it is not found and when it is found with deletedAt set.
    EXPECT_EQ(record && !record->deletedAt, c.recordHere && !c.gone);
    auto hold = store_->sync().heldDeletion(syncID(n));
    EXPECT_EQ(hold ? std::optional(hold->reason) : std::nullopt, c.heldAfter);
    EXPECT_EQ(probeOf(*engine_).counterValues().deletionsUnproved - before, c.unproved);
    // Whatever its fate, the deletion's revision is taken: it is not met again.
    auto state = store_->sync().syncObject(SyncObjectKind::details, syncID(n));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->revision, 12);
    // A record that stays here is not marked as a tombstone, although the deletion's revision was
    // taken.
    EXPECT_EQ(state->isTombstone, !c.recordHere || c.gone);
    // Only a deletion that is carried out is noted: 9 becomes 10, and the hold resolved by proof
    // turns 10 into 11. A held or unproved one leaves the count alone.
    EXPECT_EQ(limiter_->recent(clock_->now()), c.gone ? c.limiterFull + 1 : c.limiterFull);
  }
}

}  // namespace
}  // namespace tallowmere::synctest
