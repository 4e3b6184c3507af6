/*
 * Checks whom the library offers every-meeting sharing, whom it waits for, and whose sharing a
 * shown fact can stop. Agreements are set in the app and name an account; a person belongs to an
 * agreement when pinned to that same account. Roles, shares and received columns come from the
 * record store instead, so most tests write the store, publish it, and then hand the agreements
 * over. Names shown to the user come from the pinned person first.
 */
#include <gtest/gtest.h>

#include "core/Library/LibrarySharing.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

class LibrarySharingEveryMeetingTest : public LibrarySharingTest {
 protected:
  // Keeps the order of the partners, so a comparison checks their order as well as who is in the
  // list.
  std::vector<std::string> names(const std::vector<SharingPartner>& partners) {
    std::vector<std::string> shown;
    for (const auto& partner : partners) shown.push_back(partner.name);
    return shown;
  }
  // A partner of account n, pinned to a new person of that name.
  base::UUID partner(const std::string& name, int n) {
    const auto person = addPerson(name);
    pin(person, account(n));
    return person;
  }
};

TEST_F(LibrarySharingEveryMeetingTest, OffersAndWaitsOnlyForSpeakersByTheStateOfTheirAgreement) {
  const auto record = addRecord(1);
  struct Partner {
    const char* name;
    std::optional<SharingState> state;
    std::optional<SharingAgreement::Actor> askedBy;
    RecordPersonLink::Role role;
  };
  using Role = RecordPersonLink::Role;
  // Without an agreement, or with a stopped one, a speaker is offered; asked by me means waiting.
  // On, paused and asked by them belong in neither list, and the last two rows show that attending
  // without speaking keeps a person out of both.
  const std::vector<Partner> partners{
      {"No agreement", std::nullopt, std::nullopt, Role::speaker},
      {"Stopped", SharingState::stopped, std::nullopt, Role::speaker},
      {"On", SharingState::on, std::nullopt, Role::speaker},
      {"Paused", SharingState::paused, std::nullopt, Role::speaker},
      {"Asked by me", SharingState::asked, SharingAgreement::Actor::me, Role::speaker},
      {"Asked by them", SharingState::asked, SharingAgreement::Actor::them, Role::speaker},
      {"Attended only", std::nullopt, std::nullopt, Role::attendee},
      {"Attended and asked", SharingState::asked, SharingAgreement::Actor::me, Role::attendee},
  };
  std::vector<SharingAgreement> agreements;
  int n = 0;
  for (const auto& p : partners) {
    // The counter ties one row together: partner 5 is pinned to account 5 and has agreement 5.
    const auto person = partner(p.name, ++n);
    link(person, record, p.role);
    if (p.state) agreements.push_back(agreement(n, account(n), *p.state, p.askedBy));
  }
  // The name leads to the person already made in the loop, and the link adds another speaker entry
  // for them. The offer must still list that person once.
  speaks(addPerson("No agreement"), record);  // a second voice of the same person
  publish();
  sharing->handOver(agreements);

  EXPECT_EQ(names(model->sharing().everyMeetingOffer(record)), (std::vector<std::string>{"No agreement", "Stopped"}));
  EXPECT_EQ(names(model->sharing().everyMeetingWaiting(record)), std::vector<std::string>{"Asked by me"});

  // Neither a publish nor a new hand-over follows, so both lists have to notice by themselves that
  // the record is now a received one.
  receive(record, account(50), ReceivedHow::link);
  EXPECT_TRUE(model->sharing().everyMeetingOffer(record).empty()) << "a received record is offered to nobody";
  EXPECT_TRUE(model->sharing().everyMeetingWaiting(record).empty());
}

