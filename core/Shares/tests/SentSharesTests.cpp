// Reading the account's shares into the store: how each row follows the service, what is withdrawn
// again, which claims reach the application and which deletions go to be judged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/SentShares.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::receivingtest;

// Runs one read and folds the out-parameter into the result, so a test gets either the finished
// outcome or the failure and cannot look at an outcome left half filled by a read that ended
// early.
SharesResult<SharesPassOutcome> sentPass(ReceivingWorld& world) {
  SharesPassOutcome outcome;
  auto done = SentShares(*world.run).readShares(outcome);
  if (!done) return std::unexpected(done.error());
  return outcome;
}

// Puts a moment of the service into the form the store's rows use, so the two compare directly. A
// missing moment stays missing, which lets the same check prove that a row got no stamp at all.
std::optional<marlowgate::Timestamp> sentStamp(const std::optional<RulesMoment>& moment) {
  if (!moment) return std::nullopt;
  return marlowgate::Timestamp::inLocalZone(*moment);
}

TEST(ReadingSentShares, EachRowFollowsTheServicesStateOfItsShare) {
  // The two deleted forms differ only in whether otherDeletedBy is set; the deletion claim itself
  // is put on the share in both. That isolates the rule that a deletion naming nobody marks the
  // row deleted but is not handed to the deletion step.
  enum class OtherSide { none, deletedWithWho, deletedWithoutWho };
  struct Case {
    std::string name;
    ShareKind kind;
    ShareState here;
    RulesShareState there;
    bool committed;
    OtherSide other;
    ShareState after;
    // Counts rows that moved to claimed in this pass. A share found claimed and deleted at once
    // goes straight to deleted and counts 0.
    std::int64_t claimed;
    bool noted;             // the share ledger notes a standing share that left
    std::size_t deletions;  // handed to the deletion step
    bool withdrawnThere;    // the service holds it withdrawn afterwards
  };
  using S = ShareState;
  using D = RulesShareState;
  const auto link = ShareKind::link;
  const auto standing = ShareKind::standing;
  // A row only moves forward: waiting on the service turns pending into sent, yet leaves a row
  // already claimed or withdrawn here as it is. A row withdrawn here makes the read withdraw the
  // share on the service too. Withdrawn there outranks a deletion mark, so the last case ends as
  // withdrawn and hands on no deletion.
  for (const auto& c : std::vector<Case>{
           {"waiting, pending link", link, S::pending, D::waiting, true, OtherSide::none, S::sent, 0, false, 0, false},
           {"waiting, pending standing", standing, S::pending, D::waiting, true, OtherSide::none, S::sent, 0, true, 0,
            false},
           {"waiting uncommitted stays pending", standing, S::pending, D::waiting, false, OtherSide::none, S::pending,
            0, false, 0, false},
           {"waiting, withdrawn here", link, S::withdrawn, D::waiting, true, OtherSide::none, S::withdrawn, 0, false, 0,
            true},
           {"waiting, sent", link, S::sent, D::waiting, true, OtherSide::none, S::sent, 0, false, 0, false},
           {"waiting, claimed here", link, S::claimed, D::waiting, true, OtherSide::none, S::claimed, 0, false, 0,
            false},
           {"claimed, pending standing", standing, S::pending, D::claimed, true, OtherSide::none, S::claimed, 1, true,
            0, false},
           {"claimed, sent", link, S::sent, D::claimed, true, OtherSide::none, S::claimed, 1, false, 0, false},
           {"claimed and deleted there", link, S::sent, D::claimed, true, OtherSide::deletedWithWho, S::deleted, 0,
            false, 1, false},
           {"claimed, deleted there by no one named", link, S::sent, D::claimed, true, OtherSide::deletedWithoutWho,
            S::deleted, 0, false, 0, false},
           {"withdrawn there", link, S::sent, D::withdrawn, true, OtherSide::deletedWithWho, S::withdrawn, 0, false, 0,
            true},
       }) {
    ReceivingWorld w;
    const auto row = w.putShareRow(c.kind, c.here);
    auto share = w.sentShareOf(row, c.there);
    share.committed = c.committed;
    if (c.other != OtherSide::none) {
      // Ten seconds before the share is stored and seventy before the read, so the row's stamp can
      // match only if it was copied from the service and not taken from the clock during the read.
      share.otherDeletedAt = w.clock->now() - std::chrono::seconds(10);
      if (c.other == OtherSide::deletedWithWho) share.otherDeletedBy = "recipient";
      share.deletion = RulesOtherDeletion{base::Bytes(32, 5), "record", "2026-12-19T10:00:00.000Z", w.ada.id};
    }
    w.putServiceShare(share);
    // Moves time past the moment the row was written; without it an unneeded rewrite would carry
    // the same updatedAt and go unnoticed.
    w.clock->advance(std::chrono::seconds(60));

    auto outcome = sentPass(w);
    ASSERT_TRUE(outcome) << c.name;
    const auto after = w.store->shares().share(row.id);
    ASSERT_TRUE(after) << c.name;
    EXPECT_EQ(after->state, c.after) << c.name;
    // Checked for every case: a withdrawn row keeps the other side's deletion moment as well, and
    // a share without one must leave the field empty.
    EXPECT_EQ(after->otherDeletedAt, sentStamp(share.otherDeletedAt)) << c.name;
    if (c.there == D::claimed) {
      EXPECT_EQ(after->claimedAt, sentStamp(share.claimedAt)) << c.name;
      EXPECT_EQ(after->claimedByAccountID, w.ada.id) << c.name;
    }
    EXPECT_EQ(outcome->claimed, c.claimed) << c.name;
    EXPECT_EQ(w.run->standingRecorded.size(), c.noted ? 1u : 0u) << c.name;
    // One batch is handed over per read even when it is empty, so the size of the batch, not the
    // number of batches, tells the cases apart.
    ASSERT_EQ(w.run->deletionBatches.size(), 1u) << c.name;
    ASSERT_EQ(w.run->deletionBatches[0].size(), c.deletions) << c.name;
    if (c.deletions) {
      const auto& entry = w.run->deletionBatches[0][0];
      // This account is the sender here, so the record to judge is its own and equals the claim's
      // senderRecordID. For a received share the two differ.
      EXPECT_EQ(entry.recordID, row.recordID) << c.name;
      EXPECT_EQ(entry.claim.shareID, row.id) << c.name;
      EXPECT_EQ(entry.claim.senderRecordID, row.recordID) << c.name;
      EXPECT_EQ(entry.claim.seal, base::Bytes(32, 5)) << c.name;
      EXPECT_EQ(entry.claim.by, w.ada.id) << c.name;
      EXPECT_FALSE(entry.claim.agreementID) << c.name;
      EXPECT_EQ(entry.standing, c.kind == standing) << c.name;
    }
    // Compared as a yes or no in both directions, so a share withdrawn on the service without
    // cause fails as surely as one left waiting.
    EXPECT_EQ(w.serviceShare(row.id).state == D::withdrawn, c.withdrawnThere) << c.name;
    // A row that did not change is not written.
    if (c.after == c.here && c.other == OtherSide::none) {
      EXPECT_EQ(after->updatedAt, row.updatedAt) << c.name;
    }
  }
}

