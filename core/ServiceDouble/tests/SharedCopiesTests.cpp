// When one copy of a shared recording goes, the copies linked to it go for their owners too.

#include <gtest/gtest.h>

#include <set>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Three accounts: Ada sent her record to Bob and to Cai, who claimed it; Cai shared his copy on to
// Dee. A share Ada has not yet had claimed waits with a part.
class SharedCopiesTest : public ::testing::Test {
 protected:
  const base::UUID ada = base::UUID::random(), bob = base::UUID::random(), cai = base::UUID::random(),
                   dee = base::UUID::random();
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random(), caiCopy = base::UUID::random(),
                   deeCopy = base::UUID::random();
  const base::UUID toBob = base::UUID::random(), toCai = base::UUID::random(), caiToDee = base::UUID::random(),
                   waiting = base::UUID::random();
  // The odd 250 milliseconds let the tests see that the fraction survives in the written time.
  const RulesMoment now = RulesMoment{std::chrono::milliseconds(1'767'225'600'250)};  // 2026-01-01T00:00:00.250Z
  RulesDataTables data;

  // The two records are the ends of one link: the sender's record and the copy the claimer made of
  // it. A deletion follows such links from one copy to the next.
  static RulesShare claimed(const base::UUID& id, const base::UUID& from, const base::UUID& record,
                            const base::UUID& by, const base::UUID& into) {
    RulesShare share;
    share.id = id;
    share.senderAccountID = from;
    share.senderRecordID = record;
    share.state = RulesShareState::claimed;
    share.claimedByAccountID = by;
    share.claimedRecordID = into;
    return share;
  }

  static RulesStored object(SyncObjectKind kind, const base::UUID& record, std::int64_t revision,
                            std::optional<std::string> deletedAt = std::nullopt) {
    SyncObjectRow row;
    row.kind = kind;
    // A details object is named by its record, while other kinds get an id of their own and point
    // to the record through recordID.
    row.objectID = kind == SyncObjectKind::details ? record : base::UUID::random();
    row.recordID = record;
    row.createdAt = row.updatedAt = "2025-12-01T00:00:00.000Z";
    row.deletedAt = std::move(deletedAt);
    row.deviceID = base::UUID::random();
    row.formatKind = "details";
    row.size = 100;
    row.revision = revision;
    return RulesStored{row, base::bytesOf("sealed")};
  }

  void SetUp() override {
    data.sharesByID[toBob] = claimed(toBob, ada, adaRecord, bob, bobCopy);
    data.sharesByID[toCai] = claimed(toCai, ada, adaRecord, cai, caiCopy);
    data.sharesByID[caiToDee] = claimed(caiToDee, cai, caiCopy, dee, deeCopy);
    RulesShare pending;
    pending.id = waiting;
    pending.senderAccountID = ada;
    pending.senderRecordID = adaRecord;
    data.sharesByID[waiting] = pending;
    data.shareParts["shares/" + Wire::idText(waiting) + "/audio"] = base::bytesOf("part");
    data.shareParts["shares/" + Wire::idText(toBob) + "/audio"] = base::bytesOf("part");
    data.objects[bob][tableKey(SyncObjectKind::details, bobCopy)] = object(SyncObjectKind::details, bobCopy, 4);
    // This key and the next do not contain the record's id, so the rows can only be found through
    // the recordID inside them.
    data.objects[bob]["transcripts|x"] = object(SyncObjectKind::transcript, bobCopy, 5);
    data.objects[bob]["recordings|old"] = object(SyncObjectKind::image, bobCopy, 2, "2025-12-02T00:00:00.000Z");
    // The counter is ahead of each row's revision, so new revisions must come from it: 8 and 9,
    // not 5 or 6.
    data.lastRevision[bob] = 7;
  }
};

