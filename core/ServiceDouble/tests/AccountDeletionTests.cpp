// Deleting an account on the double: the checks, and what partners see afterwards.

#include <gtest/gtest.h>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Three accounts are signed up, but Ada's session is the one kept, as she is the one who gets
// deleted. The IDs are read up front because her email no longer leads to an account afterwards.
class AccountDeletionTest : public DoubleTest {
 protected:
  const std::string email = "ada@example.com";
  ServiceSession session;
  base::UUID ada, bob, cai;

  void SetUp() override {
    session = signUp(email);
    signUp("bob@example.com");
    signUp("cai@example.com");
    ada = *service->account().accountID(email);
    bob = *service->account().accountID("bob@example.com");
    cai = *service->account().accountID("cai@example.com");
  }

  // Deletes Ada with her right secret and the session from SetUp, so a refusal in a test comes
  // from the seals, the time or the account's state.
  ServiceDone remove(std::vector<AccountDeletionSeal> seals = {}, std::optional<std::string> sealedAt = std::nullopt) {
    return service->account().deleteAccount(session.accessToken, signInSecretOf(email), seals, sealedAt);
  }
};

// The cases share one account and run in order. The one that succeeds has to stay last, since Ada
// is gone after it and any later case would fail for that reason. The accepted values sit right at
// the limits: 500 seals and 32 bytes pass, while 501 seals, 31 bytes and 33 bytes do not.
TEST_F(AccountDeletionTest, TheSealsAreCheckedByNumberLengthAndTime) {
  const std::string at = "2026-01-01T10:00:00.000Z";
  // The vector repeats a single seal, so the 500 that pass all name the same random account.
  // Neither the repetition nor a partner unknown to the service is a reason to refuse.
  auto seals = [&](std::size_t count, std::size_t length) {
    return std::vector<AccountDeletionSeal>(count, AccountDeletionSeal{base::UUID::random(), base::Bytes(length, 7)});
  };
  struct Case {
    const char* name;
    std::vector<AccountDeletionSeal> seals;
    std::optional<std::string> sealedAt;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"501 seals", seals(501, 32), at, "400 request.invalid"},
           {"a seal of 31 bytes", seals(1, 31), at, "400 request.invalid"},
           {"a seal of 33 bytes", seals(1, 33), at, "400 request.invalid"},
           {"seals without a time", seals(1, 32), std::nullopt, "400 request.invalid"},
           {"a time without milliseconds", seals(1, 32), "2026-01-01T10:00:00Z", "400 request.invalid"},
           {"a time with an offset", seals(1, 32), "2026-01-01T10:00:00.000+00:00", "400 request.invalid"},
           {"500 seals", seals(500, 32), at, "ok"},
       }) {
    EXPECT_EQ(outcomeText(remove(c.seals, c.sealedAt)), c.expected) << c.name;
    // A refused deletion must leave the account in place, which is also what lets the next case
    // run.
    EXPECT_EQ(service->account().hasAccount(email), c.expected != "ok") << c.name;
  }
}

TEST_F(AccountDeletionTest, ATimeWithoutSealsIsIgnored) {
  // The text would not pass as a time, so the ok shows that it is not even parsed when there are
  // no seals.
  EXPECT_EQ(outcomeText(remove({}, std::string("not a time"))), "ok");
}

TEST_F(AccountDeletionTest, AWrongSecretCountsAndAStaleCopyRefusesEvenTheRightOne) {
  // Each of the five wrong secrets gets the plain answer; the limit shows on the sixth call, which
  // is turned away although its secret is right.
  for (int failure = 0; failure < 5; ++failure)
    EXPECT_EQ(outcomeText(service->account().deleteAccount(session.accessToken, bytes("wrong"))),
              "403 keys.current_password_wrong");
  EXPECT_EQ(outcomeText(remove()), "429 account.sign_in_refused after 2");
  // Waits out the 2 named in the refusal. Without this the next call could meet the same 429 and
  // never get to the stale copy.
  advance(2);

  // From here the secret is right and the waiting time is over, so the stale copy is the one thing
  // left to refuse for.
  service->seed([&](RulesTables& tables, RulesDataTables&) { tables.accounts.at(email).passwordCopyStale = true; });
  EXPECT_EQ(outcomeText(remove()), "403 keys.records_locked");
  EXPECT_TRUE(service->account().hasAccount(email));
}