TEST_F(ReceivingTest, AClaimedShareReadAgainIsNeitherWrittenNorCountedAgain) {
  const auto row = putShareRow(ShareKind::link, ShareState::sent);
  putServiceShare(sentShareOf(row, RulesShareState::claimed));
  ASSERT_EQ(sentPass(*this)->claimed, 1);
  // The whole row is kept, updatedAt included, and the clock then moves a minute, so the
  // comparison at the end catches a rewrite that changes nothing but the stamp.
  const auto written = store->shares().share(row.id);
  clock->advance(std::chrono::seconds(60));
  auto again = sentPass(*this);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->claimed, 0);
  EXPECT_EQ(store->shares().share(row.id), written);
}

TEST_F(ReceivingTest, AShareThisComputerHasNoRowOfIsLeftAloneEvenWhenDeletedOnTheOtherSide) {
  // Exists only to give sentShareOf its ids; it is not put into the store, which is what makes the
  // share unknown here.
  ShareRow unknown;
  unknown.id = base::UUID::random();
  unknown.recordID = base::UUID::random();
  auto share = sentShareOf(unknown, RulesShareState::claimed);
  share.otherDeletedAt = clock->now();
  share.otherDeletedBy = "recipient";
  putServiceShare(share);
  auto outcome = sentPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, SharesPassOutcome{});
  EXPECT_FALSE(store->shares().share(unknown.id));
  EXPECT_EQ(run->deletionBatches, (std::vector<std::vector<SharedDeletion>>{{}}));
}

TEST_F(ReceivingTest, TheApplicationHearsWhichReceivedRecordCameFromWhomTheFirstClaimWinning) {
  const base::UUID record = base::UUID::random();
  const base::UUID other = base::UUID::random();
  auto carol = receivingSignUp(*service, "carol@example.com");
  service->shares().scriptClaimedStandingShare(ada.id, bob.id, base::UUID::random(), record);
  // Sets the two claims of the same record a second apart, so that Ada's is plainly the first.
  // Carol's claim of the other record still counts, as the rule works record by record.
  clock->advance(std::chrono::seconds(1));
  service->shares().scriptClaimedStandingShare(carol.id, bob.id, base::UUID::random(), record);
  service->shares().scriptClaimedStandingShare(carol.id, bob.id, base::UUID::random(), other);
  ASSERT_TRUE(sentPass(*this));
  EXPECT_EQ(claimsRead, (std::vector<std::map<base::UUID, base::UUID>>{{{record, ada.id}, {other, carol.id}}}));
}

