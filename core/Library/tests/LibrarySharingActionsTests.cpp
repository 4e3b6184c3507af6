/*
 * Checks what a sharing action on the library model asks of the shares pass and what answer its
 * caller gets. The fixture's pass notes each request in `asked` and holds the answer until the
 * test calls `answer()`, while the callback from `noted()` collects results in `outcomes`. An
 * action therefore runs first, then `answer()`, and only then are the results read. Before
 * `signIn()` no pass is asked: the every-meeting actions are refused on the spot, and a withdrawal
 * is decided from the share's state in the store.
 */
#include <gtest/gtest.h>

#include "core/Library/LibrarySharing.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

using Asked = FixtureSharesPass::Asked;

// Holds a `ServiceError` where a refusal would hold a `ShareRefusal`, so `refusedNotAllowed` is
// false for it.
SharesFailure unreachableFailure() { return SharesFailure{ServiceError{ServiceUnreachable{}}}; }

// Sets up two people who differ in one thing: the partner is pinned to account 1, the other has no
// sharing row and so no account to ask.
class LibrarySharingActionsTest : public LibrarySharingTest {
 protected:
  void SetUp() override {
    LibrarySharingTest::SetUp();
    partnerID = addPerson("Partner");
    pin(partnerID, account(1), SharingState::on);
    strangerID = addPerson("No partner");
    publish();
  }
  // True only for a failure that is exactly `notAllowed`; a success or another kind of failure
  // gives false. `at` throws when the action has not answered yet, which fails the test.
  bool refusedNotAllowed(std::size_t n) const {
    const auto* refusal = outcomes.at(n) ? nullptr : std::get_if<ShareRefusal>(&outcomes.at(n).error());
    return refusal && *refusal == ShareRefusal::notAllowed;
  }
  base::UUID partnerID;
  base::UUID strangerID;
};

TEST_F(LibrarySharingActionsTest, EachEveryMeetingActionAsksThePassWithWhatItNeeds) {
  struct Case {
    const char* action;
    std::function<void()> run;
    Asked asked;
  };
  // The last case passes a person without an account and still reaches the pass, with an empty
  // account, whereas `askEveryMeeting` for that same person is refused.
  const std::vector<Case> cases{
      {"ask a partner",
       [&] { model->sharing().askEveryMeeting(partnerID, noted()); },
       {"askEveryMeeting", account(1), {}}},
      {"agree",
       [&] { model->sharing().agreeEveryMeeting(agreementID(1), noted()); },
       {"agreeEveryMeeting", agreementID(1), {}}},
      {"not now",
       [&] { model->sharing().notNowEveryMeeting(agreementID(1), noted()); },
       {"putAwayAsk", agreementID(1), {}}},
      {"change, the person's account",
       [&] { model->sharing().changeEveryMeeting(agreementID(2), {}, partnerID, noted()); },
       {"changeAgreement", agreementID(2), account(1)}},
      {"change, no person given",
       [&] { model->sharing().changeEveryMeeting(agreementID(2), {}, std::nullopt, noted()); },
       {"changeAgreement", agreementID(2), std::nullopt}},
      {"change, a person with no sharing row",
       [&] { model->sharing().changeEveryMeeting(agreementID(2), {}, strangerID, noted()); },
       {"changeAgreement", agreementID(2), std::nullopt}},
  };
  signIn();
  for (const auto& c : cases) {
    // Cleared for each case so that the one-element comparison below also proves the pass was
    // asked exactly once.
    pass->asked.clear();
    outcomes.clear();
    c.run();
    EXPECT_TRUE(outcomes.empty()) << c.action << ": the answer waits for the pass";
    pass->answer();
    EXPECT_EQ(pass->asked, std::vector<Asked>{c.asked}) << c.action;
    ASSERT_EQ(outcomes.size(), 1u) << c.action;
    EXPECT_TRUE(outcomes[0]) << c.action;
  }
}

