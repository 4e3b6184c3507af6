// Every-meeting agreements between two accounts on the double in memory, each pinned to the
// other by the test: the ask, the agreement, the acknowledgement, and what each side then shares.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::sharestest {
namespace {

class SharesAgreements : public SharesTest {
 protected:
  void SetUp() override {
    // Must run first, as it makes the folder in which account() places each account's data.
    SharesTest::SetUp();
    adaAccount_ = &account("ada");
    beaAccount_ = &account("bea");
    // The service lets two accounts agree once a share has passed between them.
    service->shares().scriptClaimedStandingShare(bea().accountID, ada().accountID, base::UUID::random(),
                                                 base::UUID::random());
    // The person standing for Bea in Ada's library; the next line makes the reverse. Each is an id
    // in its owner's store and means nothing in the other's.
    adasBea_ = pin(ada(), bea());
    beasAda_ = pin(bea(), ada());
  }

  // Empty both when the person has no sharing entry and when there is one without a state, so a
  // test cannot tell these two apart with it.
  std::optional<SharingState> stateOf(SharesAccount& owner, const base::UUID& person) {
    const auto sharing = owner.store->shares().sharing(person);
    return sharing ? sharing->sharingState : std::nullopt;
  }
  // Looks at the newest list only and returns its first agreement. Empty means either that no list
  // came or that the newest one held nothing.
  std::optional<SharingAgreement> lastShown(SharesAccount& owner) {
    std::lock_guard guard(owner.heard->mutex);
    if (owner.heard->agreements.empty() || owner.heard->agreements.back().empty()) return std::nullopt;
    return owner.heard->agreements.back().front();
  }
  // Asks the service and not the account's own file, and takes the first agreement listed, so it
  // suits tests where the account has a single one. If there is none, the id is all zero.
  base::UUID agreementID(SharesAccount& owner) {
    auto listed = service->shares().sharing(owner.token);
    return listed && !listed->empty() ? listed->front().id : base::UUID{};
  }
  // Reads the owner's partners file through the pass, so it shows what the owner's side has
  // verified or done, not what the service claims. A missing partner or agreement gives an empty
  // record, so an expectation fails and no null pointer is followed.
  PartnersAgreement recordOf(SharesAccount& owner, const SharesAccount& partner) {
    auto read = owner.pass->readPartners();
    const auto* entry = read ? read->file.partner(partner.accountID) : nullptr;
    return entry && entry->agreement ? *entry->agreement : PartnersAgreement{};
  }

  SharesAccount& ada() { return *adaAccount_; }
  SharesAccount& bea() { return *beaAccount_; }
  SharesAccount* adaAccount_ = nullptr;
  SharesAccount* beaAccount_ = nullptr;
  base::UUID adasBea_;
  base::UUID beasAda_;
};

TEST_F(SharesAgreements, AnAskAgreedAndAcknowledgedTurnsEveryMeetingOnForBoth) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  EXPECT_EQ(std::ranges::count(ada().heard->eventNames(), "standing_share_requested"), 1);
  // Ada's own ask is written to her partners file by the call itself, before any pass has run.
  ASSERT_TRUE(recordOf(ada(), bea()).asks);

  // Bea's pass verifies Ada's ask and offers it.
  ASSERT_TRUE(bea().pass->pass());
  auto offered = lastShown(bea());
  ASSERT_TRUE(offered);
  EXPECT_TRUE(offered->askVerified);
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::asked);

  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  // No pass runs between the agreement and this look, so the call itself hands on the new list.
  // Bea has agreed but waits for Ada's acknowledgement, so sharing is not on for her yet.
  EXPECT_TRUE(lastShown(bea())->agreedWaiting);
  // Ada's pass verifies the agreement and acknowledges it; Bea's next pass verifies the acknowledgement.
  ASSERT_TRUE(ada().pass->pass());
  EXPECT_TRUE(recordOf(ada(), bea()).otherAgreedAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::on);
  // Ada is on after one pass, but Bea needs this further one: her side turns on only when Ada's
  // acknowledgement has been read and verified.
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_TRUE(recordOf(bea(), ada()).otherAckedAt);
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::on);
  {
    // The inner block keeps the lock short, since the callbacks of Bea's pass take the same mutex.
    std::lock_guard guard(bea().heard->mutex);
    ASSERT_FALSE(bea().heard->standingConsents.empty());
    EXPECT_TRUE(bea().heard->standingConsents.back().first);
  }

  // Ada's next meeting with Bea speaking goes to Bea on its own.
  const auto record = makeRecord(ada(), 1);
  // The link as speaker ties the record to Bea. makeRecord() links nobody, so without it there
  // would be no one to share the record with.
  ASSERT_EQ(ada().store->persons().link(adasBea_, record, RecordPersonLink::Role::speaker, std::nullopt, std::nullopt,
                                        marlowgate::Timestamp::inLocalZone(clock.now())),
            RecordStore::Outcome::done);
  // This only prepares the share; the pass that follows sends it, which is why sent is 1 there and
  // Bea's incoming list holds one share.
  EXPECT_EQ(ada().pass->makeStandingShares(record), 1);
  const auto outcome = ada().pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 1);
  auto incoming = service->shares().incomingShares(bea().token);
  ASSERT_TRUE(incoming);
  EXPECT_EQ(incoming->size(), 1u);
}

