// Every-meeting agreements at the double: asks between accounts that already share, the words of
// each side, pauses, and stops that withdraw or delete what the pair shared.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ServiceDouble/SharedCopies.hpp"
#include "core/ServiceDouble/tests/DataFixture.hpp"

namespace tallowmere::testing {
namespace {

class AgreementTest : public DataTest {
 protected:
  Person ada = person("ada@example.com"), bob = person("bob@example.com");
  const base::UUID id = base::UUID::random();
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random();

  // A claimed link share from Ada to Bob: what lets them ask each other.
  void shareBetween() {
    service->seed([&](DoubleTables&, DoubleDataTables& data) {
      DoubleShare share;
      share.id = base::UUID::random();
      share.senderAccountID = ada.id;
      share.senderRecordID = adaRecord;
      share.state = DoubleShareState::claimed;
      share.claimedByAccountID = bob.id;
      share.claimedRecordID = bobCopy;
      data.sharesByID[share.id] = share;
    });
  }
  std::string ask(const Person& by, const Person& asked, const base::UUID& agreement, std::string at = "") {
    if (at.empty()) at = nowText();
    auto answer = service->askSharing(by.token, asked.id, agreement, bytes("ask proof"), at);
    return outcomeText(answer);
  }
  std::string change(const Person& by, SharingChange what, std::optional<MomentSeal> seal = std::nullopt) {
    auto answer = service->changeSharing(by.token, id, what, seal);
    return answer ? "ok " + std::string(base::toText(answer->state)) : refusalText(answer.error());
  }
  static SharingChange agree() { return {SharingChange::Agree{base::bytesOf("agree proof"), base::UUID::random()}}; }
  static SharingChange ack() { return {SharingChange::Ack{base::bytesOf("ack proof"), base::bytesOf("agree proof")}}; }
  static SharingChange stop(bool deleteShared) { return {SharingChange::Stop{deleteShared}}; }
};

TEST_F(AgreementTest, AnAskNeedsAClaimedShareBetweenTheTwoAndATimeNotAheadOfTheClock) {
  EXPECT_EQ(ask(ada, bob, id), "403 sharing.no_share_between");
  shareBetween();
  EXPECT_EQ(ask(ada, ada, id), "403 sharing.no_share_between");
  EXPECT_EQ(ask(ada, bob, id, "tomorrow"), "400 request.invalid");
  EXPECT_EQ(ask(ada, bob, id, nowText(2 * 86'400)), "400 request.invalid");
  EXPECT_EQ(service->requests().back().path, "/v1/sharing/asks");
  EXPECT_EQ(ask(ada, bob, id, "2023-11-14T22:13:20Z"), "ok");  // whole seconds, long ago
  EXPECT_EQ(ask(bob, ada, base::UUID::random()), "409 sharing.id_mismatch");
  auto list = service->sharing(bob.token);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].askedBy, SharingAgreement::Actor::them);
  EXPECT_EQ((*list)[0].theirs.askedAtText, "2023-11-14T22:13:20Z");
  EXPECT_EQ((*list)[0].accountID, ada.id);
}

TEST_F(AgreementTest, TheAskedSideAgreesAndTheAskerAcknowledges) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  struct Case {
    const char* name;
    Person* by;
    SharingChange change;
    const char* outcome;
  } cases[] = {
      {"the asker agreeing to its own ask", &ada, agree(), "403 sharing.wrong_side"},
      {"the asker acknowledging before any agreement", &ada, ack(), "403 sharing.wrong_side"},
      {"a pause before it is on", &ada, {SharingChange::Pause{}}, "409 sharing.not_on"},
      {"the asked side agreeing", &bob, agree(), "ok asked"},
      {"the asked side acknowledging", &bob, ack(), "403 sharing.wrong_side"},
      {"the asker acknowledging", &ada, ack(), "ok on"},
      {"a resume while on", &bob, {SharingChange::Resume{}}, "409 sharing.not_on"},
      {"a decline while on", &bob, {SharingChange::Decline{}}, "409 sharing.not_pending"},
      {"a pause", &bob, {SharingChange::Pause{}}, "ok paused"},
      {"a second pause", &ada, {SharingChange::Pause{}}, "409 sharing.paused"},
      {"a resume", &ada, {SharingChange::Resume{}}, "ok on"},
      {"a stop", &bob, stop(false), "ok stopped"},
      {"a stop once stopped", &ada, stop(false), "409 sharing.not_on"},
      {"an agreement once stopped", &bob, agree(), "409 sharing.not_pending"},
  };
  for (auto& c : cases) EXPECT_EQ(change(*c.by, c.change), c.outcome) << c.name;
  // An ask restarts a stopped agreement with empty words for the other side.
  EXPECT_EQ(ask(bob, ada, id), "ok");
  const auto view = service->sharing(ada.token)->at(0);
  EXPECT_EQ(view.state, SharingState::asked);
  EXPECT_EQ(view.agreedAt, std::nullopt);
  EXPECT_EQ(view.mine, SharingAgreement::Side{});
  EXPECT_EQ(view.stoppedBy, std::nullopt);
}

TEST_F(AgreementTest, TheLaxKnobTakesWordsFromEitherSide) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.agreementWordsFromEitherSide = true; });
  EXPECT_EQ(change(ada, agree()), "ok asked");
  EXPECT_EQ(change(bob, ack()), "ok on");
}

