// Deletion seals: an account sealing its own tombstones, and the seals one account leaves on the
// other's copy when it deletes something they shared.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Two suites check which deletions can be sealed and where the seal ends up. The first runs the
// service double: an account tombstones an object, then sends a seal that must match the
// tombstone's kind, ID and exact deletion time. The second calls SharedCopies directly on
// hand-filled tables, where a seal from one account can land on the other's tombstoned row, on the
// share between them, or on both. Record, agreement and account seals differ in which of these
// they mark and in whether they carry a time.
class DeletionSealTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random();
  const base::Bytes seal = base::Bytes(28, 0x5E);

  // Folds both results into one string so that a table can compare them: an accepted seal gives
  // "ok " and the number the service answers, as in "ok 3", and a refusal gives its text, as in
  // "409 sync.conflict".
  std::string sealOutcome(SyncObjectKind kind, const base::UUID& objectID, const base::Bytes& bytes,
                          const std::string& deletedAt) {
    auto answer = service->objects().sealDeletion(ada.token, kind, objectID, bytes, deletedAt);
    return answer ? "ok " + std::to_string(*answer) : refusalText(answer.error());
  }
};

// The order of the cases matters. The six refusals run while the tombstone is still unsealed, so
// being sealed already cannot be their cause; the seventh seals it, and the eighth repeats the
// same arguments to meet the conflict.
TEST_F(DeletionSealTest, OnlyAnUnsealedTombstoneAtItsExactTimeTakesTheAccountsSeal) {
  const base::UUID live = base::UUID::random();
  storeDetails(ada, live);
  const std::string at = "2023-11-14T22:13:20.000Z";
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, record, record, 0, at));
  struct Case {
    const char* name;
    SyncObjectKind kind;
    base::UUID objectID;
    base::Bytes seal;
    std::string deletedAt;
    const char* outcome;
  } cases[] = {
      {"a live object", SyncObjectKind::details, live, seal, at, "409 sync.conflict"},
      {"an object never stored", SyncObjectKind::details, base::UUID::random(), seal, at, "409 sync.conflict"},
      {"the same instant in whole seconds", SyncObjectKind::details, record, seal, "2023-11-14T22:13:20Z",
       "409 sync.conflict"},
      {"another kind under the same key", SyncObjectKind::image, record, seal, at, "409 sync.conflict"},
      {"a seal of 27 bytes", SyncObjectKind::details, record, base::Bytes(27, 1), at, "400 request.invalid"},
      {"a seal of 29 bytes", SyncObjectKind::details, record, base::Bytes(29, 1), at, "400 request.invalid"},
      {"the tombstone itself", SyncObjectKind::details, record, seal, at, "ok 3"},
      {"the tombstone once sealed", SyncObjectKind::details, record, seal, at, "409 sync.conflict"},
  };
  // The accepted seal answers 3 because storing the live object and making the tombstone came
  // before it; the refused calls in between use up no number.
  for (const auto& c : cases) EXPECT_EQ(sealOutcome(c.kind, c.objectID, c.seal, c.deletedAt), c.outcome) << c.name;
  const auto log = service->requests();
  // Refused seals are logged as PUT as well, so eight cases and one stored object make nine. The
  // tombstone call is not among them.
  EXPECT_EQ(std::ranges::count(log, "PUT", &RulesRequest::method),
            std::ssize(cases) + 1);  // and the live object's PUT

  // Asking for what came after 2 returns the sealed tombstone alone, so sealing is itself a change
  // that a syncing device picks up.
  auto page = service->objects().changes(ada.token, 2, 10);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->changes.size(), 1u);
  EXPECT_EQ(page->changes[0].deletionSeal, seal);
  EXPECT_EQ(page->changes[0].deletionSealedAt, at);
}

// The seal and time sent are the very ones the tombstone was made with, and the answer is still a
// conflict: an identical repeat does not count as success.
TEST_F(DeletionSealTest, ATombstoneMadeWithASealCannotBeSealedAgain) {
  const std::string at = nowText();
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, record, record, 0, at, seal, {}));
  EXPECT_EQ(sealOutcome(SyncObjectKind::details, record, seal, at), "409 sync.conflict");
}