TEST_F(SharesAgreements, PauseResumeAndStopMoveBothSidesAndTellTheOtherOnce) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  // Both sides use the same agreement id, so the one read for Ada also serves for Bea's stop
  // below.
  const auto id = agreementID(ada());

  ASSERT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Pause{}}));
  EXPECT_TRUE(recordOf(ada(), bea()).pausedByMeAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::paused);
  // The first pass learns of the pause and the second finds it unchanged; the count of one proves
  // that the event is not repeated with each pass.
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::paused);
  EXPECT_EQ(std::ranges::count(bea().heard->eventNames(), "standing_share_paused"), 1);

  ASSERT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Resume{}}));
  EXPECT_FALSE(recordOf(ada(), bea()).pausedByMeAt);
  // Ada's own change shows in her library at once, without a pass, while Bea's side learns of
  // changes only by running one.
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::on);
  // Resumed twice: the service refuses, the agreement is on, which is what was asked.
  EXPECT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Resume{}}));

  // Bea stops an agreement that Ada asked for: either side can end it.
  ASSERT_TRUE(bea().pass->changeAgreement(id, SharingChange{SharingChange::Stop{true}}, ada().accountID));
  EXPECT_TRUE(recordOf(bea(), ada()).stoppedAt);
  ASSERT_TRUE(ada().pass->pass());
  // Ada's record now holds the stop as well, taken over from the service by her pass, and her
  // library shows it.
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::stopped);
  EXPECT_EQ(std::ranges::count(ada().heard->eventNames(), "standing_share_stopped"), 1);
  EXPECT_TRUE(recordOf(ada(), bea()).stoppedAt);
}