TEST_F(ReceivingTest, WithNothingSharedTheClaimsAndTheDeletionsAreStillHandedOnEmpty) {
  auto outcome = sentPass(*this);
  ASSERT_TRUE(outcome);
  // The inner braces are one empty map: the application was called once with nothing, which
  // differs from not being called.
  EXPECT_EQ(claimsRead, (std::vector<std::map<base::UUID, base::UUID>>{{}}));
  EXPECT_EQ(run->deletionBatches, (std::vector<std::vector<SharedDeletion>>{{}}));
}

TEST_F(ReceivingTest, AClaimedShareDeletedByItsSenderGoesToTheDeletionStepForTheReceivedRecord) {
  const base::UUID shareID = base::UUID::random();
  const base::UUID record = base::UUID::random();
  service->shares().scriptClaimedStandingShare(ada.id, bob.id, shareID, record);
  // The scripted share starts out claimed and undeleted, so the sender's deletion is added to the
  // service's copy afterwards.
  changeShare(shareID, [&](RulesShare& share) {
    share.otherDeletedAt = clock->now();
    share.otherDeletedBy = "sender";
    share.deletion = RulesOtherDeletion{base::Bytes(32, 9), "agreement", "2026-12-19T10:00:00.000Z", ada.id};
  });
  ASSERT_TRUE(sentPass(*this));
  ASSERT_EQ(run->deletionBatches.size(), 1u);
  ASSERT_EQ(run->deletionBatches[0].size(), 1u);
  const auto& entry = run->deletionBatches[0][0];
  // On the receiving side the entry points at the record received here, while the claim still
  // names the sender's record as the service holds it.
  EXPECT_EQ(entry.recordID, record);
  EXPECT_EQ(entry.claim.shareID, shareID);
  EXPECT_EQ(entry.claim.senderRecordID, serviceShare(shareID).senderRecordID);
  EXPECT_EQ(entry.claim.kind, "agreement");
  EXPECT_EQ(entry.claim.seal, base::Bytes(32, 9));
  EXPECT_TRUE(entry.standing);
}

TEST(ReadingSentShares, AWithdrawalTheServiceCannotFindIsDoneAndAnyOtherFailureEndsTheRead) {
  struct Case {
    std::string name;
    int status;
    std::string code;
    bool ends;
  };
  // A 404 leaves nothing to withdraw, so it counts as success. A 409 or 503 leaves the share's
  // state open, so the read stops with the error.
  for (const auto& c : std::vector<Case>{{"not found", 404, "share.not_found", false},
                                         {"refused", 409, "share.already_claimed", true},
                                         {"unreachable", 503, "service.unavailable", true}}) {
    ReceivingWorld w;
    const auto withdrawn = w.putShareRow(ShareKind::link, ShareState::withdrawn);
    w.putServiceShare(w.sentShareOf(withdrawn, RulesShareState::waiting));
    // Makes the second share younger, so the failing withdrawal is met first and the state of the
    // second shows whether the read went on.
    w.clock->advance(std::chrono::seconds(1));
    const auto later = w.putShareRow(ShareKind::link, ShareState::pending);
    w.putServiceShare(w.sentShareOf(later, RulesShareState::waiting));
    // The fault matches only a DELETE under the shares path, so the listing is still answered and
    // the withdrawal is the request that fails.
    w.service->changeKnobs([&](DoubleKnobs& knobs) {
      knobs.failsNextRequest = DoubleFault{{"DELETE", "/v1/shares/"}, c.status, c.code, std::nullopt};
    });
    auto outcome = sentPass(w);
    EXPECT_EQ(!outcome, c.ends) << c.name;
    // The row stays withdrawn even after a failure, so a later read finds it withdrawn here and
    // waiting there, and asks again.
    EXPECT_EQ(w.store->shares().share(withdrawn.id)->state, ShareState::withdrawn) << c.name;
    // The read goes on to the next share, and to the deletion step, only when the withdrawal is done.
    EXPECT_EQ(w.store->shares().share(later.id)->state, c.ends ? ShareState::pending : ShareState::sent) << c.name;
    EXPECT_EQ(w.run->deletionBatches.size(), c.ends ? 0u : 1u) << c.name;
  }
}

}  // namespace
