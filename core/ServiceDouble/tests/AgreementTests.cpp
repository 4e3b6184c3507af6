// Every-meeting agreements at the double: asks between accounts that already share, the words of
// each side, pauses, and stops that withdraw or delete what the pair shared.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Ada and Bob are the pair in each test here. The helper change works on the agreement called id,
// so a test that uses it has to ask or seed under that ID first.
class AgreementTest : public DataTest {
 protected:
  Person ada = person("ada@example.com"), bob = person("bob@example.com");
  const base::UUID id = base::UUID::random();
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random();

  // A claimed link share from Ada to Bob: what lets them ask each other.
  void shareBetween() {
    // Seeds the share alone, without any stored objects: asking depends on the share, not on the
    // records behind it.
    service->seed([&](RulesTables&, RulesDataTables& data) {
      RulesShare share;
      share.id = base::UUID::random();
      share.senderAccountID = ada.id;
      share.senderRecordID = adaRecord;
      share.state = RulesShareState::claimed;
      share.claimedByAccountID = bob.id;
      share.claimedRecordID = bobCopy;
      data.sharesByID[share.id] = share;
    });
  }
  // An empty time stands for the present, so tests name a time just where the time is what they
  // check.
  std::string ask(const Person& by, const Person& asked, const base::UUID& agreement, std::string at = "") {
    if (at.empty()) at = nowText();
    auto answer = service->shares().askSharing(by.token, asked.id, agreement, bytes("ask proof"), at);
    return outcomeText(answer);
  }
  // Returns the new state after "ok" or the refusal as text, so one string shows both whether a
  // step was taken and where it led.
  std::string change(const Person& by, SharingChange what, std::optional<MomentSeal> seal = std::nullopt) {
    auto answer = service->shares().changeSharing(by.token, id, what, seal);
    return answer ? "ok " + std::string(base::toText(answer->state)) : refusalText(answer.error());
  }
  static SharingChange agree() { return {SharingChange::Agree{base::bytesOf("agree proof"), base::UUID::random()}}; }
  // The second value repeats the proof that agree sends, so the acknowledgement names the
  // agreement it answers.
  static SharingChange ack() { return {SharingChange::Ack{base::bytesOf("ack proof"), base::bytesOf("agree proof")}}; }
  static SharingChange stop(bool deleteShared) { return {SharingChange::Stop{deleteShared}}; }
};

TEST_F(AgreementTest, AnAskNeedsAClaimedShareBetweenTheTwoAndATimeNotAheadOfTheClock) {
  // Has to come before the share is seeded, as the same ask passes later.
  EXPECT_EQ(ask(ada, bob, id), "403 sharing.no_share_between");
  shareBetween();
  // The share is there by now, but it does not let Ada ask herself.
  EXPECT_EQ(ask(ada, ada, id), "403 sharing.no_share_between");
  EXPECT_EQ(ask(ada, bob, id, "tomorrow"), "400 request.invalid");
  // 2 * 86,400 seconds is two days ahead of the service's clock.
  EXPECT_EQ(ask(ada, bob, id, nowText(2 * 86'400)), "400 request.invalid");
  // The last request was refused, yet it is in the log.
  EXPECT_EQ(service->requests().back().path, "/v1/sharing/asks");
  // Whole seconds are enough for an ask, while a seal's time needs its milliseconds.
  EXPECT_EQ(ask(ada, bob, id, "2023-11-14T22:13:20Z"), "ok");  // whole seconds, long ago
  // A pair has one agreement whichever of them asks, so Bob's ask under a new ID clashes with the
  // one Ada started.
  EXPECT_EQ(ask(bob, ada, base::UUID::random()), "409 sharing.id_mismatch");
  auto list = service->shares().sharing(bob.token);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].askedBy, SharingAgreement::Actor::them);
  // The text comes back just as it was sent, without milliseconds added.
  EXPECT_EQ((*list)[0].theirs.askedAtText, "2023-11-14T22:13:20Z");
  EXPECT_EQ((*list)[0].accountID, ada.id);
}

TEST_F(AgreementTest, TheAskedSideAgreesAndTheAskerAcknowledges) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  // The cases are one story, not separate checks: each starts from the state the one before left,
  // and a refusal must change nothing. Bob's agreement leaves the state at asked, and it takes
  // Ada's acknowledgement to turn it on. Bob pauses and Ada resumes, so a pause can be lifted by
  // the other side. Moving or removing a case changes what the later ones meet.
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
  // Bob is the asker this time, so Ada's view shows whether her earlier ask and acknowledgement
  // are really gone.
  const auto view = service->shares().sharing(ada.token)->at(0);
  EXPECT_EQ(view.state, SharingState::asked);
  EXPECT_EQ(view.agreedAt, std::nullopt);
  EXPECT_EQ(view.mine, SharingAgreement::Side{});
  EXPECT_EQ(view.stoppedBy, std::nullopt);
}