TEST_F(SharedCopiesTest, DeletingTheSentRecordTombstonesEveryClaimedCopyOneStepAway) {
  SharedCopies(data, now).deleteShared(ada, adaRecord, std::nullopt, std::nullopt);

  // Bob's live rows become the service's tombstones with his next revisions; the deleted one stays.
  const auto& bobs = data.objects.at(bob);
  const auto& details = bobs.at(tableKey(SyncObjectKind::details, bobCopy));
  EXPECT_EQ(details.row.deletedAt, "2026-01-01T00:00:00.250Z");
  EXPECT_EQ(details.row.updatedAt, "2026-01-01T00:00:00.250Z");
  EXPECT_EQ(details.row.createdAt, "2025-12-01T00:00:00.000Z");
  EXPECT_EQ(details.row.deviceID, SyncObjectRow::serviceDeviceID());
  EXPECT_EQ(details.row.size, 0);
  EXPECT_EQ(details.bytes, std::nullopt);
  EXPECT_EQ(details.row.formatKind, "details");
  // Compared as a set because the order in which the two rows are rewritten does not matter, only
  // that each takes its own next revision after 7. The row already deleted uses none, so the
  // counter ends at 9.
  std::set<std::int64_t> revisions{details.row.revision, bobs.at("transcripts|x").row.revision};
  EXPECT_EQ(revisions, (std::set<std::int64_t>{8, 9}));
  EXPECT_EQ(bobs.at("recordings|old").row.revision, 2);
  EXPECT_EQ(bobs.at("recordings|old").row.deletedAt, "2025-12-02T00:00:00.000Z");
  EXPECT_EQ(data.lastRevision.at(bob), 9);

  // Cai had no objects: one details tombstone named by the record, revision 1.
  const auto& caiDetails = data.objects.at(cai).at(tableKey(SyncObjectKind::details, caiCopy));
  EXPECT_EQ(caiDetails.row.objectID, caiCopy);
  EXPECT_EQ(caiDetails.row.revision, 1);
  EXPECT_EQ(caiDetails.row.formatKind, std::nullopt);
  EXPECT_EQ(data.lastRevision.at(cai), 1);
  // Dee's copy came from Cai's copy: two steps away, left alone.
  EXPECT_FALSE(data.objects.contains(dee));
  EXPECT_FALSE(data.sharesByID.at(caiToDee).otherDeletedAt);

  // The claimed shares are marked as deleted by their sender; the waiting one is withdrawn.
  EXPECT_EQ(data.sharesByID.at(toBob).otherDeletedBy, "sender");
  EXPECT_EQ(data.sharesByID.at(toBob).otherDeletedAt, now);
  EXPECT_EQ(data.sharesByID.at(toCai).otherDeletedBy, "sender");
  EXPECT_EQ(data.sharesByID.at(waiting).state, RulesShareState::withdrawn);
  EXPECT_EQ(data.sharesByID.at(waiting).withdrawnAt, now);
  EXPECT_EQ(data.shareParts.size(), 1u);  // only the claimed share's part is left
}

TEST_F(SharedCopiesTest, DeletingAReceivedCopyReachesTheSenderAndTheOtherRecipients) {
  // The deleted copy is now on the receiving end. From bob's copy the link leads to ada's record,
  // and her record leads on to cai's copy, so both go.
  SharedCopies(data, now).deleteShared(bob, bobCopy, std::nullopt, std::nullopt);
  // Ada had no objects, so a tombstone is made for her with the first revision.
  EXPECT_EQ(data.objects.at(ada).at(tableKey(SyncObjectKind::details, adaRecord)).row.revision, 1);
  EXPECT_TRUE(data.objects.at(cai).contains(tableKey(SyncObjectKind::details, caiCopy)));
  EXPECT_EQ(data.lastRevision.at(bob), 7);  // the deleted copy itself is the caller's business
  EXPECT_EQ(data.sharesByID.at(toBob).otherDeletedBy, "recipient");
  // The word tells which side the deletion came from, not who holds this share: cai deleted
  // nothing, but the deleter was a recipient.
  EXPECT_EQ(data.sharesByID.at(toCai).otherDeletedBy, "recipient");
  EXPECT_EQ(data.sharesByID.at(waiting).state, RulesShareState::waiting);  // not Bob's to withdraw
}