TEST_F(AccountDeletionTest, AnAccountWithoutSharesGoesWithEverythingTiedToIt) {
  auto laptop = device();
  // Gives Ada a second session on another device, so the checks below cover more than the session
  // that asks for the deletion.
  signIn(email, laptop);
  auto bobSession = signIn("bob@example.com");
  // Approvals and partners are planted for both Ada and Bob, so the test can tell a targeted
  // removal from a table that was simply emptied. The object key needs no real ID, because the
  // whole table of the account has to go.
  service->seed([&](RulesTables& tables, RulesDataTables& data) {
    tables.approvals[base::UUID::random()].accountID = ada;
    tables.approvals[base::UUID::random()].accountID = bob;
    data.objects[ada]["recordings|x"] = RulesStored{};
    data.lastRevision[ada] = 3;
    data.partnersByAccount[ada] = RulesPartners{};
    data.partnersByAccount[bob] = RulesPartners{};
  });
  // Taken after the seeding, so the comparisons at the end show the effect of the deletion alone.
  const auto before = service->snapshot();
  ASSERT_TRUE(remove());
  const auto after = service->snapshot();

  EXPECT_FALSE(service->account().hasAccount(email));
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "401 account.session_expired");
  // The account is gone but its ID is remembered as deleted.
  EXPECT_TRUE(after.tables.deletedAccounts.contains(ada));
  EXPECT_EQ(service->account().liveSessions(email), 0);
  for (const auto& [id, device] : after.tables.devices) EXPECT_NE(device.accountID, ada);
  // Two were planted, and Bob's is the one that should be left.
  EXPECT_EQ(after.tables.approvals.size(), 1u);
  EXPECT_FALSE(after.data.objects.contains(ada));
  EXPECT_FALSE(after.data.lastRevision.contains(ada));
  EXPECT_FALSE(after.data.partnersByAccount.contains(ada));
  EXPECT_TRUE(after.data.partnersByAccount.contains(bob));
  EXPECT_EQ(outcomeText(service->account().keys(bobSession.session.accessToken)), "ok");
  // What deletion leaves alone stays, Ada's included.
  EXPECT_EQ(after.tables.deviceFacts, before.tables.deviceFacts);
  EXPECT_EQ(after.tables.challenges, before.tables.challenges);
}