TEST_F(AgreementTest, TheLaxKnobTakesWordsFromEitherSide) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  // Both steps below are answered with sharing.wrong_side in the test above. The knob lifts the
  // check of the side, while the states still go from asked to on.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.agreementWordsFromEitherSide = true; });
  EXPECT_EQ(change(ada, agree()), "ok asked");
  EXPECT_EQ(change(bob, ack()), "ok on");
}

TEST_F(AgreementTest, OnlyThePairSeesTheAgreementAndALieChangesTheListAlone) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  const Person cai = person("cai@example.com");
  // An outsider gets the answer for something that does not exist, so Cai does not learn that
  // there is an agreement.
  EXPECT_EQ(change(cai, {SharingChange::Decline{}}), "404 request.not_found");
  EXPECT_TRUE(service->shares().sharing(cai.token)->empty());
  // The knob swaps the partner named in the list. The answer to a change, checked two lines down,
  // still names Ada.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.answersAgreementWith = {{id, cai.id}}; });
  EXPECT_EQ(service->shares().sharing(bob.token)->at(0).accountID, cai.id);
  EXPECT_EQ(service->shares().changeSharing(bob.token, id, agree())->accountID, ada.id);
}

TEST_F(AgreementTest, AStopWithdrawsWaitingStandingSharesAndADeletingOneTombstonesBothCopiesWithItsSeal) {
  // Both records need a live details row, so that the deletion has something to turn into
  // tombstones.
  storeDetails(ada, adaRecord);
  storeDetails(bob, bobCopy);
  const base::UUID waiting = base::UUID::random(), claimed = base::UUID::random(), link = base::UUID::random();
  service->seed([&](RulesTables&, RulesDataTables& data) {
    // Builds a share of the standing kind from Ada to Bob, with the claim filled in when the state
    // asks for it.
    auto standing = [&](const base::UUID& shareID, RulesShareState state) {
      RulesShare share;
      share.id = shareID;
      share.kind = ShareKind::standing;
      share.senderAccountID = ada.id;
      share.senderRecordID = adaRecord;
      share.recipientAccountID = bob.id;
      share.state = state;
      if (state == RulesShareState::claimed) {
        share.claimedByAccountID = bob.id;
        share.claimedRecordID = bobCopy;
      }
      return share;
    };
    data.sharesByID[waiting] = standing(waiting, RulesShareState::waiting);
    data.sharesByID[claimed] = standing(claimed, RulesShareState::claimed);
    // Equal to the waiting share above but for its ID and kind, so if it survives the stop, the
    // kind is the reason.
    RulesShare linkShare = standing(link, RulesShareState::waiting);
    linkShare.kind = ShareKind::link;
    data.sharesByID[link] = linkShare;
    data.shareParts["shares/" + Wire::idText(waiting) + "/details"] = bytes("part");
    // Planted as already on, since the steps that lead there are tested elsewhere.
    RulesAgreement agreement;
    agreement.id = id;
    agreement.firstAccount = ada.id;
    agreement.secondAccount = bob.id;
    agreement.state = RulesAgreementState::on;
    agreement.askedBy = ada.id;
    data.agreementsByPair[pairKey(ada.id, bob.id)] = agreement;
  });
  // A malformed seal is refused before anything is looked at.
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(31, 1), "2026-01-01T00:00:00.000Z"}), "400 request.invalid");
  // The length is right in this case and the next, so the time alone is refused: first for its
  // missing milliseconds, then for its offset. The agreement must still be on after all three, or
  // the stop below would be answered with sharing.not_on.
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(32, 1), "2026-01-01T00:00:00Z"}), "400 request.invalid");
  EXPECT_EQ(change(bob, stop(true), MomentSeal{base::Bytes(32, 1), "2026-01-01T01:00:00.000+01:00"}),
            "400 request.invalid");

  const MomentSeal seal{base::Bytes(32, 0x5E), "2026-01-01T00:00:00.000Z"};
  EXPECT_EQ(change(bob, stop(true), seal), "ok stopped");
  const auto data = service->snapshot().data;
  // The stop withdraws the share nobody had claimed, and its stored part goes with it.
  EXPECT_EQ(data.sharesByID.at(waiting).state, RulesShareState::withdrawn);
  EXPECT_TRUE(data.shareParts.empty());
  EXPECT_EQ(data.sharesByID.at(link).state, RulesShareState::waiting);  // links are never touched
  const auto bobs = service->objects().snapshot(bob.email, SyncObjectKind::details, bobCopy)->row;
  const auto adas = service->objects().snapshot(ada.email, SyncObjectKind::details, adaRecord)->row;
  EXPECT_TRUE(bobs.deletedAt && adas.deletedAt);
  // Bob stopped: his seal is kept for Ada's record, not his own.
  EXPECT_EQ(adas.deletionKind, "agreement");
  // The row names the agreement that ended, so Ada can tell which stop deleted her record.
  EXPECT_EQ(adas.deletionAgreementID, id);
  EXPECT_EQ(adas.deletionSeal, seal.seal);
  EXPECT_EQ(adas.deletionBy, bob.id);
  EXPECT_EQ(bobs.deletionSeal, std::nullopt);
  const auto bobsView = service->shares().sharing(bob.token)->at(0),
             adasView = service->shares().sharing(ada.token)->at(0);
  // The views follow the same rule as the rows: the seal is shown to the side that did not stop.
  EXPECT_EQ(bobsView.stopSeal, std::nullopt);
  EXPECT_EQ(adasView.stopSeal, seal);
  EXPECT_EQ(bobsView.stoppedBy, SharingAgreement::Actor::me);
  EXPECT_EQ(adasView.stoppedBy, SharingAgreement::Actor::them);
  EXPECT_TRUE(adasView.sharedDeleted);
  // Ada has three shares with Bob: one withdrawn, one claimed and one waiting link. Just one of
  // them counts as sent.
  EXPECT_EQ(adasView.sent, 1);
}