// After Ada pauses, the service hands back the partners file from before the pause (or none) and
// lists the agreement as on again: Ada's computer takes neither, the pause holds there, and her
// next meeting with Bea goes nowhere, until the true file comes back.
TEST_F(SharesAgreements, AnOlderPartnersFileOrNoneIsRefusedAndAPauseMadeHereHolds) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_EQ(stateOf(ada(), adasBea_), SharingState::on);
  // Both versions of the file are kept with their revisions: this one to be served again as the
  // old file, and the later one to be put back at the end.
  const auto beforePause = service->shares().partners(ada().token);
  ASSERT_TRUE(beforePause && beforePause->sealed);
  ASSERT_TRUE(ada().pass->changeAgreement(agreementID(ada()), SharingChange{SharingChange::Pause{}}));
  const auto afterPause = service->shares().partners(ada().token);
  ASSERT_TRUE(afterPause && afterPause->sealed);

  // Writes straight into the double's tables, past the rules its requests follow, so the service
  // can give answers that no proper change would lead to. A row without sealed bytes removes the
  // file.
  const auto serve = [&](const PartnersRow& row, bool listedOn) {
    service->seed([&](RulesTables&, RulesDataTables& data) {
      if (row.sealed)
        data.partnersByAccount[ada().accountID] = RulesPartners{*row.sealed, row.revision};
      else
        data.partnersByAccount.erase(ada().accountID);
      if (!listedOn) return;
      for (auto& [key, agreement] : data.agreementsByPair.everyRow()) {
        // Only agreements that include Ada are set back to on, with the marks of the pause
        // cleared, so the listing looks as if she had never paused.
        if (!agreement.includes(ada().accountID)) continue;
        agreement.state = RulesAgreementState::on;
        agreement.pausedBy.reset();
        agreement.pausedAt.reset();
      }
    });
  };
  struct Case {
    const char* name;
    PartnersRow served;
  };
  // The last case is the hardest: the revision is the one Ada expects and only the bytes are old,
  // so comparing revisions alone would let it through.
  const Case cases[] = {
      {"the file from before the pause", *beforePause},
      {"no file at all", PartnersRow{}},
      {"the bytes from before the pause at the current revision",
       PartnersRow{beforePause->sealed, afterPause->revision}},
  };
  int meeting = 1;
  for (const auto& c : cases) {
    serve(c.served, true);
    // The log keeps the lines of the earlier cases, so each case compares with the count from just
    // before its own pass.
    const auto refusedBefore = std::ranges::count(logCodes(), "share.unreadable");
    const auto outcome = ada().pass->pass();
    ASSERT_FALSE(outcome) << c.name;
    // The whole pass fails as a bad answer from the service; it does not go on with a file it
    // could not accept.
    EXPECT_EQ(outcome.error(), SharesFailure(ServiceError(ServiceBadAnswer{}))) << c.name;
    EXPECT_GT(std::ranges::count(logCodes(), "share.unreadable"), refusedBefore) << c.name;
    EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::paused) << c.name;
    // An edit made now is refused too, rather than written over an empty file.
    EXPECT_FALSE(ada().pass->changePartners([](PartnersFile&) -> SharesDone { return {}; })) << c.name;
    // A fresh record for each case, so that making 0 shares comes from the pause and not from a
    // record handled before.
    const auto record = makeRecord(ada(), meeting++);
    ASSERT_EQ(ada().store->persons().link(adasBea_, record, RecordPersonLink::Role::speaker, std::nullopt, std::nullopt,
                                          marlowgate::Timestamp::inLocalZone(clock.now())),
              RecordStore::Outcome::done);
    EXPECT_EQ(ada().pass->makeStandingShares(record), 0) << c.name;
  }
  // Looked at once after all three cases: none of the three meetings may have reached Bea.
  auto incoming = service->shares().incomingShares(bea().token);
  ASSERT_TRUE(incoming);
  EXPECT_TRUE(incoming->empty());

  // The true file back, the listing still on: the pass goes on, and the pause still holds here.
  serve(*afterPause, true);
  // The service still lists the agreement as on, yet the file says Ada paused it. Her own word in
  // the file decides, so the pass succeeds and the state stays paused.
  EXPECT_TRUE(ada().pass->pass());
  EXPECT_TRUE(recordOf(ada(), bea()).pausedByMeAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::paused);
  const auto read = ada().pass->readPartners();
  ASSERT_TRUE(read);
  const auto* pinned = read->file.partner(bea().accountID);
  ASSERT_TRUE(pinned) << "no pin was lost";
  EXPECT_TRUE(pinned->agreement && pinned->agreement->hasBothWords()) << "nor the agreement's record";
}

TEST_F(SharesAgreements, RefusesAForgedAgreementAndLogsItOnce) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  // Bea's pass does not run in this test, so Ada's ask stands unanswered and the only agreement is
  // the one sent with her token below.
  const auto id = agreementID(bea());
  // An agreement Bea never made: the proof is not one of Bea's pair key with Ada.
  ASSERT_TRUE(
      service->shares().changeSharing(bea().token, id, SharingChange{SharingChange::Agree{base::Bytes(32, 7), id}}));
  // The service took the change without judging the proof; it is Ada's pass that checks it. The
  // second pass meets the same proof again and must stay silent about it.
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(ada().pass->pass());
  EXPECT_FALSE(recordOf(ada(), bea()).otherAgreedAt);
  // A rejected agreement changes nothing: the state stays where Ada's own ask put it, neither on
  // nor stopped.
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::asked);
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.proof_rejected"), 1);
}

TEST_F(SharesAgreements, AnAskTheServiceNamesAsAnotherPartnersIsNotTakenForTheirs) {
  // Cal has to be pinned as well; otherwise the ask could be turned down simply for naming a
  // stranger, and the proof would not matter.
  auto& cal = account("cal");
  (void)pin(bea(), cal);
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  // Read before the double is told to misname the asker, since that answer is keyed by the
  // agreement's id.
  const auto id = agreementID(bea());
  // The service tells Bea that Ada's ask came from Cal, whom Bea has pinned too.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.answersAgreementWith = {{id, cal.accountID}}; });
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_FALSE(recordOf(bea(), cal).otherAsks) << "Ada's proof does not verify as Cal's";
  EXPECT_FALSE(recordOf(bea(), ada()).otherAsks) << "nor is it Ada's, as the service names nobody but Cal";
  // The ask is not quietly given to Ada either, although her proof made it: a listing counts only
  // if the partner it names and the proof agree.
  EXPECT_NE(stateOf(bea(), beasAda_), SharingState::asked);
  const auto shown = lastShown(bea());
  EXPECT_FALSE(shown && shown->askVerified);
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.proof_rejected"), 1) << "logged once over two passes";
}

