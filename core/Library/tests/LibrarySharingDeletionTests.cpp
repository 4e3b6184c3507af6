/*
 * Checks what the delete question says about a record's shares, how those shares are stopped, and
 * when deleting wakes the shares pass. The model sorts a record's shares into a DeleteSharing
 * value, and that value is then handed back to have them withdrawn one after another. Signed in,
 * each withdrawal goes through the pass and waits for its answer; signed out, the outcome is known
 * at once and the store is changed directly.
 */
#include <gtest/gtest.h>

#include "core/Library/DeleteSharing.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

// The values hold, in order, waiting links with their ids, names of those who opened a link,
// every-meeting shares with their ids, and the sender. In the fourth case the names arrive as Ada,
// Lin, Ada, Lin and come out as Ada, Lin. An empty name is left out of the names, yet its share
// still counts for keeping and for not being empty.
TEST(DeleteSharingValue, NamesEachPersonOnceAtTheirFirstPlaceAndOffersKeepingOnlyForWaitingOrEveryMeetingShares) {
  struct Case {
    const char* shows;
    DeleteSharing sharing;
    std::vector<std::string> names;
    bool offersKeepMine;
    bool isEmpty;
  };
  const std::vector<Case> cases{
      {"nothing shared", {}, {}, false, true},
      {"one opened link", {{}, {"Ada"}, {}, std::nullopt}, {"Ada"}, false, false},
      {"a received record shared no further", {{}, {}, {}, "Grace"}, {"Grace"}, false, false},
      {"a waiting link and an every-meeting share of one person",
       {{{shareID(1), "Ada"}}, {"Lin"}, {{shareID(2), "Ada"}}, "Lin"},
       {"Ada", "Lin"},
       true,
       false},
      {"an every-meeting share of nobody named", {{}, {}, {{shareID(2), ""}}, std::nullopt}, {}, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sharing.names(), c.names) << c.shows;
    EXPECT_EQ(c.sharing.offersKeepMine(), c.offersKeepMine) << c.shows;
    EXPECT_EQ(c.sharing.isEmpty(), c.isEmpty) << c.shows;
  }
}

class LibrarySharingDeletionTest : public LibrarySharingTest {};

TEST_F(LibrarySharingDeletionTest, TheQuestionSortsARecordsFactsAndAsksNothingOfSeveralRecords) {
  const auto record = addRecord(1);
  const auto other = addRecord(2);
  const auto ada = addPerson("Ada");
  const auto lin = addPerson("Lin");
  // Share 1 still waits, so it keeps its id; share 2 was claimed, so only the name Lin remains;
  // share 3 is an every-meeting share. Share 4 belongs to the other record and must not show up.
  putShare(1, record, ada, ShareKind::link, ShareState::pending, 10);
  putShare(2, record, lin, ShareKind::link, ShareState::claimed, 20);
  putShare(3, record, ada, ShareKind::standing, ShareState::sent, 30);
  putShare(4, other, ada, ShareKind::link, ShareState::sent, 30);
  receive(record, account(1), ReceivedHow::link, "Grace");
  publish();

  EXPECT_EQ(model->sharing().deleteSharing({record}),
            (DeleteSharing{{{shareID(1), "Ada"}}, {"Lin"}, {{shareID(3), "Ada"}}, "Grace"}));
  // Both records have shares of their own, yet a question about more than one record carries none
  // of them.
  EXPECT_EQ(model->sharing().deleteSharing({record, other}), DeleteSharing{});
  EXPECT_EQ(model->sharing().deleteSharing({}), DeleteSharing{});
}