TEST_F(AgreementTest, APartnersDeletionShowsAsSuch) {
  shareBetween();
  ASSERT_EQ(ask(ada, bob, id), "ok");
  ASSERT_TRUE(service->account().deleteAccount(bob.token, signInSecretOf(bob.email)));
  const auto view = service->shares().sharing(ada.token)->at(0);
  // The agreement outlives Bob's account but no longer names a partner, so a reader of the list
  // has to cope with a missing account.
  EXPECT_EQ(view.accountID, std::nullopt);
  EXPECT_EQ(view.state, SharingState::stopped);
  EXPECT_EQ(view.stoppedBy, SharingAgreement::Actor::accountDeletion);
  // Adding the two checks both at once: neither the share Ada sent nor anything from Bob is
  // counted.
  EXPECT_EQ(view.sent + view.received, 0);
}

class PlantedAgreementTest : public AgreementTest {
 protected:
  // Expects the viewer to have exactly one agreement. EXPECT_TRUE does not end the test, so an
  // empty agreement is returned when there is none, and the test fails without reading from an
  // empty list.
  SharingAgreement viewOf(const Person& viewer) {
    auto list = service->shares().sharing(viewer.token);
    EXPECT_TRUE(list && list->size() == 1u);
    return list && !list->empty() ? list->front() : SharingAgreement{};
  }
};

