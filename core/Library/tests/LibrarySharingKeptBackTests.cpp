/*
 * Exercises two answers the sharing model gives about a record: the kept-back line, which names
 * the partners a held record would go to, and the sent shares whose recipient no longer speaks in
 * it. Each test writes people, links and shares to the fixture's store, publishes a snapshot, and
 * hands over agreements where the line needs them. It then reads the answer from the model.
 * Changes made through the model are checked twice, in the stored row and in the redrawn answer,
 * with sharesVersion counting the redraws.
 */
#include <gtest/gtest.h>

#include "core/Library/LibrarySharing.hpp"
#include "core/Library/RenamedAway.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

class LibrarySharingKeptBackTest : public LibrarySharingTest {
 protected:
  // Ties a person to the record in the two ways the line depends on: a pin to account(n) and a
  // speaking link. A test turns sharing on for that person by handing over an agreement that
  // carries the same account(n).
  base::UUID speakingPartner(const std::string& name, int n, const base::UUID& record) {
    const auto person = addPerson(name);
    pin(person, account(n));
    speaks(person, record);
    return person;
  }
};

TEST_F(LibrarySharingKeptBackTest, OnlyARecordHeldForNamingNamesThePartnersItWouldGoTo) {
  struct Case {
    RecordRow::State state;
    bool received;
    bool line;
  };
  const std::vector<Case> cases{
      {RecordRow::State::held, false, true},
      {RecordRow::State::named, false, false},
      {RecordRow::State::transcribed, false, false},
      {RecordRow::State::held, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own record, partner and account from n, so a line cannot come from rows
    // an earlier case left behind.
    const auto record = addRecord(++n, c.state);
    speakingPartner("Partner " + std::to_string(n), n, record);
    // account(99) belongs to none of the partners, whose numbers run from 1 to 4, so the last case
    // has no line because the record was received, not because of who sent it.
    if (c.received) receive(record, account(99), ReceivedHow::ongoing);
    publish();
    sharing->handOver({agreement(n, account(n), SharingState::on)});
    EXPECT_EQ(model->sharing().keptBackLine(record).has_value(), c.line) << "case " << n;
  }
}

TEST_F(LibrarySharingKeptBackTest, TheLineNamesPartnersWhoseSharingIsOnAndComesOnceAnAgreementTurnsOn) {
  const auto record = addRecord(1, RecordRow::State::held);
  speakingPartner("Asked", 1, record);
  speakingPartner("Paused", 2, record);
  speakingPartner("Stopped", 3, record);
  speakingPartner("Later on", 4, record);
  publish();
  std::vector<SharingAgreement> agreements{agreement(1, account(1), SharingState::asked),
                                           agreement(2, account(2), SharingState::paused),
                                           agreement(3, account(3), SharingState::stopped)};
  sharing->handOver(agreements);
  EXPECT_EQ(model->sharing().keptBackLine(record), std::nullopt);

  // Nothing is published between the two readings, so the new line must come from the agreements
  // alone. The three earlier partners still speak in the record and stay unnamed.
  agreements.push_back(agreement(4, account(4), SharingState::on));
  sharing->handOver(agreements);
  EXPECT_EQ(model->sharing().keptBackLine(record), (KeptBackLine{{"Later on"}, false}));
}

TEST_F(LibrarySharingKeptBackTest, KeepingBackAndReleasingAreStoredAndRedrawTheLine) {
  const auto record = addRecord(1, RecordRow::State::held);
  // Zed is added before Amy, so the expected order Amy, Zed cannot be the order of insertion.
  speakingPartner("Zed", 1, record);
  speakingPartner("Amy", 2, record);
  publish();
  sharing->handOver({agreement(1, account(1), SharingState::on), agreement(2, account(2), SharingState::on)});
  EXPECT_EQ(model->sharing().keptBackLine(record), (KeptBackLine{{"Amy", "Zed"}, false}));

  // Keeping back flips the flag in the line and leaves the names, so the line can still say whom
  // the record would go to.
  model->sharing().setKeptBack(true, record);
  EXPECT_TRUE(store->shares().isKeptBackFromSharing(record));
  EXPECT_EQ(model->sharing().keptBackLine(record), (KeptBackLine{{"Amy", "Zed"}, true}));
  model->sharing().setKeptBack(false, record);
  EXPECT_FALSE(store->shares().isKeptBackFromSharing(record));
  EXPECT_EQ(model->sharing().keptBackLine(record), (KeptBackLine{{"Amy", "Zed"}, false}));
  EXPECT_EQ(model->sharing().sharesVersion.get(), 2);

  sharing->store = nullptr;
  model->sharing().setKeptBack(true, record);
  EXPECT_EQ(model->sharing().sharesVersion.get(), 3) << "without a store the views still redraw";
}

TEST_F(LibrarySharingKeptBackTest, ASentEveryMeetingShareWhoseRecipientIsNoLongerASpeakerIsRenamedAway) {
  const auto record = addRecord(1);
  const auto speaker = addPerson("Still speaks");
  const auto away = addPerson("Renamed away");
  const auto gone = addPerson("Gone");
  speaks(speaker, record);
  link(away, record, RecordPersonLink::Role::attendee);  // attending is not speaking
  struct Case {
    ShareKind kind;
    ShareState state;
    base::UUID recipient;
    bool renamedAway;
  };
  // Cases 1, 2 and 8 are expected, in that order, so expected[0] is a share to Renamed away and
  // expected[1] the one to Gone.
  const std::vector<Case> cases{
      {ShareKind::standing, ShareState::sent, away, true},
      {ShareKind::standing, ShareState::claimed, gone, true},
      {ShareKind::standing, ShareState::sent, speaker, false},
      {ShareKind::standing, ShareState::pending, away, false},
      {ShareKind::standing, ShareState::withdrawn, away, false},
      {ShareKind::standing, ShareState::deleted, away, false},
      {ShareKind::link, ShareState::sent, away, false},
      {ShareKind::standing, ShareState::claimed, away, true},
  };
  std::vector<RenamedAway> expected;
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    auto row = putShare(n, record, c.recipient, c.kind, c.state, n * 10);
    // Gone is taken out of the snapshot below while the share still holds the id, so there is no
    // name to show and the entry carries an empty one.
    if (c.renamedAway) expected.push_back({row.id, c.recipient == gone ? "" : "Renamed away", row.sentAt});
  }
  publish();
  app->snapshot.people.erase(std::remove_if(app->snapshot.people.begin(), app->snapshot.people.end(),
                                            [&](const PersonRow& person) { return person.id == gone; }),
                             app->snapshot.people.end());
  // The snapshot was edited in place and not through publish(), so its counter is moved by hand to
  // tell readers that it changed.
  ++app->snapshotVersion;

  EXPECT_EQ(model->sharing().renamedAway(record), expected);
  ASSERT_EQ(model->sharing().renamedAwayToAsk(record), expected[0]);
  // Leaving a share with its recipient marks the stored share. That takes it out of the question
  // to ask next, but not out of the full list.
  model->sharing().leaveRenamedAway(expected[0].shareID);
  EXPECT_TRUE(store->shares().share(expected[0].shareID)->leftWithThemAt);
  EXPECT_EQ(model->sharing().renamedAwayToAsk(record), expected[1]) << "the next one in store order";
  EXPECT_EQ(model->sharing().renamedAway(record), expected) << "left with them, still renamed away";
  EXPECT_EQ(model->sharing().sharesVersion.get(), 1);
}

}  // namespace
}  // namespace tallowmere::library
