// Every-meeting agreements between two accounts on the double in memory, each pinned to the
// other by the test: the ask, the agreement, the acknowledgement, and what each side then shares.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Shares/tests/SharesFixture.hpp"

namespace tallowmere::sharestest {
namespace {

class SharesAgreements : public SharesTest {
 protected:
  void SetUp() override {
    SharesTest::SetUp();
    adaAccount_ = &account("ada");
    beaAccount_ = &account("bea");
    // The service lets two accounts agree once a share has passed between them.
    service->scriptClaimedStandingShare(bea().accountID, ada().accountID, base::UUID::random(), base::UUID::random());
    adasBea_ = pin(ada(), bea());
    beasAda_ = pin(bea(), ada());
  }

  // The partner in the owner's partners file and as a person of the owner's library.
  base::UUID pin(SharesAccount& owner, const SharesAccount& partner) {
    const auto person = personFor(owner, partner, std::nullopt);
    PartnersFile::Partner entry;
    entry.accountID = partner.accountID;
    entry.publicKey = partner.publicKeyText();
    entry.name = partner.email;
    entry.personIDs = {person};
    entry.pinnedAt = marlowgate::Timestamp::inLocalZone(clock.now());
    entry.viaShareID = base::UUID::random();
    EXPECT_TRUE(owner.pass->changePartners([&](PartnersFile& file) -> SharesDone {
      if (!file.pin(entry)) return std::unexpected(ShareRefusal::unreadable);
      return {};
    }));
    return person;
  }
  std::optional<SharingState> stateOf(SharesAccount& owner, const base::UUID& person) {
    const auto sharing = owner.store->sharing(person);
    return sharing ? sharing->sharingState : std::nullopt;
  }
  std::optional<SharingAgreement> lastShown(SharesAccount& owner) {
    std::lock_guard guard(owner.heard->mutex);
    if (owner.heard->agreements.empty() || owner.heard->agreements.back().empty()) return std::nullopt;
    return owner.heard->agreements.back().front();
  }
  base::UUID agreementID(SharesAccount& owner) {
    auto listed = service->sharing(owner.token);
    return listed && !listed->empty() ? listed->front().id : base::UUID{};
  }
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
  ASSERT_TRUE(recordOf(ada(), bea()).asks);

  // Bea's pass verifies Ada's ask and offers it.
  ASSERT_TRUE(bea().pass->pass());
  auto offered = lastShown(bea());
  ASSERT_TRUE(offered);
  EXPECT_TRUE(offered->askVerified);
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::asked);

  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  EXPECT_TRUE(lastShown(bea())->agreedWaiting);
  // Ada's pass verifies the agreement and acknowledges it; Bea's next pass verifies the acknowledgement.
  ASSERT_TRUE(ada().pass->pass());
  EXPECT_TRUE(recordOf(ada(), bea()).otherAgreedAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::on);
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_TRUE(recordOf(bea(), ada()).otherAckedAt);
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::on);
  {
    std::lock_guard guard(bea().heard->mutex);
    ASSERT_FALSE(bea().heard->standingConsents.empty());
    EXPECT_TRUE(bea().heard->standingConsents.back().first);
  }

  // Ada's next meeting with Bea speaking goes to Bea on its own.
  const auto record = makeRecord(ada(), 1);
  ASSERT_EQ(ada().store->link(adasBea_, record, RecordPersonLink::Role::speaker, std::nullopt, std::nullopt,
                             marlowgate::Timestamp::inLocalZone(clock.now())),
            RecordStore::Outcome::done);
  EXPECT_EQ(ada().pass->makeStandingShares(record), 1);
  const auto outcome = ada().pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 1);
  auto incoming = service->incomingShares(bea().token);
  ASSERT_TRUE(incoming);
  EXPECT_EQ(incoming->size(), 1u);
}

TEST_F(SharesAgreements, PauseResumeAndStopMoveBothSidesAndTellTheOtherOnce) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->agreeEveryMeeting(agreementID(bea())));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  const auto id = agreementID(ada());

  ASSERT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Pause{}}));
  EXPECT_TRUE(recordOf(ada(), bea()).pausedByMeAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::paused);
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_EQ(stateOf(bea(), beasAda_), SharingState::paused);
  EXPECT_EQ(std::ranges::count(bea().heard->eventNames(), "standing_share_paused"), 1);

  ASSERT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Resume{}}));
  EXPECT_FALSE(recordOf(ada(), bea()).pausedByMeAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::on);
  // Resumed twice: the service refuses, the agreement is on, which is what was asked.
  EXPECT_TRUE(ada().pass->changeAgreement(id, SharingChange{SharingChange::Resume{}}));

  ASSERT_TRUE(bea().pass->changeAgreement(id, SharingChange{SharingChange::Stop{true}}, ada().accountID));
  EXPECT_TRUE(recordOf(bea(), ada()).stoppedAt);
  ASSERT_TRUE(ada().pass->pass());
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::stopped);
  EXPECT_EQ(std::ranges::count(ada().heard->eventNames(), "standing_share_stopped"), 1);
  EXPECT_TRUE(recordOf(ada(), bea()).stoppedAt);
}

TEST_F(SharesAgreements, RefusesAForgedAgreementAndLogsItOnce) {
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  const auto id = agreementID(bea());
  // An agreement Bea never made: the proof is not one of Bea's pair key with Ada.
  ASSERT_TRUE(service->changeSharing(
      bea().token, id, SharingChange{SharingChange::Agree{base::Bytes(32, 7), id}}));
  ASSERT_TRUE(ada().pass->pass());
  ASSERT_TRUE(ada().pass->pass());
  EXPECT_FALSE(recordOf(ada(), bea()).otherAgreedAt);
  EXPECT_EQ(stateOf(ada(), adasBea_), SharingState::asked);
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.proof_rejected"), 1);
}

TEST_F(SharesAgreements, AnAskTheServiceNamesAsAnotherPartnersIsNotTakenForTheirs) {
  auto& cal = account("cal");
  (void)pin(bea(), cal);
  ASSERT_TRUE(ada().pass->askEveryMeeting(bea().accountID));
  const auto id = agreementID(bea());
  // The service tells Bea that Ada's ask came from Cal, whom Bea has pinned too.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.answersAgreementWith = {{id, cal.accountID}}; });
  ASSERT_TRUE(bea().pass->pass());
  ASSERT_TRUE(bea().pass->pass());
  EXPECT_FALSE(recordOf(bea(), cal).otherAsks) << "Ada's proof does not verify as Cal's";
  EXPECT_FALSE(recordOf(bea(), ada()).otherAsks) << "nor is it Ada's, as the service names nobody but Cal";
  EXPECT_NE(stateOf(bea(), beasAda_), SharingState::asked);
  const auto shown = lastShown(bea());
  EXPECT_FALSE(shown && shown->askVerified);
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.proof_rejected"), 1) << "logged once over two passes";
}

TEST_F(SharesAgreements, AsksNobodyWhoIsNotPinned) {
  auto& cal = account("cal");
  const auto before = service->requests().size();
  EXPECT_EQ(ada().pass->askEveryMeeting(cal.accountID).error(), SharesFailure(ShareRefusal::notAllowed));
  const auto requests = service->requests();
  EXPECT_FALSE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                           [](const auto& request) { return request.path.starts_with("/v1/sharing"); }));
  EXPECT_EQ(std::ranges::count(logCodes(), "sharing.ask_failed"), 1);
}

}  // namespace
}  // namespace tallowmere::sharestest