TEST_F(PlantedAgreementTest, EachStateStandsAsPlantedInBothViews) {
  using Actor = SharingAgreement::Actor;
  const RulesMoment longAgo = clock.now() - std::chrono::hours(24 * 30);
  // Times a case leaves out are expected to be filled in with this moment. That holds as long as
  // nothing in the test moves the clock.
  const RulesMoment plantedAt = clock.now();
  // The expected times and actors follow from the planted state, not from everything that was
  // planted. The stopped case is given a pausedBy and still expects no pause, and the last case is
  // given a pause, a stop and a deletion that must all be dropped because it is merely asked.
  struct Case {
    const char* name;
    ScriptedAgreement planted;
    SharingState state;
    std::optional<RulesMoment> askedAt, agreedAt, pausedAt, stoppedAt;
    std::optional<Actor> pausedBy, stoppedBy;  // as Ada sees them
    bool sharedDeleted;
  } cases[] = {
      {"asked by Ada long ago",
       {.between = ada.id,
        .other = bob.id,
        .state = SharingState::asked,
        .askedBy = ada.id,
        .askProof = bytes("ask"),
        .askedAt = longAgo},
       SharingState::asked,
       longAgo,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false},
      {"on, with no times given",
       {.between = ada.id, .other = bob.id, .state = SharingState::on, .askedBy = ada.id},
       SharingState::on,
       plantedAt,
       plantedAt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false},
      {"paused by Bob",
       {.between = bob.id, .other = ada.id, .state = SharingState::paused, .askedBy = ada.id, .pausedBy = bob.id},
       SharingState::paused,
       plantedAt,
       plantedAt,
       plantedAt,
       std::nullopt,
       Actor::them,
       std::nullopt,
       false},
      {"stopped by Bob, deleting what was shared",
       {.between = ada.id,
        .other = bob.id,
        .state = SharingState::stopped,
        .askedBy = ada.id,
        .askedAt = longAgo,
        .stoppedAt = longAgo,
        .pausedBy = bob.id,
        .stoppedBy = bob.id,
        .sharedDeleted = true},
       SharingState::stopped,
       longAgo,
       plantedAt,
       std::nullopt,
       longAgo,
       std::nullopt,
       Actor::them,
       true},
      {"asked, where a pause, a stop and a deletion do not belong",
       {.between = ada.id,
        .other = bob.id,
        .state = SharingState::asked,
        .askedBy = bob.id,
        .pausedBy = bob.id,
        .stoppedBy = bob.id,
        .sharedDeleted = true},
       SharingState::asked,
       plantedAt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false},
  };
  for (const auto& c : cases) {
    // Each case on a pair of its own, so that none plants over another: Ada and Bob stand for
    // the pair's first and second.
    const auto number = std::to_string(&c - cases);
    // The number is the case's place in the array, counted from 0, so the pause by Bob runs with
    // first-2 and second-2. It is worked out from the element's address, so c has to stay a
    // reference; a copy would not lie in the array.
    const Person first = person("first-" + number + "@example.com"),
                 second = person("second-" + number + "@example.com");
    ScriptedAgreement planted = c.planted;
    // Ada's ID becomes the first person's and any other the second's. In the pause case between is
    // Bob, so the planted agreement starts from the second person. The optional IDs are replaced
    // only when set.
    auto cast = [&](base::UUID& id) { id = id == ada.id ? first.id : second.id; };
    cast(planted.between), cast(planted.other), cast(planted.askedBy);
    if (planted.pausedBy) cast(*planted.pausedBy);
    if (planted.stoppedBy) cast(*planted.stoppedBy);
    const auto before = service->requests().size();
    // Uses the copy with the replaced IDs; c.planted still names Ada and Bob.
    const base::UUID id = service->shares().scriptAgreement(planted);
    EXPECT_EQ(service->requests().size(), before) << c.name << ": nothing logged";

    // The first person stands for Ada, so this is the view the expected actors were written for.
    const SharingAgreement mine = viewOf(first);
    EXPECT_EQ(mine.id, id) << c.name;
    EXPECT_EQ(mine.accountID, second.id) << c.name;
    EXPECT_EQ(mine.state, c.state) << c.name;
    // Compared with the replaced ID, because c.planted.askedBy would match neither person.
    EXPECT_EQ(mine.askedBy, planted.askedBy == first.id ? Actor::me : Actor::them) << c.name;
    EXPECT_EQ(mine.askedAt, c.askedAt) << c.name;
    EXPECT_EQ(mine.agreedAt, c.agreedAt) << c.name;
    EXPECT_EQ(mine.pausedAt, c.pausedAt) << c.name;
    EXPECT_EQ(mine.stoppedAt, c.stoppedAt) << c.name;
    EXPECT_EQ(mine.pausedBy, c.pausedBy) << c.name;
    EXPECT_EQ(mine.stoppedBy, c.stoppedBy) << c.name;
    EXPECT_EQ(mine.sharedDeleted, c.sharedDeleted) << c.name;
    EXPECT_EQ(viewOf(second).id, id) << c.name << ": the other side sees the same agreement";
  }
}