TEST_F(AgreementTest, OnlyThePairSeesTheAgreementAndALieChangesTheListAlone) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  const Person cai = person("cai@example.com");
  EXPECT_EQ(change(cai, {SharingChange::Decline{}}), "404 request.not_found");
  EXPECT_TRUE(service->sharing(cai.token)->empty());
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.answersAgreementWith = {{id, cai.id}}; });
  EXPECT_EQ(service->sharing(bob.token)->at(0).accountID, cai.id);
  EXPECT_EQ(service->changeSharing(bob.token, id, agree())->accountID, ada.id);
}

TEST_F(AgreementTest, AStopWithdrawsWaitingStandingSharesAndADeletingOneTombstonesBothCopiesWithItsSeal) {
  storeDetails(ada, adaRecord);
  storeDetails(bob, bobCopy);
  const base::UUID waiting = base::UUID::random(), claimed = base::UUID::random(), link = base::UUID::random();
  service->seed([&](DoubleTables&, DoubleDataTables& data) {
    auto standing = [&](const base::UUID& shareID, DoubleShareState state) {
      DoubleShare share;
      share.id = shareID;
      share.kind = ShareKind::standing;
      share.senderAccountID = ada.id;
      share.senderRecordID = adaRecord;
      share.recipientAccountID = bob.id;
      share.state = state;
      if (state == DoubleShareState::claimed) {
        share.claimedByAccountID = bob.id;
        share.claimedRecordID = bobCopy;
      }
      return share;
    };
    data.sharesByID[waiting] = standing(waiting, DoubleShareState::waiting);
    data.sharesByID[claimed] = standing(claimed, DoubleShareState::claimed);
    DoubleShare linkShare = standing(link, DoubleShareState::waiting);
    linkShare.kind = ShareKind::link;
    data.sharesByID[link] = linkShare;
    data.shareParts["shares/" + Wire::idText(waiting) + "/details"] = bytes("part");
    DoubleAgreement agreement;
    agreement.id = id;
    agreement.firstAccount = ada.id;
    agreement.secondAccount = bob.id;
    agreement.state = DoubleAgreementState::on;
    agreement.askedBy = ada.id;
    data.agreementsByPair[pairKey(ada.id, bob.id)] = agreement;
  });
  // A malformed seal is refused before anything is looked at.
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(31, 1), "2026-01-01T00:00:00.000Z"}), "400 request.invalid");
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(32, 1), "2026-01-01T00:00:00Z"}), "400 request.invalid");
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(32, 1), "2026-01-01T01:00:00.000+01:00"}),
            "400 request.invalid");

  const MomentSeal seal{base::Bytes(32, 0x5E), "2026-01-01T00:00:00.000Z"};
  EXPECT_EQ(change(bob, stop(true), seal), "ok stopped");
  const auto data = service->snapshot().data;
  EXPECT_EQ(data.sharesByID.at(waiting).state, DoubleShareState::withdrawn);
  EXPECT_TRUE(data.shareParts.empty());
  EXPECT_EQ(data.sharesByID.at(link).state, DoubleShareState::waiting);  // links are never touched
  const auto bobs = service->snapshot(bob.email, SyncObjectKind::details, bobCopy)->row;
  const auto adas = service->snapshot(ada.email, SyncObjectKind::details, adaRecord)->row;
  EXPECT_TRUE(bobs.deletedAt && adas.deletedAt);
  // Bob stopped: his seal is kept for Ada's record, not his own.
  EXPECT_EQ(adas.deletionKind, "agreement");
  EXPECT_EQ(adas.deletionAgreementID, id);
  EXPECT_EQ(adas.deletionSeal, seal.seal);
  EXPECT_EQ(adas.deletionBy, bob.id);
  EXPECT_EQ(bobs.deletionSeal, std::nullopt);
  const auto bobsView = service->sharing(bob.token)->at(0), adasView = service->sharing(ada.token)->at(0);
  EXPECT_EQ(bobsView.stopSeal, std::nullopt);
  EXPECT_EQ(adasView.stopSeal, seal);
  EXPECT_EQ(bobsView.stoppedBy, SharingAgreement::Actor::me);
  EXPECT_EQ(adasView.stoppedBy, SharingAgreement::Actor::them);
  EXPECT_TRUE(adasView.sharedDeleted);
  EXPECT_EQ(adasView.sent, 1);
}

TEST_F(AgreementTest, APartnersDeletionShowsAsSuch) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  ASSERT_TRUE(service->deleteAccount(bob.token, signInSecretOf(bob.email)));
  const auto view = service->sharing(ada.token)->at(0);
  EXPECT_EQ(view.accountID, std::nullopt);
  EXPECT_EQ(view.state, SharingState::stopped);
  EXPECT_EQ(view.stoppedBy, SharingAgreement::Actor::accountDeletion);
  EXPECT_EQ(view.sent + view.received, 0);
}

}  // namespace
}  // namespace tallowmere::testing