TEST_F(LibrarySharingActionsTest, WithoutAPassOrAPartnerTheActionsAreNotAllowedAndThePassIsNotAsked) {
  model->sharing().askEveryMeeting(partnerID, noted());
  model->sharing().agreeEveryMeeting(agreementID(1), noted());
  model->sharing().notNowEveryMeeting(agreementID(1), noted());
  model->sharing().changeEveryMeeting(agreementID(1), {}, partnerID, noted());
  signIn();
  model->sharing().askEveryMeeting(strangerID, noted());
  pass->answer();
  // Four refusals from before signing in and one for the person without an account.
  ASSERT_EQ(outcomes.size(), 5u);
  for (std::size_t n = 0; n < outcomes.size(); ++n) EXPECT_TRUE(refusedNotAllowed(n)) << "action " << n;
  EXPECT_TRUE(pass->asked.empty());
}

TEST_F(LibrarySharingActionsTest, APassFailureReachesTheCallerUnchangedAndAWithdrawalRedrawsOnlyWhenItWorked) {
  signIn();
  pass->fails["askEveryMeeting"] = unreachableFailure();
  pass->fails["withdrawKeepingMine"] = unreachableFailure();
  model->sharing().askEveryMeeting(partnerID, noted());
  model->sharing().withdrawKeepingMine(shareID(1), noted());
  pass->answer();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0], SharesDone(std::unexpected(unreachableFailure())));
  EXPECT_EQ(outcomes[1], SharesDone(std::unexpected(unreachableFailure())));
  EXPECT_EQ(model->sharing().sharesVersion.get(), 0);

  pass->fails.clear();
  // `outcomes` is not cleared after the two failures, so this answer lands at index 2.
  model->sharing().withdrawKeepingMine(shareID(1), noted());
  pass->answer();
  EXPECT_TRUE(outcomes[2]);
  EXPECT_EQ(model->sharing().sharesVersion.get(), 1);
}

TEST_F(LibrarySharingActionsTest, SignedOutAWithdrawalTakesBackOnlyWhatNeverLeftThisComputer) {
  struct Case {
    ShareState state;
    bool withdrawn;  // the call succeeds
    ShareState after;
  };
  // A share already withdrawn succeeds again and still moves `sharesVersion` by one, though its
  // state stays the same.
  const std::vector<Case> cases{
      {ShareState::pending, true, ShareState::withdrawn},
      {ShareState::sent, false, ShareState::sent},
      {ShareState::claimed, false, ShareState::claimed},
      {ShareState::withdrawn, true, ShareState::withdrawn},
  };
  const auto record = addRecord(1);
  int n = 0;
  for (const auto& c : cases) {
    putShare(++n, record, partnerID, ShareKind::standing, c.state);
    outcomes.clear();
    // Read afresh for each case, since the model and its count carry over from one case to the
    // next.
    const auto version = model->sharing().sharesVersion.get();
    model->sharing().withdrawKeepingMine(shareID(n), noted());
    // The answer is there without `pass->answer()`: signed out, the call answers before it
    // returns.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(bool(outcomes[0]), c.withdrawn) << "a " << base::toText(c.state) << " share";
    if (!c.withdrawn) {
      EXPECT_TRUE(refusedNotAllowed(0));
    }
    EXPECT_EQ(store->shares().share(shareID(n))->state, c.after);
    EXPECT_EQ(model->sharing().sharesVersion.get(), version + (c.withdrawn ? 1 : 0));
  }
  outcomes.clear();
  model->sharing().withdrawKeepingMine(shareID(99), noted());
  EXPECT_TRUE(outcomes.at(0)) << "a share this library does not know needs nothing";
}

TEST_F(LibrarySharingActionsTest, AnAnswerThatComesAfterTheModelIsGoneIsDropped) {
  signIn();
  model->sharing().agreeEveryMeeting(agreementID(1), noted());
  // The model goes while the pass still holds the answer, so delivering it must neither reach the
  // model nor call the caller back.
  model.reset();
  pass->answer();
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(LibrarySharingActionsTest, RequestingAnAskCallsTheWindowsHookWhenOneIsInstalled) {
  model->sharing().requestEveryMeetingAsk(partnerID);  // the hook of a new model does nothing
  // Declared before the listener that captures it by reference, so it is destroyed after it.
  std::vector<base::UUID> requested;
  auto heardEveryMeetingAskRequested =
      model->sharing().everyMeetingAskRequested.listen([&](const base::UUID& person) { requested.push_back(person); });
  model->sharing().requestEveryMeetingAsk(partnerID);
  // One entry, not two: the request made before anyone listened is not replayed.
  EXPECT_EQ(requested, std::vector<base::UUID>{partnerID});
}

}  // namespace
}  // namespace tallowmere::library