TEST_F(PlantedAgreementTest, TheAskersWordsAndTheOthersAgreementLandOnTheirOwnSides) {
  const RulesMoment askedAt = clock.now() - std::chrono::seconds(90);
  // Planted from Bob's side but asked by Ada, so that the words must follow askedBy and not the
  // order of the pair. The asker gets the ask and the acknowledgement, the other side the
  // agreement.
  const base::UUID id = service->shares().scriptAgreement({.between = bob.id,
                                                           .other = ada.id,
                                                           .state = SharingState::on,
                                                           .askedBy = ada.id,
                                                           .askProof = bytes("ask"),
                                                           .agreeProof = bytes("agree"),
                                                           .ackProof = bytes("ack"),
                                                           .ackAgreeProof = bytes("agree"),
                                                           .askedAt = askedAt});
  const SharingAgreement adas = viewOf(ada);
  // The values are the ask proof and its time, the agreement's proof and ask ID, then the
  // acknowledgement and the proof it answers. The middle two are empty, since the asker does not
  // agree to her own ask.
  EXPECT_EQ(adas.mine, (SharingAgreement::Side{bytes("ask"), Wire::momentText(askedAt), std::nullopt, std::nullopt,
                                               bytes("ack"), bytes("agree")}));
  EXPECT_TRUE(adas.mine.askedAtText->ends_with("Z")) << "the form a deleting stop's seal time takes";
  EXPECT_EQ(adas.theirs,
            (SharingAgreement::Side{std::nullopt, std::nullopt, bytes("agree"), id, std::nullopt, std::nullopt}))
      << "an agreement without an ask id names the agreement's own";
  // What is theirs to Ada is mine to Bob: both views are read from the same stored sides.
  EXPECT_EQ(viewOf(bob).mine, adas.theirs);

  const base::UUID askID = base::UUID::random();
  // Plants over the same pair with the roles turned round. Bob is the asker now, so the
  // agreement's proof has to land on Ada's side.
  service->shares().scriptAgreement({.between = ada.id,
                                     .other = bob.id,
                                     .state = SharingState::asked,
                                     .askedBy = bob.id,
                                     .agreeProof = bytes("agree"),
                                     .agreeAskID = askID});
  const SharingAgreement again = viewOf(ada);
  EXPECT_EQ(again.mine.agreeAskID, askID);
  EXPECT_EQ(again.theirs, SharingAgreement::Side{}) << "Bob asked without a proof; his old words are gone";
  // A first planting fills a missing time with the present; here the time from 90 seconds before
  // the clock is still in place.
  EXPECT_EQ(again.askedAt, askedAt) << "no time given: the agreement's own stays";
}

TEST_F(PlantedAgreementTest, PlantingOverThePairsAgreementKeepsItsIdOrderAndStopSeal) {
  shareBetween();
  // Bob asks first on purpose. The planting below names Ada first, so the stored order shows which
  // of the two counts.
  ASSERT_EQ(ask(bob, ada, id), "ok");
  const MomentSeal seal{base::Bytes(32, 0x5E), "2026-01-01T00:00:00.000Z"};
  // The stop leaves a seal on the agreement, which the planting then has to carry over.
  ASSERT_EQ(change(ada, stop(true), seal), "ok stopped");

  // The planting gets no ID, so the one it returns must be that of Bob's ask.
  EXPECT_EQ(service->shares().scriptAgreement(
                {.between = ada.id, .other = bob.id, .state = SharingState::on, .askedBy = ada.id}),
            id);
  const RulesAgreement stored = service->snapshot().data.agreementsByPair.at(pairKey(ada.id, bob.id));
  EXPECT_EQ(stored.firstAccount, bob.id) << "the first asker stays first";
  // The seal stays although the agreement is on again, and with it the account that gave it.
  EXPECT_EQ(stored.stopSeal, seal);
  EXPECT_EQ(stored.stopSealedBy, ada.id);
  EXPECT_EQ(viewOf(bob).stopSeal, seal);
  // Who stopped it is cleared, unlike the seal: that belongs to the stopped state.
  EXPECT_EQ(viewOf(bob).stoppedBy, std::nullopt);
}

TEST_F(PlantedAgreementTest, ThePlantedAgreementTakesTheWordsThatFollow) {
  const base::UUID planted = service->shares().scriptAgreement(
      {.between = ada.id, .other = bob.id, .state = SharingState::asked, .askedBy = ada.id, .askProof = bytes("ask")});
  // Does what change does, but for the ID the planting returned, because change is tied to the
  // fixture's own.
  auto word = [&](const Person& by, const SharingChange& what) {
    auto answer = service->shares().changeSharing(by.token, planted, what, std::nullopt);
    return answer ? "ok " + std::string(base::toText(answer->state)) : refusalText(answer.error());
  };
  EXPECT_EQ(word(ada, ack()), "403 sharing.wrong_side") << "nobody agreed yet";
  EXPECT_EQ(word(bob, agree()), "ok asked");
  // The same words that were refused two lines up now pass, since Bob's agreement came in between.
  // A planted ask therefore goes through the same steps as one made by a request.
  EXPECT_EQ(word(ada, ack()), "ok on");
  EXPECT_EQ(word(bob, {SharingChange::Pause{}}), "ok paused");
}

}  // namespace
}  // namespace tallowmere::testing
