// Deletions between the two sides of a share, over the double in memory: a sent share of a record
// deleted here is withdrawn on the service by what the service answers, and the other side's
// proved deletions are carried out here within the hourly limit; both only while record sync is
// off (its own tombstones and change feed carry deletions while it runs).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Account/AESGCM.hpp"
#include "core/Account/DeletionSeal.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Sharing/SharingPairKey.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere::sharestest {
namespace {

// Drives deletions in both directions between accounts held in memory. In one direction a test
// sends a link share, deletes its record and runs a pass, then compares the share's row with the
// DELETE requests the service saw. In the other it builds sealed deletion claims and hands them
// straight to the pass's deleteHere, then looks at whether each record was deleted, held with a
// reason or left untouched. The accounts of a test share one service and one clock, so tables of
// cases give each case accounts of its own.
class SharesDeletions : public SharesTest {
 protected:
  // The cast to unsigned char in the lambda matters: std::tolower is undefined for negative
  // values, which a plain char can hold.
  static std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }
  // Counts requests, not successes, so a DELETE that the service refused is included. Both sides
  // are lowered because the path and the text of the ID may differ in letter case.
  std::size_t withdrawalsOf(const base::UUID& shareID) {
    std::size_t count = 0;
    for (const auto& request : service->requests())
      count += request.method == "DELETE" && lowered(request.path).find(lowered(shareID.text())) != std::string::npos;
    return count;
  }
  // The other side's deletion of one of this account's records, sealed with this account's key.
  SharedDeletion provedDeletion(SharesAccount& account, const base::UUID& recordID) {
    // One text of the time goes into both the binding and the claim. Taking the clock twice could
    // give a claim whose time is not the one the seal covers.
    const auto at = marlowgate::Timestamp::inLocalZone(clock.now()).text();
    const DeletionBinding binding{account.accountID, recordID, "details", recordID, at};
    auto seal = DeletionSeal::seal(binding, account.accountKey, AESGCM::randomNonce());
    EXPECT_TRUE(seal);
    DeletionClaim claim;
    // EXPECT_TRUE lets the test run on after a failure, so the fallback to empty bytes avoids
    // reading a seal that was not made.
    claim.seal = seal.value_or(base::Bytes{});
    claim.sealedAt = at;
    return SharedDeletion{recordID, claim, false};
  }
  // Records `first`..`first + count - 1` of the account, each deleted by the other side.
  std::vector<SharedDeletion> provedDeletions(SharesAccount& account, int first, int count) {
    // Makes the records as well as the deletions: first 50 and count 7 create records 50 to 56 in
    // the account. Calls for the same account need ranges that don't overlap.
    std::vector<SharedDeletion> deletions;
    for (int n = first; n < first + count; ++n) deletions.push_back(provedDeletion(account, makeRecord(account, n)));
    return deletions;
  }
  // Starts from an empty outcome on each call, so deletedForBoth counts what this call carried out
  // and not the sum over earlier ones.
  static SharesPassOutcome deleteHere(SharesAccount& account, const std::vector<SharedDeletion>& deletions) {
    SharesPassOutcome outcome;
    SharesPassRun& run = *account.pass;
    EXPECT_TRUE(run.deleteHere(deletions, outcome));
    return outcome;
  }
};