TEST_F(LibrarySharingEveryMeetingTest, TheAskOfAReceivedRecordNamesTheSenderAsPinnedHere) {
  // Everything but the two flags stays the same: the ask shows only when it is verified and has
  // not been put away.
  auto asked = [](bool verified, bool putAway) {
    auto made = agreement(1, account(1), SharingState::asked, SharingAgreement::Actor::them);
    made.askVerified = verified;
    made.askPutAway = putAway;
    return made;
  };
  struct Case {
    const char* shows;
    SharingAgreement agreement;
    bool pinned;    // the sender is pinned to a person of this library
    bool received;  // the store holds the record's received columns
    std::optional<EveryMeetingAsk> ask;
  };
  const std::vector<Case> cases{
      {"a verified ask, under the pinned name", asked(true, false), true, true,
       EveryMeetingAsk{agreementID(1), "Pinned Name"}},
      {"the sender's own name only with no partner here", asked(true, false), false, true,
       EveryMeetingAsk{agreementID(1), "Sender's own name"}},
      {"an ask whose proof was not verified", asked(false, false), true, true, std::nullopt},
      {"an ask put away", asked(true, true), true, true, std::nullopt},
      {"an agreement that is on", agreement(1, account(1), SharingState::on), true, true, std::nullopt},
      {"a record that holds no received share", asked(true, false), true, false, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto record = addRecord(++n);
    // The same name finds the same person in each case, so a pin made by an earlier case is still
    // there. That is why the unpinned case has to clear it explicitly.
    const auto person = addPerson("Pinned Name");
    if (c.pinned)
      pin(person, account(1));
    else
      store->shares().setSharing(std::nullopt, person, moment(3));
    if (c.received) receive(record, account(1), ReceivedHow::link);
    // Set even for the case that is not received, so that case shows that a known sender alone
    // does not bring up the ask; the store must hold the received columns too.
    sharing->senders[record] = account(1);
    publish();
    sharing->handOver({c.agreement});
    EXPECT_EQ(model->sharing().everyMeetingAsk(record), c.ask) << c.shows;
  }
}

TEST_F(LibrarySharingEveryMeetingTest, AnAgreementThisSideMadeWaitsForTheSenderUnderTheNamePinnedHere) {
  const auto record = addRecord(1);
  partner("Pinned Name", 1);
  receive(record, account(1), ReceivedHow::ongoing);
  publish();
  // The state says asked by them both before and after; the agreedWaiting flag alone turns the
  // answer from nothing into the partner's name.
  auto waiting = agreement(1, account(1), SharingState::asked, SharingAgreement::Actor::them);
  sharing->handOver({waiting});
  EXPECT_EQ(model->sharing().everyMeetingAgreedWaiting(record), std::nullopt);
  waiting.agreedWaiting = true;
  sharing->handOver({waiting});
  EXPECT_EQ(model->sharing().everyMeetingAgreedWaiting(record), "Pinned Name");
  // The agreement still carries the flag, but without a sender for the record there is no account
  // to match it with.
  sharing->senders.clear();
  EXPECT_EQ(model->sharing().everyMeetingAgreedWaiting(record), std::nullopt) << "no sender, no one to wait for";
}

TEST_F(LibrarySharingEveryMeetingTest, AFactStopsThePartnerOfItsEveryMeetingShareWhileTheirAgreementHolds) {
  const auto record = addRecord(1);
  const auto on = partner("On", 1);
  const auto stopped = partner("Stopped", 2);
  // The three every-meeting shares differ in whom they lead to: a partner who is on, nobody, and a
  // partner whose agreement has stopped.
  putShare(1, record, on, ShareKind::standing, ShareState::sent);
  putShare(2, record, std::nullopt, ShareKind::standing, ShareState::sent);
  putShare(3, record, stopped, ShareKind::standing, ShareState::claimed);
  // The sender is account 1, the one On is pinned to, so a received fact can lead to the same
  // partner as share 1 does.
  receive(record, account(1), ReceivedHow::ongoing);
  publish();
  sharing->handOver({agreement(1, account(1), SharingState::on), agreement(2, account(2), SharingState::stopped)});
  // Taken from the model after the hand-over, so the cases compare the whole partner with its
  // agreement state and not just a name.
  const auto onPartner = model->sharing().sharingPartner(on);

  struct Case {
    const char* shows;
    ShareFact fact;
    std::optional<SharingPartner> partner;
  };
  // The kind of fact decides first. The last case names On and the id of a share that is stored as
  // every-meeting, yet as a waiting link it has no partner to stop; likewise a record received by
  // link has none although its sender is on.
  const std::vector<Case> cases{
      {"an every-meeting share of a partner who is on", {ShareFact::Ongoing{shareID(1), "On", {}}}, onPartner},
      {"an every-meeting share that names no person", {ShareFact::Ongoing{shareID(2), "", {}}}, std::nullopt},
      {"a partner whose agreement stopped", {ShareFact::Ongoing{shareID(3), "Stopped", {}}}, std::nullopt},
      {"a record received every meeting", {ShareFact::Received{"On", moment(5), ReceivedHow::ongoing}}, onPartner},
      {"a record received by link", {ShareFact::Received{"On", moment(5), ReceivedHow::link}}, std::nullopt},
      {"a link", {ShareFact::LinkWaiting{shareID(1), "On", {}, {}, false}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(model->sharing().stopPartner(c.fact, record), c.partner) << c.shows;
}

}  // namespace
}  // namespace tallowmere::library
