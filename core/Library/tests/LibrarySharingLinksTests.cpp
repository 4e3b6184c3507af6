/*
 * Follows a link share from the request to its end: made by the pass, shown as the sent line,
 * written to the consent ledger, noted as sent and withdrawn. The fake pass holds its work until a
 * test calls answer(), so a test can look at the model between making the share and the follow-up
 * pass that tries to send it. Results of making a share collect in made, and those of withdrawing
 * in outcomes. The sent line and sharesVersion are the shared state that nearly every test checks,
 * since a refused or outdated answer must leave both alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/ShareCandidate.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere::library {
namespace {

// A record whose transcript run completed, open and selected, with a pass running.
class LibrarySharingLinksTest : public LibrarySharingTest {
 protected:
  void SetUp() override {
    LibrarySharingTest::SetUp();
    record = addRecord(1);
    // The run carries a completedAt, which is what makes the transcript a finished one; the values
    // themselves are just filler.
    std::ofstream(folder(1) / "record-transcript.json")
        << R"({"kind":"transcript","formatVersion":4,"updatedAt":"x","run":{"completedAt":"y"}})";
    ada = addPerson("Ada");
    publish();
    signIn();
    openRecord(record, 2);
  }
  // Sets both halves that sharing looks at: the selection, which must be a single record, and the
  // open record, whose images are counted. The images are default ones, since the tests need just
  // their number.
  void openRecord(const base::UUID& id, std::size_t images) {
    OpenRecord shown;
    shown.id = id;
    shown.images.resize(images);
    model->openRecord().selectedRecords.set({id});
    model->setOpen(shown);
  }
  using Made = SharesResult<LibrarySharing::MadeShare>;
  // Results are appended in the order they arrive, so made[0] belongs to the first share that was
  // answered and not necessarily to the first one asked for.
  std::function<void(Made)> keep() {
    return [this](Made result) { made.push_back(std::move(result)); };
  }
  // False for a share that was made and for an error of another kind, such as a service error, so
  // a test cannot pass on the wrong sort of failure.
  static bool refusedWith(const Made& result, ShareRefusal why) {
    const auto* refusal = result ? nullptr : std::get_if<ShareRefusal>(&result.error());
    return refusal && *refusal == why;
  }
  // Shares the open record with Ada and lets the pass answer everything, the follow-up pass too.
  base::UUID shareWithAda() {
    // The candidate already names the person, so the typed name stays empty.
    model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
    pass->answerAll();
    // Reads the line without checking it, so this works only when the share succeeds. No onPass is
    // set here, so the share's row is still unsent afterwards.
    return model->sharing().sentLine.get()->shareID;
  }
  ShareRow onlyShare() {
    auto rows = store->shares().shares(record);
    // An EXPECT lets the test run on after a wrong count, so the empty case returns a blank row
    // instead of calling front() on an empty vector.
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? ShareRow{} : rows.front();
  }

  base::UUID record;
  base::UUID ada;
  std::vector<Made> made;
};

TEST_F(LibrarySharingLinksTest, ASharedRecordShowsItsSentLineAtOnceAndWhetherItStillWaitsAfterThePass) {
  // The line takes its first offline value from here, before the follow-up pass has had a chance
  // to send anything.
  pass->offlineNow = true;
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  pass->answer();  // the share is made; the follow-up pass is asked for and has not answered yet
  ASSERT_EQ(made.size(), 1u);
  ASSERT_TRUE(made[0]);
  const auto row = onlyShare();
  // The nullopt is how the link was sent, which nobody has noted yet, and the closing true is
  // offline.
  const SentLine line{record, row.id, "Ada", std::nullopt, true};
  EXPECT_EQ(made[0]->line, line);
  EXPECT_EQ(made[0]->link, *row.link);
  EXPECT_EQ(model->sharing().sentLine.get(), line);
  EXPECT_EQ(model->sharing().sharesVersion.get(), 1);
  EXPECT_EQ(pass->asked.back().what, "pass");
  EXPECT_EQ(pass->madeWith, (std::vector<std::pair<bool, bool>>{{true, false}})) << "images always go along";

  // Plays the part of a pass that gets through: it stores the share as sent before the pass
  // answers, so the model finds a row that no longer waits and clears offline.
  pass->onPass = [&] {
    auto sent = row;
    sent.state = ShareState::sent;
    store->shares().putShare(sent, moment(20));
  };
  pass->answer();
  EXPECT_EQ(model->sharing().sentLine.get()->offline, false);
  // One step for making the share and one for the follow-up pass.
  EXPECT_EQ(model->sharing().sharesVersion.get(), 2);
}

TEST_F(LibrarySharingLinksTest, AShareThePassCouldNotSendShowsAsOfflineAfterThePass) {
  pass->offlineNow = false;  // the last pass reached the service; this one will not send the share
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  pass->answer();
  EXPECT_FALSE(model->sharing().sentLine.get()->offline);
  // No onPass marks the row as sent this time, so the second answer turns offline from false to
  // true although offlineNow is still false. The row decides, not the connection.
  pass->answer();
  EXPECT_TRUE(model->sharing().sentLine.get()->offline) << "the row is still pending";
}

TEST_F(LibrarySharingLinksTest, WhatLeavesIsWrittenToTheShareLedgerWithTheRecordsImages) {
  // The round without images shows that the ledger still gets an images item, with a count of 0,
  // instead of leaving it out.
  for (std::size_t images : {2u, 0u}) {
    openRecord(record, images);
    model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
    pass->answer();
    // The newest entry comes first, so front() is this round's share even when the earlier round's
    // entry is still there.
    const auto shared = app->env.consentLedger->sharesNewestFirst();
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(shared.front().recipient, "Ada");
    EXPECT_EQ(shared.front().purpose, purposeID(TallowmerePurpose::sharing));
    EXPECT_EQ(shared.front().sent,
              (std::vector<marlowgate::SentItem>{{"transcript", 1}, {"details", 1}, {"images", std::int64_t(images)}}));
  }
}

TEST_F(LibrarySharingLinksTest, AFollowUpPassLeavesALineItNoLongerOwns) {
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  pass->answer();
  // Taking the waiting work out lets the first follow-up run after the second share has replaced
  // the line. The clear() is needed because a moved-from vector has no guaranteed content.
  auto first = std::move(pass->waiting);  // the first share's follow-up pass, held back
  pass->waiting.clear();
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  pass->answer();
  const auto second = model->sharing().sentLine.get();
  const auto version = model->sharing().sharesVersion.get();
  // The late follow-up belongs to a share that is no longer on the line, so it may change neither
  // the line nor the version.
  for (auto& work : first) work();
  EXPECT_EQ(model->sharing().sentLine.get(), second);
  EXPECT_EQ(model->sharing().sharesVersion.get(), version);
}

TEST_F(LibrarySharingLinksTest, EveryMeetingAsksTheRecipientOnlyWhenSharingEveryMeetingIsNotOnAlready) {
  struct Case {
    const char* shows;
    ShareChoice choice;
    std::optional<SharingState> state;
    bool asks;
  };
  // The order matters: a pin stays on Ada for the cases after it, so the two without a state have
  // to come before paused and on.
  const std::vector<Case> cases{
      {"this record only", ShareChoice::justThis, std::nullopt, false},
      {"every meeting, none agreed yet", ShareChoice::everyMeeting, std::nullopt, true},
      {"every meeting, paused", ShareChoice::everyMeeting, SharingState::paused, true},
      {"every meeting, already on", ShareChoice::everyMeeting, SharingState::on, false},
  };
  for (const auto& c : cases) {
    if (c.state) pin(ada, account(1), c.state);
    // Emptied for each case, so that the single entry checked below is the one this case made.
    pass->madeWith.clear();
    model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", c.choice, "https://site.example", keep());
    pass->answer();
    ASSERT_EQ(pass->madeWith.size(), 1u) << c.shows;
    EXPECT_EQ(pass->madeWith[0].second, c.asks) << c.shows;
  }
}

TEST_F(LibrarySharingLinksTest, ATypedNameIsTrimmedAndFindsOrMakesThePersonAndNeverTheUser) {
  addUser("Me Myself");
  // The first name trims to "ada" and finds the stored Ada despite the case, the second makes a
  // new person, the third trims to nothing, and the last matches the user, with whom nothing can
  // be shared.
  for (const char* typed : {"  ada\n", "\tNew Person ", " \n\t ", "me myself"}) {
    model->sharing().makeShare(std::nullopt, typed, ShareChoice::justThis, "https://site.example", keep());
    pass->answerAll();
  }
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0]->line.name, "Ada") << "the stored name of the person found";
  // The pass was asked about Ada's own id, so no second person was made for the typed spelling.
  EXPECT_EQ(pass->asked[0].other, ada);
  EXPECT_EQ(made[1]->line.name, "New Person");
  EXPECT_TRUE(refusedWith(made[2], ShareRefusal::unreadable));
  EXPECT_TRUE(refusedWith(made[3], ShareRefusal::unreadable));
  std::vector<std::string> people;
  for (const auto& person : store->people()) people.push_back(person.name);
  EXPECT_EQ(people, (std::vector<std::string>{"Ada", "Me Myself", "New Person"})) << "a blank name writes nobody";
}

TEST_F(LibrarySharingLinksTest, NoShareIsMadeOfARecordThatCannotBeSharedAndThePassesRefusalReachesTheCaller) {
  // Makes the fake pass refuse the share itself. The refusal has to reach the caller unchanged,
  // which is why it differs from the notAllowed of the two attempts after it.
  pass->fails["makeLinkShare"] = SharesFailure{ShareRefusal::transcriptNotFinal};
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  pass->answer();
  sharing->pass = nullptr;
  // No answer() follows this attempt or the next, yet made ends with three results: both are
  // refused at once, without waiting for a pass.
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  // Signing in puts a pass back, so the third refusal can come only from the two selected records.
  signIn();
  model->openRecord().selectRecords({record, addRecord(2)});
  model->sharing().makeShare(ShareCandidate{ada, "Ada"}, "", ShareChoice::justThis, "https://site.example", keep());
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(refusedWith(made[0], ShareRefusal::transcriptNotFinal));
  EXPECT_TRUE(refusedWith(made[1], ShareRefusal::notAllowed)) << "signed out";
  EXPECT_TRUE(refusedWith(made[2], ShareRefusal::notAllowed)) << "two records selected";
  // A refused share leaves no trace: no line, no ledger entry and no follow-up pass.
  EXPECT_EQ(model->sharing().sentLine.get(), std::nullopt);
  EXPECT_TRUE(app->env.consentLedger->sharesNewestFirst().empty());
  EXPECT_EQ(std::count_if(pass->asked.begin(), pass->asked.end(), [](const auto& a) { return a.what == "pass"; }), 0);
}

TEST_F(LibrarySharingLinksTest, NotingHowALinkWentTellsThePassAndTheLineItNames) {
  const auto shown = shareWithAda();
  model->sharing().linkSent(shown, ShareSentVia::mail);
  model->sharing().linkSent(shareID(77), ShareSentVia::copy);  // a share not on the line
  const auto before = model->sharing().sharesVersion.get();
  // A single answer() settles both notes, because both were already waiting when it was called.
  pass->answer();
  EXPECT_EQ(pass->vias, (std::vector<ShareSentVia>{ShareSentVia::mail, ShareSentVia::copy}));
  EXPECT_EQ(model->sharing().sentLine.get()->via, ShareSentVia::mail);
  // Each noted link moves the version, the one that is not on the line included.
  EXPECT_EQ(model->sharing().sharesVersion.get(), before + 2);
}

TEST_F(LibrarySharingLinksTest, WithdrawingClearsTheLineOnlyOnceTheShareIsWithdrawn) {
  const auto share = shareWithAda();

  // The service fails while signed in, so the share cannot be taken as withdrawn: the line and the
  // version stay, and withdrawFailed remembers which share it was.
  pass->fails["withdraw"] = SharesFailure{ServiceError{ServiceUnreachable{}}};
  const auto version = model->sharing().sharesVersion.get();
  model->sharing().withdrawShare(share, noted());
  pass->answer();
  EXPECT_FALSE(outcomes.at(0));
  EXPECT_TRUE(model->sharing().sentLine.get());
  EXPECT_EQ(model->sharing().sharesVersion.get(), version);
  EXPECT_EQ(model->sharing().withdrawFailed.get(), share) << "the line and the fact say that it failed";

  sharing->pass = nullptr;  // signed out: the share never reached the service and goes here
  model->sharing().withdrawShare(share, noted());
  // The outcome is there without an answer(), since with no pass the withdrawal is done in the
  // store alone.
  EXPECT_TRUE(outcomes.at(1));
  EXPECT_EQ(model->sharing().withdrawFailed.get(), std::nullopt) << "a new attempt clears the failure";
  EXPECT_EQ(store->shares().share(share)->state, ShareState::withdrawn);
  EXPECT_EQ(model->sharing().sentLine.get(), std::nullopt);
  // Just one step for two attempts: the failed one did not count.
  EXPECT_EQ(model->sharing().sharesVersion.get(), version + 1);
}

TEST_F(LibrarySharingLinksTest, SignedOutASentLinkIsNotReportedWithdrawnWhileItStillOpens) {
  // Unlike in the test before, the row is already sent. Withdrawing it in the store alone would
  // not close the link, so without a pass it has to be refused.
  putShare(1, record, ada, ShareKind::link, ShareState::sent);
  model->sharing().sentLine.set(SentLine{record, shareID(1), "Ada", std::nullopt, false});
  sharing->pass = nullptr;
  model->sharing().withdrawShare(shareID(1), noted());
  ASSERT_FALSE(outcomes.at(0));
  EXPECT_EQ(std::get<ShareRefusal>(outcomes[0].error()), ShareRefusal::notAllowed);
  EXPECT_EQ(store->shares().share(shareID(1))->state, ShareState::sent);
  EXPECT_TRUE(model->sharing().sentLine.get());
  EXPECT_EQ(model->sharing().withdrawFailed.get(), shareID(1));
}

TEST_F(LibrarySharingLinksTest, SelectingAnotherRecordDropsTheSentLine) {
  const auto other = addRecord(2);
  publish();
  // The line is set by hand, as no share needs to be made to see when it goes: selecting the same
  // record keeps it, selecting another drops it.
  model->sharing().sentLine.set(SentLine{record, shareID(1), "Ada", std::nullopt, false});
  model->openRecord().select(record);
  EXPECT_TRUE(model->sharing().sentLine.get());
  model->openRecord().select(other);
  EXPECT_EQ(model->sharing().sentLine.get(), std::nullopt);
}

TEST_F(LibrarySharingLinksTest, TheSheetOffersTheRecordsPeopleOnceEachAndNeverTheUser) {
  const auto user = addUser("Me");
  const auto grace = addPerson("Grace");
  link(grace, record, RecordPersonLink::Role::attendee);
  speaks(ada, record);
  speaks(grace, record);  // a second link of the same person
  // The user is linked under two roles, so leaving out the user role alone would still offer them
  // as an attendee.
  link(user, record, RecordPersonLink::Role::user);
  link(user, record, RecordPersonLink::Role::attendee);  // the user, marked so, as an attendee
  publish();
  // Grace appears once despite her two links, and ahead of Ada, so the list is not sorted by name.
  EXPECT_EQ(model->sharing().shareCandidates(), (std::vector<ShareCandidate>{{grace, "Grace"}, {ada, "Ada"}}));
  EXPECT_EQ(model->sharing().sharePictures(), 2);
  // The links are still in the store, but with no open record there is nothing to offer or to
  // count.
  model->setOpen(std::nullopt);
  EXPECT_TRUE(model->sharing().shareCandidates().empty());
  EXPECT_EQ(model->sharing().sharePictures(), 0);
}

}  // namespace
}  // namespace tallowmere::library