TEST_F(DeletionSealTest, TheAccountsOwnSealReplacesAPairSeal) {
  const std::string at = nowText();
  const base::UUID other = base::UUID::random(), share = base::UUID::random();
  // The callback fills in the row as a partner's record deletion would leave it. It sets no
  // deletionSealedAt, so the value checked below must come from the sealing.
  service->objects().scriptTombstone(ada.email, SyncObjectKind::details, record, record, ada.device,
                                     [&](SyncObjectRow& row) {
                                       row.deletedAt = row.updatedAt = at;
                                       row.deletionSeal = base::Bytes(32, 1);
                                       row.deletionKind = "record";
                                       row.deletionShareID = share;
                                       row.deletionBy = other;
                                       row.deletionSenderRecordID = other;
                                     });
  EXPECT_EQ(sealOutcome(SyncObjectKind::details, record, seal, at), "ok 2");
  const auto row = service->objects().snapshot(ada.email, SyncObjectKind::details, record)->row;
  EXPECT_EQ(row.deletionSeal, seal);
  EXPECT_EQ(row.deletionSealedAt, at);
  EXPECT_EQ(row.deletionKind, std::nullopt);
  EXPECT_EQ(row.deletionShareID, std::nullopt);
  EXPECT_EQ(row.deletionBy, std::nullopt);
  EXPECT_EQ(row.deletionSenderRecordID, std::nullopt);
  EXPECT_EQ(row.deletedAt, at);
}

// The keeping of pair seals by itself, over tables set up by hand: Ada sent a record to Bob, who
// claimed it into his copy.
class PairSealTest : public ::testing::Test {
 protected:
  const base::UUID ada = base::UUID::random(), bob = base::UUID::random();
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random(), toBob = base::UUID::random();
  const RulesMoment now = RulesMoment{std::chrono::milliseconds(1'767'225'600'250)};
  const base::Bytes shareSeal = base::Bytes(32, 0xAB);
  RulesDataTables data;

  void SetUp() override {
    RulesShare share;
    share.id = toBob;
    share.senderAccountID = ada;
    share.senderRecordID = adaRecord;
    share.state = RulesShareState::claimed;
    share.claimedByAccountID = bob;
    share.claimedRecordID = bobCopy;
    data.sharesByID[toBob] = share;
    tombstoneOf(bob, bobCopy);
    tombstoneOf(ada, adaRecord);
  }
  // Writes a details row, replacing any under the same key. With deleted false the row is live,
  // despite the method's name. Revision 4 is a fixed start that lets a test see whether a keeping
  // raises it.
  void tombstoneOf(const base::UUID& account, const base::UUID& record, bool deleted = true) {
    SyncObjectRow row;
    row.objectID = row.recordID = record;
    if (deleted) row.deletedAt = "2026-01-01T00:00:00.000Z";
    row.revision = 4;
    data.objects[account][tableKey(SyncObjectKind::details, record)] = RulesStored{row, std::nullopt};
  }
  // Returns a copy, so a row fetched before a keeping does not show what the keeping changed. Both
  // lookups throw when the account or the row is absent.
  SyncObjectRow rowOf(const base::UUID& account, const base::UUID& record) {
    return data.objects.at(account).at(tableKey(SyncObjectKind::details, record)).row;
  }
  // The from pair is the side that deleted; the on pair is the side whose row is to take the seal.
  void keep(const base::UUID& from, const base::UUID& fromRecord, const base::UUID& on, const base::UUID& onRecord,
            PairSeals seals) {
    SharedCopies(data, now).storeSeal(from, fromRecord, on, onRecord, seals);
  }
};

TEST_F(PairSealTest, ARecordSealGoesOnTheCopyAndTheShareInEitherDirection) {
  keep(ada, adaRecord, bob, bobCopy, PairSeals{ada, PairSeals::Record{{{toBob, shareSeal}}}});
  const auto& bobs = rowOf(bob, bobCopy);
  EXPECT_EQ(bobs.deletionSeal, shareSeal);
  EXPECT_EQ(bobs.deletionKind, "record");
  EXPECT_EQ(bobs.deletionShareID, toBob);
  EXPECT_EQ(bobs.deletionBy, ada);
  EXPECT_EQ(bobs.deletionSenderRecordID, adaRecord);
  EXPECT_EQ(bobs.deletionSealedAt, std::nullopt);
  EXPECT_EQ(bobs.revision, 4);
  EXPECT_EQ(data.sharesByID.at(toBob).deletion, (RulesOtherDeletion{shareSeal, "record", std::nullopt, ada}));

  // The recipient deleting its copy leaves its seal on the sender's record, naming the sender's record.
  const base::Bytes fromBob(32, 0xBB);
  keep(bob, bobCopy, ada, adaRecord, PairSeals{bob, PairSeals::Record{{{toBob, fromBob}}}});
  EXPECT_EQ(rowOf(ada, adaRecord).deletionBy, bob);
  EXPECT_EQ(rowOf(ada, adaRecord).deletionSenderRecordID, adaRecord);
  // A sealed row keeps its seal; the share takes the later one.
  EXPECT_EQ(rowOf(bob, bobCopy).deletionSeal, shareSeal);
  EXPECT_EQ(data.sharesByID.at(toBob).deletion, (RulesOtherDeletion{fromBob, "record", std::nullopt, bob}));
}