// The listing that names Cal carries Ada's proof: whatever Bea's library showed of Cal before,
// it shows after, and the listing is not handed to the library as Cal's.
TEST_F(SharesAgreements, AListingNamingAnotherPartnerLeavesThatPartnersShownStateAsItWas) {
  // Three starting states, because a state wrongly written over could go unseen if it happened to
  // equal the one already shown.
  struct Case {
    const char* shows;
    std::optional<SharingState> calBefore;
  };
  const std::vector<Case> cases{
      {"no every-meeting state before", std::nullopt},
      {"sharing on before", SharingState::on},
      {"paused before", SharingState::paused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The loop variable refers to the element inside the vector, so the distance from its start is
    // the case's index. It gives each case its own accounts, such as asker0 and asked0, as all
    // cases share one service.
    const auto row = std::to_string(&c - cases.data());
    auto& asker = account("asker" + row);
    auto& asked = account("asked" + row);
    auto& cal = account("cal" + row);
    service->shares().scriptClaimedStandingShare(asked.accountID, asker.accountID, base::UUID::random(),
                                                 base::UUID::random());
    (void)pin(asker, asked);
    (void)pin(asked, asker);
    const auto calHere = pin(asked, cal);
    if (c.calBefore) {
      auto sharing = asked.store->shares().sharing(calHere);
      ASSERT_TRUE(sharing);
      // Set directly in the library, with no agreement behind it on the service, so that there is
      // a shown state for the pass to disturb.
      sharing->sharingState = c.calBefore;
      ASSERT_EQ(asked.store->shares().setSharing(*sharing, calHere, marlowgate::Timestamp::inLocalZone(clock.now())),
                RecordStore::Outcome::done);
    }
    // The whole entry is kept for the comparison, so a change to the key, the moment or the
    // agreement would fail too, not just one to the state.
    const auto before = asked.store->shares().sharing(calHere);
    // The log is shared by all accounts and cases, so the test checks how much the count grows,
    // not its total.
    const auto rejectedBefore = std::ranges::count(logCodes(), "sharing.proof_rejected");

    ASSERT_TRUE(asker.pass->askEveryMeeting(asked.accountID));
    const auto id = agreementID(asked);
    service->changeKnobs([&](DoubleKnobs& knobs) { knobs.answersAgreementWith = {{id, cal.accountID}}; });
    ASSERT_TRUE(asked.pass->pass());
    ASSERT_TRUE(asked.pass->pass());

    EXPECT_EQ(asked.store->shares().sharing(calHere), before) << "Cal's state and agreement here are as they were";
    EXPECT_FALSE(recordOf(asked, cal).otherAsks);
    {
      std::lock_guard guard(asked.heard->mutex);
      ASSERT_FALSE(asked.heard->agreements.empty());
      // The newest list may be empty, in which case the loop checks nothing; the assertion before
      // it makes sure that a list was handed over at all.
      for (const auto& agreement : asked.heard->agreements.back()) {
        EXPECT_NE(agreement.id, id) << "the listing is not handed over";
        EXPECT_NE(agreement.accountID, std::optional(cal.accountID));
      }
    }
    EXPECT_EQ(std::ranges::count(logCodes(), "sharing.proof_rejected") - rejectedBefore, 1)
        << "the rejected proof is logged once over two passes";
  }
}

TEST_F(SharesAgreements, AsksNobodyWhoIsNotPinned) {
  // Cal has an account on the service, so the refusal can only come from Ada not having pinned
  // him.
  auto& cal = account("cal");
  // Requests from the setup and sign-ups are already counted, so only those after this mark are
  // searched. None may go to the sharing path: the refusal is decided here, before the service
  // hears of the ask.
  const auto before = service->requests().size();
  EXPECT_EQ(ada().pass->askEveryMeeting(cal.accountID).error(), SharesFailure(ShareRefusal::notAllowed));
  const auto requests = service->requests();
  EXPECT_FALSE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                           [](const auto& request) { return request.path.starts_with("/v1/sharing"); }));
  // The refusal is returned to the caller and also logged, exactly once.
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.ask_failed"), 1);
}

}  // namespace
}  // namespace tallowmere::sharestest