TEST_F(SharedCopiesTest, ASecondDeletionChangesNothing) {
  // The word passed in takes the place of "sender" or "recipient" on the shares.
  SharedCopies(data, now).deleteShared(ada, adaRecord, "account_deletion", std::nullopt);
  const auto once = data;
  // An hour later and without the word, so a second write would show in a time, a revision or the
  // mark. Comparing all the tables catches any of them, and the first mark stands.
  SharedCopies(data, now + std::chrono::hours(1)).deleteShared(ada, adaRecord, std::nullopt, std::nullopt);
  EXPECT_EQ(data, once);
  EXPECT_EQ(data.sharesByID.at(toBob).otherDeletedBy, "account_deletion");
}

TEST_F(SharedCopiesTest, ARecordNobodyClaimedOnlyWithdrawsItsWaitingShares) {
  // With both claims gone, no copy is linked to ada's record. The share from cai to dee remains
  // but starts from cai's copy, so it is not reached.
  data.sharesByID.erase(toBob);
  data.sharesByID.erase(toCai);
  const auto objects = data.objects;
  SharedCopies(data, now).deleteShared(ada, adaRecord, std::nullopt, std::nullopt);
  EXPECT_EQ(data.objects, objects);
  EXPECT_EQ(data.sharesByID.at(waiting).state, RulesShareState::withdrawn);
}

TEST_F(SharedCopiesTest, AccountSealsAreKeptForEachPartnerButNotOnTheDeletersOwnCopies) {
  const base::Bytes forBob(32, 0xB0), forCai(32, 0xCA);
  // One deleter, with a separate seal for each partner account, so every partner's copy and share
  // must get the one made for that partner.
  const PairSeals seals{ada, PairSeals::Account{{{bob, forBob}, {cai, forCai}}, "2026-01-01T00:00:00.000Z"}};
  // Cai's copy already carries a seal of its own: it keeps it.
  data.objects[cai][tableKey(SyncObjectKind::details, caiCopy)] =
      object(SyncObjectKind::details, caiCopy, 3, "2025-12-03T00:00:00.000Z");
  // Set afterwards because the object helper leaves the seal fields empty.
  data.objects[cai][tableKey(SyncObjectKind::details, caiCopy)].row.setSealed({.deletionSeal = base::Bytes(32, 1)});
  SharedCopies(data, now).deleteShared(ada, adaRecord, "account_deletion", seals);

  const auto& row = data.objects.at(bob).at(tableKey(SyncObjectKind::details, bobCopy)).row;
  EXPECT_EQ(row.sealed().deletionSeal, forBob);
  EXPECT_EQ(row.sealed().deletionKind, "account");
  EXPECT_EQ(row.sealed().deletionSealedAt, "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(row.sealed().deletionBy, ada);
  // Only the details row carries the seal; the record's other tombstones go without.
  EXPECT_EQ(data.objects.at(bob).at("transcripts|x").row.sealed().deletionSeal, std::nullopt);
  EXPECT_EQ(data.objects.at(cai).at(tableKey(SyncObjectKind::details, caiCopy)).row.sealed().deletionSeal,
            base::Bytes(32, 1));
  EXPECT_EQ(data.sharesByID.at(toBob).deletion,
            (RulesOtherDeletion{forBob, "account", "2026-01-01T00:00:00.000Z", ada}));
  // The share still records the new seal for cai, although his copy kept its older one. The two
  // places are filled independently.
  EXPECT_EQ(data.sharesByID.at(toCai).deletion,
            (RulesOtherDeletion{forCai, "account", "2026-01-01T00:00:00.000Z", ada}));

  // Seals by the owner of another copy are never kept on that copy.
  data = {};
  // Runs after the tables are emptied, since it only adds entries and would leave the tombstones
  // of the first half in place where it does not overwrite them.
  SetUp();
  data.objects.erase(cai);
  // Here the seals are bob's and include one for himself, while the record being deleted is ada's.
  // His copy still falls to the deletion, but a seal he made is not put on a copy he owns.
  const PairSeals bobsOwn{bob, PairSeals::Account{{{bob, forBob}}, "2026-01-01T00:00:00.000Z"}};
  SharedCopies(data, now).deleteShared(ada, adaRecord, std::nullopt, bobsOwn);
  EXPECT_EQ(data.objects.at(bob).at(tableKey(SyncObjectKind::details, bobCopy)).row.sealed().deletionSeal,
            std::nullopt);
}

}  // namespace
}  // namespace tallowmere::testing