// Row and share are decided separately: a record seal still marks the share when the copy is live
// or gone, while no row is sealed. An account seal is looked up under the partner's ID, so one
// filed under a random ID reaches neither.
TEST_F(PairSealTest, WhatAKeepingLeavesAlone) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    PairSeals seals;
    bool rowSealed, shareMarked;
  };
  const std::vector<Case> cases{
      {"a record keeping without the share's seal", [] {}, PairSeals{ada, PairSeals::Record{{}}}, false, false},
      {"a record keeping when the copy has no details row", [&] { data.objects.erase(bob); },
       PairSeals{ada, PairSeals::Record{{{toBob, shareSeal}}}}, false, true},
      {"a record keeping on a live copy", [&] { tombstoneOf(bob, bobCopy, false); },
       PairSeals{ada, PairSeals::Record{{{toBob, shareSeal}}}}, false, true},
      {"an account keeping without a seal for the partner", [] {},
       PairSeals{ada, PairSeals::Account{{{base::UUID::random(), shareSeal}}, "2026-01-01T00:00:00.000Z"}}, false,
       false},
      {"an agreement keeping on a live copy", [&] { tombstoneOf(bob, bobCopy, false); },
       PairSeals{ada, PairSeals::Agreement{base::UUID::random(), MomentSeal{shareSeal, "2026-01-01T00:00:00.000Z"}}},
       false, false},
  };
  for (const auto& c : cases) {
    // gtest runs SetUp once per test, so the tables are emptied and filled again by hand for each
    // case; otherwise what one case erased would be missing in the next.
    data = {};
    SetUp();
    c.arrange();
    const auto before = data;
    keep(ada, adaRecord, bob, bobCopy, c.seals);
    // The second case erased all of Bob's rows, and rowOf would throw there.
    const bool rowSealed = data.objects.contains(bob) && rowOf(bob, bobCopy).deletionSeal.has_value();
    EXPECT_EQ(rowSealed, c.rowSealed) << c.name;
    EXPECT_EQ(data.sharesByID.at(toBob).deletion.has_value(), c.shareMarked) << c.name;
    if (!c.rowSealed && !c.shareMarked) {
      EXPECT_EQ(data, before) << c.name;
    }
  }
}

TEST_F(PairSealTest, AgreementAndAccountSealsCarryTheirTime) {
  const base::UUID agreement = base::UUID::random();
  // The deleting side's record is a random ID that no share names, and the row is sealed all the
  // same: an agreement seal needs no share for that record.
  keep(ada, base::UUID::random(), bob, bobCopy,
       PairSeals{ada, PairSeals::Agreement{agreement, MomentSeal{shareSeal, "2026-01-02T00:00:00.000Z"}}});
  EXPECT_EQ(rowOf(bob, bobCopy).deletionKind, "agreement");
  EXPECT_EQ(rowOf(bob, bobCopy).deletionAgreementID, agreement);
  EXPECT_EQ(rowOf(bob, bobCopy).deletionSealedAt, "2026-01-02T00:00:00.000Z");
  EXPECT_EQ(data.sharesByID.at(toBob).deletion, std::nullopt);

  // An account seal marks every claimed share between the two, whichever way it runs.
  RulesShare back = data.sharesByID.at(toBob);
  // The share was copied while still unmarked, so the mark checked on it below must come from the
  // account keeping. It stays claimed, with the two accounts swapped.
  back.id = base::UUID::random();
  back.senderAccountID = bob;
  back.senderRecordID = base::UUID::random();
  back.claimedByAccountID = ada;
  back.claimedRecordID = base::UUID::random();
  data.sharesByID[back.id] = back;
  // Bob's row already holds the agreement seal here, which does not stop the shares from being
  // marked. Both marks name Ada as the deleter, even on the share Bob sent.
  keep(ada, adaRecord, bob, bobCopy,
       PairSeals{ada, PairSeals::Account{{{bob, shareSeal}}, "2026-01-03T00:00:00.000Z"}});
  for (const auto& id : {toBob, back.id})
    EXPECT_EQ(data.sharesByID.at(id).deletion,
              (RulesOtherDeletion{shareSeal, "account", "2026-01-03T00:00:00.000Z", ada}));
}

}  // namespace
}  // namespace tallowmere::testing