TEST_F(LibrarySharingDeletionTest, StoppingSharingWithdrawsOneShareAtATimeAndStopsAtTheFirstFailure) {
  const auto record = addRecord(1);
  const auto ada = addPerson("Ada");
  for (int n = 1; n <= 3; ++n) putShare(n, record, ada, ShareKind::link, ShareState::sent, n * 10);
  putShare(4, record, ada, ShareKind::standing, ShareState::claimed, 40);
  publish();
  signIn();
  // Refers to share 1, the one withdrawal that will succeed in the first round, so it should be
  // cleared although the round as a whole fails.
  model->sharing().sentLine.set(SentLine{record, shareID(1), "Ada", std::nullopt, false});
  // Share 2 fails when its answer is given, so shares 3 and 4 must not be asked about at all.
  pass->failsFor[shareID(2)] = SharesFailure{ServiceError{ServiceUnreachable{}}};

  model->sharing().stopSharingKeepingMine(model->sharing().deleteSharing({record}), noted());
  ASSERT_EQ(pass->asked.size(), 1u) << "the next share waits for the answer about the first";
  // Takes two rounds: the answer for share 1 is what makes the model ask about share 2.
  pass->answerAll();
  EXPECT_EQ(pass->asked, (std::vector<FixtureSharesPass::Asked>{{"withdraw", shareID(1), std::nullopt},
                                                                {"withdraw", shareID(2), std::nullopt}}));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0]);
  EXPECT_EQ(model->sharing().sentLine.get(), std::nullopt) << "the line of the first, withdrawn share";
  // One step for the one share withdrawn; the failed one adds nothing.
  EXPECT_EQ(model->sharing().sharesVersion.get(), 1);

  pass->failsFor.clear();
  pass->asked.clear();
  // Opened and Sender carry no share id, so nothing is asked for them. The waiting link is
  // withdrawn plainly, while the every-meeting share goes through the call that keeps this side's
  // sharing.
  model->sharing().stopSharingKeepingMine({{{shareID(3), "Ada"}}, {"Opened"}, {{shareID(4), "Ada"}}, "Sender"},
                                          noted());
  pass->answerAll();
  EXPECT_EQ(pass->asked, (std::vector<FixtureSharesPass::Asked>{{"withdraw", shareID(3), std::nullopt},
                                                                {"withdrawKeepingMine", shareID(4), std::nullopt}}));
  EXPECT_TRUE(outcomes.at(1));
  // Two more successful withdrawals take the version from 1 to 3.
  EXPECT_EQ(model->sharing().sharesVersion.get(), 3);
}

TEST_F(LibrarySharingDeletionTest, SignedOutStoppingWithdrawsWhatWaitsAndRefusesWhatTheServiceHolds) {
  const auto record = addRecord(1);
  const auto ada = addPerson("Ada");
  putShare(1, record, ada, ShareKind::link, ShareState::pending, 10);
  putShare(2, record, ada, ShareKind::standing, ShareState::sent, 20);
  publish();
  // The app has no pass here, so the outcome arrives during the call. Share 1 is pending and is
  // withdrawn in the store; share 2 was already sent, so it is refused and keeps its state, and
  // the withdrawal of share 1 is not undone.
  model->sharing().stopSharingKeepingMine(model->sharing().deleteSharing({record}), noted());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(std::get<ShareRefusal>(outcomes[0].error()), ShareRefusal::notAllowed);
  EXPECT_EQ(store->shares().share(shareID(1))->state, ShareState::withdrawn);
  EXPECT_EQ(store->shares().share(shareID(2))->state, ShareState::sent);
}

TEST_F(LibrarySharingDeletionTest, MovingRecordsToTheTrashWakesTheSharesPass) {
  signIn();
  const auto record = addRecord(1);
  // The record has to be in the published snapshot, as deleting works on what is listed.
  publish();
  model->records().deleteRecords({id(7)});  // nothing listed by that id: nothing moved
  EXPECT_EQ(pass->nudges, 0);
  model->records().deleteRecords({record});
  // The folder has left its place by the time the call returns, without any answer from the pass.
  EXPECT_FALSE(std::filesystem::exists(folder(1)));
  EXPECT_EQ(pass->nudges, 1);
}

}  // namespace
}  // namespace tallowmere::library
