/*
 * Checks the small rule types of the updates code without an updater, timers or a model. Error
 * chains and minimum builds are tested as pure functions, row by row. PendingChecks and
 * UpdateNowRequest are state machines: a call changes what is owed or waiting and returns the
 * action the caller has to carry out, so their tests are sequences in which the order of the lines
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Environment/UpdatesLink.hpp"
#include "core/Updates/PendingChecks.hpp"
#include "core/Updates/UpdateFailure.hpp"

namespace tallowmere {
namespace {

using Code = UpdateFailureCode;
using End = UpdateFailure::CheckEnd;

// One table for the three readings of an updater's error chain: a plain failure (a refused
// signature wins anywhere), the end of a cycle (install failures only) and the end of a check
// (no update anywhere wins; a failed download is an unreadable feed; nothing mapped is one too).
TEST(UpdateFailureChains, EachReadingTakesItsOwnRule) {
  struct Case {
    const char* name;
    std::vector<int> chain;
    std::optional<Code> failure;
    std::optional<Code> afterCycle;
    End checkEnd;
  };
  const UpdateFailure::Failed unreadable{Code::feedUnreadable};
  // The same chain can give three different answers. For 4007 then 3001 the plain reading is the
  // signature, the cycle reading is nothing because the failure is not an install failure, and the
  // check reading stays with the install code that comes first. An unmapped code such as 77 is
  // passed over, and in 1002 then 4001 the first mapped code decides.
  const std::vector<Case> cases{
      {"download then signature", {2001, 3002}, Code::signatureInvalid, std::nullopt, unreadable},
      {"install then no update", {4005, 1001}, Code::installFailed, Code::installFailed, UpdateFailure::NoneFound{}},
      {"empty", {}, std::nullopt, std::nullopt, unreadable},
      {"no update alone", {1001}, std::nullopt, std::nullopt, UpdateFailure::NoneFound{}},
      {"unknown then install",
       {77, 4001},
       Code::installFailed,
       Code::installFailed,
       UpdateFailure::Failed{Code::installFailed}},
      {"download alone", {2001}, Code::downloadFailed, std::nullopt, unreadable},
      {"install then signature",
       {4007, 3001},
       Code::signatureInvalid,
       std::nullopt,
       UpdateFailure::Failed{Code::installFailed}},
      {"feed", {1002, 4001}, Code::feedUnreadable, std::nullopt, unreadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateFailure::codeForChain(c.chain), c.failure) << c.name;
    EXPECT_EQ(UpdateFailure::afterCycle(c.chain), c.afterCycle) << c.name;
    EXPECT_EQ(UpdateFailure::checkEnd(c.chain), c.checkEnd) << c.name;
  }
}

TEST(UpdateFailureCodes, TextsRoundTripAndOnlyDownloadAndSignatureAreShown) {
  for (auto code : {Code::downloadFailed, Code::signatureInvalid, Code::installFailed, Code::feedUnreadable,
                    Code::checkFailed, Code::checkNotStarted}) {
    // The text form must lead back to the same code, so a code added to the enum needs an entry in
    // both directions and a place in this list.
    EXPECT_EQ(updateFailureCodeFromText(toText(code)), code);
    EXPECT_EQ(toText(errorCode(code)), toText(code)) << "the error code of the same name";
    EXPECT_EQ(isShown(code), code == Code::downloadFailed || code == Code::signatureInvalid) << toText(code);
  }
  EXPECT_FALSE(updateFailureCodeFromText("update.other"));
}

// The running build comes first and the minimum second. A minimum of 0 means no requirement, and
// an equal build already satisfies it: 412 against 413 requires, 413 against 413 does not.
TEST(RequiredUpdates, OnlyAPositiveMinimumAboveTheRunningBuildRequires) {
  EXPECT_FALSE(RequiredUpdate::isRequired(412, 0));
  EXPECT_TRUE(RequiredUpdate::isRequired(412, 413));
  EXPECT_FALSE(RequiredUpdate::isRequired(413, 413));
}

using Owed = PendingChecks::Owed;
using Action = PendingChecks::Action;

TEST(PendingChecksRules, PressesAndChannelChangesWaitForTheSessionAndAreAskedInOrder) {
  PendingChecks pending;
  pending.launch(false);
  EXPECT_TRUE(pending.owed.empty()) << "automatic updates off owe no launch check";
  pending.launch(true);
  // The first argument tells whether a session is open, the second whether its check can serve the
  // press. An adopted press leaves no debt, while the launch check stays owed.
  EXPECT_EQ(pending.pressed(true, true), Action::adopt);
  EXPECT_FALSE(pending.isOwed(Owed::press)) << "an adopted check owes nothing";
  // Returning an action does not settle the debt. The press is recorded as owed even when the
  // check is asked for at once, because the updater may not take the request.
  EXPECT_EQ(pending.pressed(false, false), Action::checkByHand);
  EXPECT_EQ(pending.pressed(true, false), Action::wait);
  EXPECT_EQ(pending.sessionEnded(true), Action::nothing) << "an update-now press waits first";
  EXPECT_EQ(pending.sessionEnded(false), Action::checkByHand);
  EXPECT_TRUE(pending.isOwed(Owed::press) && pending.isOwed(Owed::launch)) << "owed until a check begins";
  EXPECT_FALSE(pending.gaveUp(Owed::channel)) << "giving up what is not owed";
  EXPECT_EQ(pending.owed, (std::set{Owed::launch, Owed::press}));
  EXPECT_EQ(pending.channelChanged(true), Action::wait);
  EXPECT_EQ(pending.channelChanged(false), Action::checkInBackground);
  // One check that begins settles the launch, press and channel debts together, so the session's
  // end then asks for nothing.
  pending.checkBegan();
  EXPECT_TRUE(pending.owed.empty());
  EXPECT_EQ(pending.sessionEnded(false), Action::nothing);
  // A request that was not taken is put back among the debts, and the next session end asks for it
  // again.
  pending.notTaken(Owed::channel);
  EXPECT_EQ(pending.sessionEnded(false), Action::checkInBackground);
  EXPECT_TRUE(pending.gaveUp(Owed::channel));
}

TEST(UpdateNowRequests, APressWaitsOnlyWithNothingDownloadedDuringASession) {
  using A = UpdateNowRequest::Action;
  struct Case {
    bool downloaded, session;
    A action;
    bool waits;
  };
  for (const auto& c : std::vector<Case>{{true, true, A::installDownloaded, false},
                                         {true, false, A::installDownloaded, false},
                                         {false, true, A::waitForSession, true},
                                         {false, false, A::checkAndInstall, false}}) {
    UpdateNowRequest request;
    EXPECT_EQ(request.pressed(c.downloaded, c.session), c.action);
    EXPECT_EQ(request.waitingForSession, c.waits);
  }
  UpdateNowRequest request;
  // The argument tells whether an update is downloaded. The end of a cycle installs it only if a
  // press was waiting for it.
  EXPECT_EQ(request.cycleEnded(true), A::nothing) << "no press waits";
  request.pressed(false, true);
  EXPECT_EQ(request.cycleEnded(true), A::installDownloaded);
  EXPECT_FALSE(request.waitingForSession);
  request.pressed(false, true);
  // Honouring a wait uses it up whatever the answer, so a busy moment cannot lead to a surprise
  // install later. That is why the next call with true returns false as well.
  EXPECT_FALSE(request.honour(false)) << "busy: not installed, but no longer waiting";
  EXPECT_FALSE(request.waitingForSession);
  EXPECT_FALSE(request.honour(true)) << "nothing waited";
  request.pressed(false, true);
  EXPECT_TRUE(request.honour(true));
  request.pressed(false, true);
  EXPECT_EQ(request.gaveUp(), A::nothing);
  EXPECT_FALSE(request.waitingForSession);
}

}  // namespace
}  // namespace tallowmere