TEST_F(SharesDeletions, ASentShareOfARecordDeletedHereIsWithdrawnByWhatTheServiceAnswers) {
  // The state of the row and the result of the pass are separate columns because they don't follow
  // from each other: after a 409 and after a 503 the share stays sent, but only the 503 makes the
  // pass fail.
  struct Case {
    const char* shows;
    bool syncOn;
    std::optional<DoubleFault> fault;
    ShareState after;
    std::int64_t withdrawn;
    bool passFails;
  };
  const std::vector<Case> cases{
      {"withdrawn there and here", false, std::nullopt, ShareState::withdrawn, 1, false},
      {"not found there counts as done", false, DoubleFault{{"DELETE", "/v1/shares/"}, 404, "share.not_found", {}},
       ShareState::withdrawn, 1, false},
      {"claimed there meanwhile: left as it is", false,
       DoubleFault{{"DELETE", "/v1/shares/"}, 409, "share.already_claimed", {}}, ShareState::sent, 0, false},
      {"unreachable: left as it is, and the pass says so", false, DoubleFault{{"DELETE", "/v1/shares/"}, 503, "x", {}},
       ShareState::sent, 0, true},
      {"record sync on: its tombstone carries the deletion", true, std::nullopt, ShareState::sent, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The position in the table names the account, as in "ada0" and "ada1". This works because c
    // is a reference into cases; with a copy the pointer difference would be meaningless.
    auto& ada = account("ada" + std::to_string(&c - cases.data()));
    const auto record = makeRecord(ada, 1);
    auto made = ada.pass->makeLinkShare(record, std::nullopt, true, false, "https://tallowmere.example");
    ASSERT_TRUE(made);
    ASSERT_TRUE(ada.pass->pass());
    // The share has to reach the service before the record is deleted, or the next pass would have
    // nothing there to withdraw.
    ASSERT_EQ(ada.store->shares().share(made->row.id)->state, ShareState::sent);

    ASSERT_EQ(ada.store->edits().tombstone(record, marlowgate::Timestamp::inLocalZone(clock.now())),
              RecordStore::Outcome::done);
    // Switch and fault are set only after the first pass, so they bear on the withdrawal and not
    // on the sending.
    ada.syncOn->store(c.syncOn);
    if (c.fault) service->changeKnobs([&](DoubleKnobs& knobs) { knobs.failsNextRequest = c.fault; });
    const auto outcome = ada.pass->pass();
    EXPECT_EQ(!outcome, c.passFails);
    if (outcome) {
      // The count can be read only when the pass succeeded; a failed pass carries an error in
      // place of an outcome.
      EXPECT_EQ(outcome->withdrawn, c.withdrawn);
    }
    const auto row = ada.store->shares().share(made->row.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, c.after);
    if (c.after == ShareState::withdrawn) {
      EXPECT_FALSE(row->key) << "the link's key goes with the share";
    }
    // One request is expected even for the 404, 409 and 503 cases, as the service was asked and
    // then answered that way. Zero with record sync on shows that the share was not even tried.
    EXPECT_EQ(withdrawalsOf(made->row.id), c.syncOn ? 0u : 1u);
  }
}

TEST_F(SharesDeletions, ASentShareOfALiveRecordAndAWithdrawnOneAreLeftAlone) {
  auto& ada = account("ada");
  const auto live = makeRecord(ada, 1);
  const auto gone = makeRecord(ada, 2);
  auto kept = ada.pass->makeLinkShare(live, std::nullopt, true, false, "https://tallowmere.example");
  auto withdrawn = ada.pass->makeLinkShare(gone, std::nullopt, true, false, "https://tallowmere.example");
  ASSERT_TRUE(kept && withdrawn);
  ASSERT_TRUE(ada.pass->pass());
  // Withdrawn by hand while the record still lives, so that the deletion below meets a share that
  // is already done with.
  ASSERT_TRUE(ada.pass->withdraw(withdrawn->row.id));
  ASSERT_EQ(ada.store->edits().tombstone(gone, marlowgate::Timestamp::inLocalZone(clock.now())),
            RecordStore::Outcome::done);
  // Taken after the withdrawal by hand, so the comparison at the end sees only requests that the
  // last pass added.
  const auto before = withdrawalsOf(withdrawn->row.id);

  const auto outcome = ada.pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->withdrawn, 0);
  EXPECT_EQ(ada.store->shares().share(kept->row.id)->state, ShareState::sent);
  EXPECT_EQ(withdrawalsOf(kept->row.id), 0u);
  EXPECT_EQ(withdrawalsOf(withdrawn->row.id), before) << "withdrawn once, not again for its deletion";
}