// Ada sent a record to Bob (claimed) and one to Cai (waiting, addressed); Bob sent one to Ada
// (claimed) and to Cai (claimed); Bob has one more share for Ada waiting; Ada and Bob agreed to
// share every meeting, as did Bob and Cai.
TEST_F(AccountDeletionTest, WhatPartnersSeeAfterwards) {
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random(), bobRecord = base::UUID::random(),
                   adaCopy = base::UUID::random(), caiCopy = base::UUID::random();
  const base::UUID adaToBob = base::UUID::random(), adaToCai = base::UUID::random(), bobToAda = base::UUID::random(),
                   bobToCai = base::UUID::random(), bobWaiting = base::UUID::random();
  // A share with a record to claim into comes out claimed by its recipient; without one it stays
  // in the state a new RulesShare has, which the test takes as waiting.
  auto share = [](const base::UUID& id, const base::UUID& from, const base::UUID& record, std::optional<base::UUID> to,
                  std::optional<base::UUID> into) {
    RulesShare out;
    out.id = id;
    out.senderAccountID = from;
    out.senderRecordID = record;
    out.recipientAccountID = to;
    if (into) {
      out.state = RulesShareState::claimed;
      out.claimedByAccountID = to;
      out.claimedRecordID = into;
    }
    return out;
  };
  service->seed([&](RulesTables&, RulesDataTables& data) {
    data.sharesByID[adaToBob] = share(adaToBob, ada, adaRecord, bob, bobCopy);
    data.sharesByID[adaToCai] = share(adaToCai, ada, adaRecord, cai, std::nullopt);
    data.sharesByID[bobToAda] = share(bobToAda, bob, bobRecord, ada, adaCopy);
    data.sharesByID[bobToCai] = share(bobToCai, bob, bobRecord, cai, caiCopy);
    data.sharesByID[bobWaiting] = share(bobWaiting, bob, base::UUID::random(), ada, std::nullopt);
    // One part for each of three shares: the first two shares disappear with Ada and must take
    // their parts along, while the claimed one between Bob and Cai keeps its part.
    for (const auto& id : {adaToCai, bobWaiting, bobToCai})
      data.shareParts["shares/" + Wire::idText(id) + "/audio"] = base::bytesOf("part");
    RulesAgreement adaAndBob{base::UUID::random(),
                             ada,
                             bob,
                             RulesAgreementState::on,
                             bob,
                             {},
                             {},
                             {{ada, RulesAgreementSide{}}, {bob, RulesAgreementSide{}}},
                             true};
    RulesAgreement bobAndCai{base::UUID::random(),          bob,  cai, RulesAgreementState::on, {}, {}, {},
                             {{bob, RulesAgreementSide{}}}, false};
    // These keys are made up for the test, so the agreement can be found just by the accounts it
    // names.
    data.agreementsByPair["ada+bob"] = adaAndBob;
    data.agreementsByPair["bob+cai"] = bobAndCai;
    // Of the copies involved, Bob's copy alone has a row beforehand. His own record and Cai's copy
    // have none, so their tombstones must be created from nothing.
    SyncObjectRow row;
    row.objectID = row.recordID = bobCopy;
    row.revision = 1;
    data.objects[bob][tableKey(SyncObjectKind::details, bobCopy)] = RulesStored{row, base::bytesOf("sealed")};
    data.lastRevision[bob] = 1;
  });
  const base::Bytes sealForBob(32, 0xB0);
  const std::string sealedAt = "2026-01-01T10:00:00.000Z";
  // Moves the clock away from the time of the sign-ups. Nothing moves it after the deletion, so
  // the stamp read below is the moment of the deletion.
  advance(5);
  ASSERT_TRUE(remove({{bob, sealForBob}, {bob, base::Bytes(32, 0xFF)}}, sealedAt));  // the first seal wins
  const auto data = service->snapshot().data;
  const std::string stamp = Wire::momentText(clock.now());

  // Shares Ada sent are gone; Bob's waiting one for her is gone; Bob's claimed one stays, without
  // claimer or recipient, marked and sealed; Bob's share to Cai is marked too (Cai's copy is linked).
  EXPECT_FALSE(data.sharesByID.contains(adaToBob));
  EXPECT_FALSE(data.sharesByID.contains(adaToCai));
  EXPECT_FALSE(data.sharesByID.contains(bobWaiting));
  const auto& kept = data.sharesByID.at(bobToAda);
  EXPECT_EQ(kept.state, RulesShareState::claimed);
  // The share stays claimed although nobody is named as its claimer any more. Code that reads a
  // claimed share has to check for the claimer separately.
  EXPECT_EQ(kept.claimedByAccountID, std::nullopt);
  EXPECT_EQ(kept.recipientAccountID, std::nullopt);
  EXPECT_EQ(kept.otherDeletedBy, "account_deletion");
  // The time here is the one Ada sent along with the seals, not the moment the service carried out
  // the deletion.
  EXPECT_EQ(kept.deletion, (RulesOtherDeletion{sealForBob, "account", sealedAt, ada}));
  EXPECT_EQ(data.sharesByID.at(bobToCai).otherDeletedBy, "account_deletion");
  // Ada is no party to this share, so it gets the mark but no seal.
  EXPECT_EQ(data.sharesByID.at(bobToCai).deletion, std::nullopt);
  EXPECT_EQ(data.shareParts.size(), 1u);  // the claimed share's part
  EXPECT_TRUE(data.shareParts.contains("shares/" + Wire::idText(bobToCai) + "/audio"));

  // Bob's copy of Ada's record and his own record that Ada claimed are tombstones carrying his seal;
  // Cai's copy of Bob's record is a tombstone without one.
  for (const auto& record : {bobCopy, bobRecord}) {
    const auto& row = data.objects.at(bob).at(tableKey(SyncObjectKind::details, record)).row;
    EXPECT_EQ(row.deletedAt, stamp);
    EXPECT_EQ(row.sealed().deletionSeal, sealForBob);
    EXPECT_EQ(row.sealed().deletionKind, "account");
    EXPECT_EQ(row.sealed().deletionBy, ada);
  }
  // Revision 1 was the seeded row; the tombstones of his copy and of his own record use 2 and 3.
  EXPECT_EQ(data.lastRevision.at(bob), 3);
  // Cai is reached through Bob's record: Ada's copy was claimed from it, and so was Cai's. The
  // lookup throws if no tombstone was made.
  const auto& caiRow = data.objects.at(cai).at(tableKey(SyncObjectKind::details, caiCopy)).row;
  EXPECT_EQ(caiRow.deletedAt, stamp);
  EXPECT_EQ(caiRow.sealed().deletionSeal, std::nullopt);

  // Every agreement with Ada stops for the deletion; the others are untouched.
  const auto& stopped = data.agreementsByPair.at("ada+bob");
  EXPECT_EQ(stopped.state, RulesAgreementState::stopped);
  EXPECT_EQ(stopped.stoppedBy, "account_deletion");
  EXPECT_EQ(stopped.stoppedAt, clock.now());
  // The words of both sides go, Bob's as well as Ada's.
  EXPECT_TRUE(stopped.sides.empty());
  EXPECT_EQ(stopped.pausedBy, std::nullopt);
  EXPECT_TRUE(stopped.sharedDeleted);
  EXPECT_EQ(data.agreementsByPair.at("bob+cai").state, RulesAgreementState::on);
}

}  // namespace
}  // namespace tallowmere::testing