// Walks the limit from both sides. The limit judges a batch as a whole: with four carried out in
// the hour, a batch of seven would make eleven, so all seven are held and not just the one too
// many.
TEST_F(SharesDeletions, ProvedDeletionsAreCarriedOutOnlyWhileTheHourHoldsTenAtMost) {
  struct Case {
    const char* shows;
    int earlier;  // carried out before in the same hour (or before the hour when `hourLater`)
    int now;
    bool hourLater;
    std::int64_t carried;
  };
  const std::vector<Case> cases{
      {"ten at once go", 0, 10, false, 10},
      {"eleven at once are all held", 0, 11, false, 0},
      {"seven after four in the hour are all held", 4, 7, false, 0},
      {"seven after three make ten and go", 3, 7, false, 7},
      {"seven after four an hour ago go", 4, 7, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto& ada = account("ada" + std::to_string(&c - cases.data()));
    if (c.earlier > 0) {
      // Earlier records are numbered from 1 and later ones from 50. With at most four earlier ones
      // the ranges stay apart.
      ASSERT_EQ(deleteHere(ada, provedDeletions(ada, 1, c.earlier)).deletedForBoth, c.earlier);
    }
    // One minute past the hour, so the earlier deletions no longer count: the batch of seven is
    // weighed against zero instead of four.
    if (c.hourLater) clock.advance(std::chrono::minutes(61));
    const auto deletions = provedDeletions(ada, 50, c.now);
    EXPECT_EQ(deleteHere(ada, deletions).deletedForBoth, c.carried);
    for (const auto& deletion : deletions) {
      const auto record = ada.store->record(deletion.recordID);
      // The record can still be looked up after its deletion, which shows as deletedAt being set
      // and not as a missing row.
      ASSERT_TRUE(record);
      const auto held = ada.store->sync().heldDeletion(deletion.recordID);
      if (c.carried > 0) {
        EXPECT_TRUE(record->deletedAt);
        EXPECT_FALSE(held);
      } else {
        EXPECT_FALSE(record->deletedAt) << "kept here until the person answers";
        ASSERT_TRUE(held);
        EXPECT_EQ(held->reason, HeldDeletion::Reason::many);
      }
    }
  }
}

// Ada's record went to Bea, who claimed it; Cal is a partner of Ada's too. Only Bea's seal under
// the pair key of Ada and Bea, for that share, deletes Ada's record.
TEST_F(SharesDeletions, ARecordDeletionIsCarriedOutOnlyUnderThePairKeyOfTheShareAndItsClaimer) {
  // Each value names whose private key makes the seal and whose public key it is paired with. The
  // table varies this apart from the account named in the claim, so a right key with a wrong name
  // is tested as well as the reverse.
  enum class Sealer { beaWithAda, beaWithCal, calWithAda };
  struct Case {
    const char* shows;
    Sealer sealer;
    bool claimedAsCal;  // the claim names Cal as the one who deletes
    bool anotherShare;  // the seal covers another share of the record
    bool carried;
  };
  const std::vector<Case> cases{
      {"Bea's seal with Ada for the share", Sealer::beaWithAda, false, false, true},
      {"Bea's seal with Cal: a wrong pair", Sealer::beaWithCal, false, false, false},
      {"Cal's seal with Ada, named as Bea's", Sealer::calWithAda, false, false, false},
      {"Cal's seal with Ada as Cal's: Cal never claimed the share", Sealer::calWithAda, true, false, false},
      {"Bea's seal with Ada for another share", Sealer::beaWithAda, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    const auto row = std::to_string(&c - cases.data());
    auto& ada = account("ada" + row);
    auto& bea = account("bea" + row);
    auto& cal = account("cal" + row);
    (void)pin(ada, bea);
    (void)pin(ada, cal);
    const auto record = makeRecord(ada, 1);
    const auto now = marlowgate::Timestamp::inLocalZone(clock.now());
    // The row is written straight into the store as already claimed by Bea, so no sending or
    // claiming has to run first. The claim below refers to this row through share.id.
    ShareRow share;
    share.id = base::UUID::random();
    share.recordID = record;
    share.state = ShareState::claimed;
    share.createdAt = now;
    share.sentAt = share.claimedAt = now;
    share.claimedByAccountID = bea.accountID;
    ASSERT_EQ(ada.store->shares().putShare(share, now), RecordStore::Outcome::done);
    // Records Bea as the proved account for this share. Cal is pinned like her but gets no such
    // entry, so being a partner is all he has.
    ASSERT_EQ(ada.store->shares().setProvedAccount(bea.accountID, share.id, now), RecordStore::Outcome::done);

    // Picks the two ends of the pair key; what is neither of the first two values is calWithAda.
    // Pointers keep the accounts from being copied, and the const reference keeps the temporary
    // pair alive for as long as the names are used.
    const auto& [owner, other] = c.sealer == Sealer::beaWithAda   ? std::pair{&bea, &ada}
                                 : c.sealer == Sealer::beaWithCal ? std::pair{&bea, &cal}
                                                                  : std::pair{&cal, &ada};
    auto key = SharingPairKey::make(owner->pair, owner->accountID, other->pair.publicKey(), other->accountID);
    ASSERT_TRUE(key);
    const auto by = c.claimedAsCal ? cal.accountID : bea.accountID;
    // In the case of another share only the seal gets a random ID. The claim still names the real
    // share, so the lookup of the share succeeds and the mismatch lies in what was sealed.
    const auto sealedShare = c.anotherShare ? base::UUID::random() : share.id;
    const auto seal = key->deletionSeal(SharingPairKey::RecordDeletion{sealedShare, record, by});
    DeletionClaim claim;
    claim.seal = base::Bytes(seal.begin(), seal.end());
    claim.kind = "record";
    // The same account goes into seal and claim. Cal's case is therefore consistent in itself, and
    // what rules it out is that the share was claimed by Bea.
    claim.by = by;
    claim.shareID = share.id;
    claim.senderRecordID = record;
    const SharedDeletion deletion{record, claim, false};

    // The log runs on over all the cases, so the test compares the growth in entries and not the
    // total.
    const auto unprovedBefore = std::ranges::count(logCodes(), "sync.deletion_unproved");
    EXPECT_EQ(deleteHere(ada, {deletion}).deletedForBoth, c.carried ? 1 : 0);
    // The same deletion is handed in a second time, as a later pass would do. It must neither
    // count again nor, when it is held, write a second log entry.
    EXPECT_EQ(deleteHere(ada, {deletion}).deletedForBoth, 0) << "judged once it is gone or held";
    EXPECT_EQ(ada.store->record(record)->deletedAt.has_value(), c.carried);
    const auto held = ada.store->sync().heldDeletion(record);
    EXPECT_EQ(held.has_value(), !c.carried);
    if (held) {
      EXPECT_EQ(held->reason, HeldDeletion::Reason::sharedUnproved);
      // This holds for the claim that names Cal too: the account comes from the share's row and
      // not from the claim's own word.
      EXPECT_EQ(held->otherAccountID, std::optional(bea.accountID)) << "the question names the one the share went to";
    }
    EXPECT_EQ(std::ranges::count(logCodes(), "sync.deletion_unproved") - unprovedBefore, c.carried ? 0 : 1)
        << "logged once over two passes";
  }
}

TEST_F(SharesDeletions, AnUnprovedDeletionIsHeldAndNothingIsJudgedWhileRecordSyncRuns) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  const auto record = makeRecord(ada, 1);
  // Sealed with another account's key: no proof for Ada.
  auto forged = provedDeletion(bea, record);
  EXPECT_EQ(deleteHere(ada, {forged}).deletedForBoth, 0);
  const auto held = ada.store->sync().heldDeletion(record);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->reason, HeldDeletion::Reason::sharedUnproved);
  EXPECT_FALSE(ada.store->record(record)->deletedAt);

  const auto other = makeRecord(ada, 2);
  // The deletion below is properly sealed and alone in its hour, so only the switch can stop it.
  // It must not be held either, which would raise a question about a record that sync takes care
  // of.
  ada.syncOn->store(true);
  EXPECT_EQ(deleteHere(ada, {provedDeletion(ada, other)}).deletedForBoth, 0);
  EXPECT_FALSE(ada.store->record(other)->deletedAt);
  EXPECT_FALSE(ada.store->sync().heldDeletion(other));
}

}  // namespace
}  // namespace tallowmere::sharestest
