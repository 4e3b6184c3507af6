// The double relays device approval between a new computer and a signed-in one: who may call which
// route in which state, the ten minutes of a request, three wrong codes, one delivery of the
// grant, not-me notices, and the scripted approving device.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <variant>

#include "core/Account/ApprovalApprover.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"

namespace tallowmere::testing {
namespace {

// Plays both ends of a device approval against the service double. The new computer asks with a
// mailed code, gets a ticket, proves a second code against the approver's offer and collects a
// grant; the signed-in computer lists requests, offers, judges the proof, and then approves,
// reports a wrong code or says not me. The double passes their messages on and keeps the state,
// which runs from waiting through offered, proving and approved to delivered, or turns off to
// retrying or ended. The tests step the clock and the waits themselves, and a second suite lets a
// script answer as the approving device.
class DeviceApprovalTest : public DoubleTest {
 protected:
  const std::string email = "ada@example.com";
  ServiceDevice laptop = device("linux", "ThinkPad");
  ServiceSession signedIn;  // the account's signed-in computer
  ServiceDevice newComputer = device("linux", "Framework 13");
  ApprovalRequester requester;

  void SetUp() override { signedIn = signUp(email, laptop); }

  // The new computer's request, made with the code the double mailed.
  ApprovalTicket ask() {
    // ASSERT macros need a function that returns void, so failures here are recorded with EXPECT
    // and the calls go on with empty values in place of the missing ones.
    auto challenge = service->approvals().approvalStart(email);
    EXPECT_TRUE(challenge);
    auto ticket = service->approvals().requestApproval(challenge.value_or(base::UUID{}),
                                                       service->account().latestCode(email).value_or(""), newComputer,
                                                       requester.srpA(), requester.publicKey());
    EXPECT_TRUE(ticket) << (ticket ? "" : refusalText(ticket.error()));
    return ticket.value_or(ApprovalTicket{});
  }

  // Reads the stored state without going through a route, whose answer can differ: the listing
  // leaves out an expired request that is still stored as waiting. Throws for an unknown ID.
  ApprovalState stateOf(const base::UUID& id) { return service->snapshot().tables.approvals.at(id).state; }

  // A second signed-in computer of the same account.
  ServiceSession secondComputer() { return signIn(email, device("linux")).session; }
};

// Follows one request from the mailed code to the opened key. Each step uses what an earlier one
// returned, so the order is fixed: the offer needs the ticket, the proof needs the offer, and the
// grant needs the proof.
TEST_F(DeviceApprovalTest, ARightCodeHandsTheNewComputerTheKeyAndASessionOnce) {
  const ApprovalTicket ticket = ask();
  EXPECT_EQ(ticket.token.size(), 43u);
  EXPECT_EQ(ticket.expiresAt, clock.now() + std::chrono::seconds(600));

  auto pending = service->approvals().pendingApprovals(signedIn.accessToken, 0);
  ASSERT_TRUE(pending);
  ASSERT_EQ(pending->size(), 1u);
  EXPECT_EQ((*pending)[0], (PendingApproval{ticket.id, "linux", "Framework 13", clock.now()}));

  ApprovalApprover approver(ticket.id, "246810");
  auto offer = approver.offer();
  ASSERT_TRUE(offer);
  ASSERT_TRUE(service->approvals().offerApproval(signedIn.accessToken, ticket.id, *offer));

  // One route serves both readers, and the token decides the view: the ticket's token gives the
  // new computer's, an access token the approving side's.
  auto seen = service->approvals().approval(ticket.id, ticket.token);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->state, ApprovalState::offered);
  EXPECT_EQ(seen->offer, offer);
  EXPECT_EQ(seen->srpA, std::nullopt) << "the new computer is not told its own values back";

  auto m1 = requester.prove("246810", ticket.id, *seen->offer);
  ASSERT_TRUE(m1);
  ASSERT_TRUE(service->approvals().proveApproval(ticket.token, ticket.id, *m1));

  auto judged = service->approvals().approval(ticket.id, signedIn.accessToken);
  ASSERT_TRUE(judged);
  EXPECT_EQ(judged->state, ApprovalState::proving);
  EXPECT_EQ(judged->srpM1, m1);
  EXPECT_EQ(judged->srpA, requester.srpA());
  EXPECT_EQ(judged->deviceModel, "Framework 13");
  EXPECT_EQ(judged->offer, std::nullopt) << "the approving side never gets the offer back";

  const AccountKey key = AccountKey::make();
  const base::UUID accountID = *service->account().accountID(email);
  // The approving device judges the proof itself, from the values it has just read, and makes the
  // grant that carries the account key. The double is handed the finished grant.
  auto grant = approver.approve(*judged->srpM1, *judged->srpA, *judged->publicKey, key, accountID);
  ASSERT_TRUE(grant);
  ASSERT_TRUE(service->approvals().approve(signedIn.accessToken, ticket.id, *grant));

  // Separates the approval from its pick-up by 30 seconds. approvedAt, compared with the clock
  // further down, is therefore the moment the grant was collected and not the moment of the
  // approve call.
  advance(30);
  auto delivered = service->approvals().approval(ticket.id, ticket.token);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->state, ApprovalState::approved);
  ASSERT_TRUE(delivered->grant && delivered->session);
  EXPECT_EQ(delivered->accountID, accountID);
  EXPECT_EQ(delivered->email, email);
  EXPECT_EQ(delivered->session->deviceID, newComputer.id);
  EXPECT_EQ(requester.open(*delivered->grant, accountID, ticket.id), key);
  EXPECT_TRUE(service->account().keys(delivered->session->accessToken)) << "the delivered session is live";

  // The read above was the delivery, so repeating it with the same token finds the grant spent,
  // while the approver can still read that it was delivered.
  EXPECT_EQ(outcomeText(service->approvals().approval(ticket.id, ticket.token)), "410 approval.spent");
  auto approverView = service->approvals().approval(ticket.id, signedIn.accessToken);
  ASSERT_TRUE(approverView);
  EXPECT_EQ(approverView->state, ApprovalState::delivered);
  EXPECT_EQ(approverView->srpA, std::nullopt);
  EXPECT_EQ(approverView->deviceKind, "linux");

  auto listed = service->approvals().devices(signedIn.accessToken);
  ASSERT_TRUE(listed);
  auto joined = std::ranges::find(*listed, newComputer.id, &AccountDevice::id);
  ASSERT_NE(joined, listed->end());
  EXPECT_EQ(joined->approvedBy, laptop.id);
  EXPECT_EQ(joined->approvedAt, clock.now());

  // Only the token's digest and the public key outlive the exchange.
  auto kept = service->approvals().approvalBytes();
  ASSERT_EQ(kept.size(), 1u);
  base::Bytes expected = rulesDigest(base::bytesOf(ticket.token));
  const auto publicKey = requester.publicKey();
  expected.insert(expected.end(), publicKey.begin(), publicKey.end());
  EXPECT_EQ(kept[0], expected);
}

// The double accepts a proof made with 999999 against an offer for 111111; the count goes up when
// the approver reports the wrong code. Counts of one and two lead to retrying, three to ended.
TEST_F(DeviceApprovalTest, WrongCodesSendTheNewComputerBackToRetryingAndTheThirdEndsIt) {
  const ApprovalTicket ticket = ask();
  ApprovalApprover approver(ticket.id, "111111");
  for (std::int64_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    auto offer = approver.offer();
    ASSERT_TRUE(offer);
    ASSERT_TRUE(service->approvals().offerApproval(signedIn.accessToken, ticket.id, *offer));
    auto m1 = requester.prove("999999", ticket.id, *offer);
    ASSERT_TRUE(m1);
    ASSERT_TRUE(service->approvals().proveApproval(ticket.token, ticket.id, *m1));
    EXPECT_EQ(service->approvals().wrongApprovalCode(signedIn.accessToken, ticket.id), round);
    auto status = service->approvals().approval(ticket.id, ticket.token);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->wrongCodes, round);
    if (round < 3) {
      EXPECT_EQ(status->state, ApprovalState::retrying);
      EXPECT_EQ(outcomeText(service->approvals().offerApproval(signedIn.accessToken, ticket.id, *offer)),
                "409 approval.state")
          << "no offer before the new computer's new A";
      // The order matters: retry() renews A, and the call after it sends the value that srpA()
      // then returns.
      requester.retry();
      ASSERT_TRUE(service->approvals().retryApproval(ticket.token, ticket.id, requester.srpA()));
      EXPECT_EQ(stateOf(ticket.id), ApprovalState::waiting);
      EXPECT_EQ(service->snapshot().tables.approvals.at(ticket.id).approver, laptop.id) << "a retry keeps the approver";
    } else {
      EXPECT_EQ(status->state, ApprovalState::ended);
      EXPECT_EQ(status->endedReason, "wrong_codes");
    }
  }
  EXPECT_EQ(outcomeText(service->approvals().retryApproval(ticket.token, ticket.id, requester.srpA())),
            "409 approval.ended");
}

// The deadline itself lies outside the ten minutes: at 599 seconds the request is listed, and at
// 600, which equals expiresAt, it is not.
TEST_F(DeviceApprovalTest, ARequestLapsesAfterTenMinutes) {
  const ApprovalTicket ticket = ask();
  advance(599);
  EXPECT_EQ(service->approvals().pendingApprovals(signedIn.accessToken, 0)->size(), 1u);
  advance(1);
  EXPECT_TRUE(service->approvals().pendingApprovals(signedIn.accessToken, 0)->empty()) << "left out from expiresAt on";
  EXPECT_EQ(stateOf(ticket.id), ApprovalState::waiting) << "the listing does not end it";
  auto status = service->approvals().approval(ticket.id, ticket.token);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->state, ApprovalState::ended);
  EXPECT_EQ(status->endedReason, "expired");
  ApprovalApprover approver(ticket.id, "123456");
  // Past the deadline both sides get 410 approval.expired, the approver for an offer and the new
  // computer for a cancel. A request ended by wrong codes answers a retry with 409 approval.ended
  // instead.
  EXPECT_EQ(outcomeText(service->approvals().offerApproval(signedIn.accessToken, ticket.id, *approver.offer())),
            "410 approval.expired");
  EXPECT_EQ(outcomeText(service->approvals().endApproval(ticket.token, ticket.id, ApprovalEndReason::cancelled)),
            "410 approval.expired");
}

TEST_F(DeviceApprovalTest, WhoMayCallWhichRoute) {
  const ApprovalTicket ticket = ask();
  ApprovalApprover approver(ticket.id, "123456");
  auto offer = *approver.offer();
  // This offer makes the first computer the approver, which is what turns the second computer away
  // with approval.taken in the rows below.
  ASSERT_TRUE(service->approvals().offerApproval(signedIn.accessToken, ticket.id, offer));
  const ServiceSession second = secondComputer();
  // The phone belongs to the same account and still gets request.not_found. The stranger gets
  // approval.unknown, the same answer as for an ID that does not exist, so it does not learn that
  // the request is there.
  const std::string phone = signIn(email, device("iphone")).session.accessToken;
  const std::string stranger = signUp("bob@example.com").accessToken;
  const base::UUID unknown = base::UUID::random();

  struct Row {
    const char* name;
    std::function<std::string()> call;
    const char* outcome;
  };
  // The rows hold calls, not results, so each runs in the loop below, against the state the
  // earlier rows left.
  const Row rows[] = {
      {"a second computer offers",
       [&] { return outcomeText(service->approvals().offerApproval(second.accessToken, ticket.id, offer)); },
       "409 approval.taken"},
      {"a second computer reads",
       [&] { return outcomeText(service->approvals().approval(ticket.id, second.accessToken)); }, "409 approval.taken"},
      {"a second computer says not me",
       [&] {
         return outcomeText(service->approvals().endApproval(second.accessToken, ticket.id, ApprovalEndReason::notMe));
       },
       "409 approval.taken"},
      {"a phone reads", [&] { return outcomeText(service->approvals().approval(ticket.id, phone)); },
       "404 request.not_found"},
      {"a phone polls", [&] { return outcomeText(service->approvals().pendingApprovals(phone, 0)); },
       "404 request.not_found"},
      {"another account reads", [&] { return outcomeText(service->approvals().approval(ticket.id, stranger)); },
       "404 approval.unknown"},
      {"a wrong token reads", [&] { return outcomeText(service->approvals().approval(ticket.id, "not a token")); },
       "401 account.session_expired"},
      {"a wrong token proves",
       [&] { return outcomeText(service->approvals().proveApproval("not a token", ticket.id, base::Bytes(32))); },
       "404 approval.unknown"},
      {"a wrong token cancels",
       [&] {
         return outcomeText(service->approvals().endApproval("not a token", ticket.id, ApprovalEndReason::cancelled));
       },
       "404 approval.unknown"},
      {"an unknown approval", [&] { return outcomeText(service->approvals().approval(unknown, ticket.token)); },
       "404 approval.unknown"},
      {"the approver judges before any proof",
       [&] { return outcomeText(service->approvals().wrongApprovalCode(signedIn.accessToken, ticket.id)); },
       "409 approval.state"},
      {"the approver offers again",
       [&] { return outcomeText(service->approvals().offerApproval(signedIn.accessToken, ticket.id, offer)); }, "ok"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.call(), row.outcome) << row.name;
  // The refused calls moved nothing, and the approver's repeat of its own offer was accepted
  // without changing the state.
  EXPECT_EQ(stateOf(ticket.id), ApprovalState::offered);
}

TEST_F(DeviceApprovalTest, AWrongEmailedCodeOrAnAddressWithoutAccountMakesNoRequest) {
  // With the mailed code fixed at 123456, 000000 is certain to be wrong, and the second attempt
  // below uses what would have been the right code if that address had an account.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "123456"; });
  auto challenge = service->approvals().approvalStart(email);
  ASSERT_TRUE(challenge);
  EXPECT_EQ(outcomeText(service->approvals().requestApproval(*challenge, "000000", newComputer, requester.srpA(),
                                                             requester.publicKey())),
            "400 account.code_wrong");
  auto nobody = service->approvals().approvalStart("nobody@example.com");
  ASSERT_TRUE(nobody) << "the answer does not tell whether the address has an account";
  EXPECT_EQ(service->account().latestCode("nobody@example.com"), std::nullopt);
  EXPECT_EQ(outcomeText(service->approvals().requestApproval(*nobody, "123456", newComputer, requester.srpA(),
                                                             requester.publicKey())),
            "400 account.code_wrong");
  EXPECT_TRUE(service->snapshot().tables.approvals.empty());
}

TEST_F(DeviceApprovalTest, AScriptedOutageOfApproveIsLoggedAndLeavesTheProofWaiting) {
  const ApprovalTicket ticket = ask();
  ApprovalApprover approver(ticket.id, "123456");
  auto offer = *approver.offer();
  ASSERT_TRUE(service->approvals().offerApproval(signedIn.accessToken, ticket.id, offer));
  ASSERT_TRUE(
      service->approvals().proveApproval(ticket.token, ticket.id, *requester.prove("123456", ticket.id, offer)));
  auto judged = *service->approvals().approval(ticket.id, signedIn.accessToken);
  auto grant = *approver.approve(*judged.srpM1, *judged.srpA, *judged.publicKey, AccountKey::make(),
                                 *service->account().accountID(email));
  // Fails one approve call: the count drops from 1 to 0, and the second call with the same grant
  // goes through.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.approvalCallsToFail["approve"] = 1; });
  const auto logged = service->requests().size();
  EXPECT_EQ(outcomeText(service->approvals().approve(signedIn.accessToken, ticket.id, grant)), "unreachable");
  EXPECT_EQ(service->requests().size(), logged + 1);
  EXPECT_EQ(stateOf(ticket.id), ApprovalState::proving);
  EXPECT_EQ(service->knobs().approvalCallsToFail.at("approve"), 0);
  EXPECT_EQ(outcomeText(service->approvals().approve(signedIn.accessToken, ticket.id, grant)), "ok");
}

TEST_F(DeviceApprovalTest, NotMeEndsTheRequestAndRecordsANoticeOutsideTheLock) {
  std::vector<RulesNotice> told;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    // The hook may call the double back: it runs with the lock released.
    knobs.noticeSent = [&](const std::string& address, const std::string& kind) {
      told.push_back({address, kind});
      (void)service->approvals().noticesSent();
    };
  });
  const ApprovalTicket ticket = ask();
  // A signed-in computer may refuse without having offered first; the request is still waiting
  // here.
  ASSERT_TRUE(service->approvals().endApproval(signedIn.accessToken, ticket.id, ApprovalEndReason::notMe));
  auto status = *service->approvals().approval(ticket.id, ticket.token);
  EXPECT_EQ(status.state, ApprovalState::ended);
  EXPECT_EQ(status.endedReason, "not_me");
  EXPECT_EQ(service->approvals().noticesSent(), (std::vector<RulesNotice>{{email, "linux"}}));
  EXPECT_EQ(told, service->approvals().noticesSent());

  // The ended request does not keep the same computer from asking again. This time the new
  // computer ends it with its ticket token, where the not-me came with an access token.
  const ApprovalTicket cancelled = ask();
  ASSERT_TRUE(service->approvals().endApproval(cancelled.token, cancelled.id, ApprovalEndReason::cancelled));
  EXPECT_EQ(service->approvals().approval(cancelled.id, cancelled.token)->endedReason, "cancelled");
  EXPECT_EQ(service->approvals().noticesSent().size(), 1u) << "a cancel sends no notice";
}

TEST_F(DeviceApprovalTest, TheLongPollAnswersAtOnceWhenSomethingWaitsOrTheWaitIsNone) {
  EXPECT_TRUE(service->approvals().pendingApprovals(signedIn.accessToken, -5)->empty());
  EXPECT_TRUE(service->approvals().pendingApprovals(signedIn.accessToken, 0)->empty());
  const ApprovalTicket first = ask();
  advance(5);
  const ApprovalTicket second = ask();
  auto listed = service->approvals().pendingApprovals(signedIn.accessToken, 25);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].id, first.id) << "oldest first";
  EXPECT_EQ((*listed)[1].id, second.id);
}

TEST_F(DeviceApprovalTest, TheLongPollHoldsItsWholeWaitInLooksAndAnswersARequestAtTheNextLook) {
  using namespace std::chrono_literals;
  // The stepped waits record each pause, so the test measures a hold by adding up the pauses
  // instead of timing it.
  auto waits = std::make_shared<SteppedDoubleWaits>();
  service->setWaits(waits);
  // Captures waits by reference, so once the pointer is replaced below, the sum starts again from
  // the new object's pauses.
  auto slept = [&] {
    RulesWaits::Duration sum{};
    for (auto pause : waits->slept()) sum += pause;
    return sum;
  };

  // Waits are capped at 25 seconds, so 90 is held for 25. The pauses add up across the cases,
  // which is why each hold is measured as a difference.
  struct Case {
    const char* name;
    std::int64_t wait;
    RulesWaits::Duration held;
  } cases[] = {{"a wait of three seconds", 3, 3s}, {"the longest wait", 25, 25s}, {"a wait beyond it", 90, 25s}};
  for (const auto& c : cases) {
    const auto before = slept();
    EXPECT_TRUE(service->approvals().pendingApprovals(signedIn.accessToken, c.wait)->empty()) << c.name;
    EXPECT_EQ(slept() - before, c.held) << c.name;
  }
  // No pause is longer than one look; a single long sleep would leave a stop or a new request
  // unnoticed until its end.
  EXPECT_TRUE(std::ranges::all_of(waits->slept(), [](auto pause) { return pause <= FakeService::approvalLook; }));

  // The caller's stop, as a connection it closes, ends the hold at the look it comes in.
  waits = std::make_shared<SteppedDoubleWaits>();
  service->setWaits(waits);
  std::stop_source caller;
  // slept() already counts the pause in progress, so the stop comes during the third one, and the
  // poll gives up there with ServiceUnreachable rather than an empty list.
  waits->onSleep = [&] {
    if (waits->slept().size() == 3) caller.request_stop();
  };
  auto stopped = service->approvals().pendingApprovals(signedIn.accessToken, 25, caller.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(stopped.error()));
  EXPECT_EQ(slept(), 3 * FakeService::approvalLook) << "not held for the rest of the wait";

  // A request made while the poll holds is answered at the look after it.
  waits = std::make_shared<SteppedDoubleWaits>();
  service->setWaits(waits);
  // Calls the double from inside its own poll, so the poll must let other calls in while it
  // pauses. Testing for exactly 10 makes a single request, and the hold ends after ten looks.
  waits->onSleep = [&] {
    if (waits->slept().size() == 10) ask();
  };
  auto listed = service->approvals().pendingApprovals(signedIn.accessToken, 25);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 1u);
  EXPECT_EQ(slept(), 10 * FakeService::approvalLook);
}

// Hands the approver's part to a script that holds the account key and the code 864200, so these
// tests make no offer, approve or wrong-code call themselves.
class ScriptedApproverTest : public DeviceApprovalTest {
 protected:
  AccountKey key = AccountKey::make();
  // Shared with the double, so a test can still change the script after handing it over, as
  // setRefuses does.
  std::shared_ptr<ScriptedApprover> script = std::make_shared<ScriptedApprover>(key, "864200");

  void SetUp() override {
    DeviceApprovalTest::SetUp();
    service->setScriptedApprover(script);
  }
  // Reads as the new computer. Once the request is approved this read is also the delivery, so a
  // test must keep the answer: a second read would find the grant spent. A failed read becomes an
  // empty status.
  ApprovalStatus read(const ApprovalTicket& ticket) {
    return service->approvals().approval(ticket.id, ticket.token).value_or(ApprovalStatus{});
  }
};

TEST_F(ScriptedApproverTest, ItOffersAtOnceAndApprovesARightCode) {
  const ApprovalTicket ticket = ask();
  auto status = read(ticket);
  ASSERT_EQ(status.state, ApprovalState::offered) << "offered before the ticket came back";
  // No approve call follows: the script has judged the proof by the time of the next read.
  ASSERT_TRUE(service->approvals().proveApproval(ticket.token, ticket.id,
                                                 *requester.prove("864200", ticket.id, *status.offer)));
  auto delivered = read(ticket);
  ASSERT_EQ(delivered.state, ApprovalState::approved);
  EXPECT_EQ(requester.open(*delivered.grant, *service->account().accountID(email), ticket.id), key);
}

TEST_F(ScriptedApproverTest, AWrongCodeIsCountedAndTheRetryGetsANewOfferOverTheSameSalt) {
  const ApprovalTicket ticket = ask();
  ApprovalOffer offer = *read(ticket).offer;
  for (std::int64_t round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(
        service->approvals().proveApproval(ticket.token, ticket.id, *requester.prove("000011", ticket.id, offer)));
    auto status = read(ticket);
    EXPECT_EQ(status.wrongCodes, round);
    if (round == 3) {
      EXPECT_EQ(status.state, ApprovalState::ended);
      EXPECT_EQ(status.endedReason, "wrong_codes");
      break;
    }
    EXPECT_EQ(status.state, ApprovalState::retrying);
    requester.retry();
    ASSERT_TRUE(service->approvals().retryApproval(ticket.token, ticket.id, requester.srpA()));
    auto again = read(ticket);
    ASSERT_EQ(again.state, ApprovalState::offered);
    EXPECT_EQ(again.offer->salt, offer.salt);
    EXPECT_NE(again.offer->srpB, offer.srpB);
    // The next proof must answer the newest offer, since srpB changes with each one while the salt
    // stays.
    offer = *again.offer;
  }
}

TEST_F(ScriptedApproverTest, ARefusingScriptEndsEveryRequestAsNotMeWithoutTellingTheHook) {
  std::atomic<int> hookCalls = 0;
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.noticeSent = [&](auto&, auto&) { ++hookCalls; }; });
  // Set before ask(), because the script acts while the request is being made: the ticket comes
  // back for a request that has already ended.
  script->setRefuses(true);
  const ApprovalTicket ticket = ask();
  EXPECT_EQ(ticket.token.size(), 43u) << "a ticket all the same";
  auto status = read(ticket);
  EXPECT_EQ(status.state, ApprovalState::ended);
  EXPECT_EQ(status.endedReason, "not_me");
  // The notice is recorded just as when a signed-in computer says not me, but the hook that such a
  // refusal calls stays silent.
  EXPECT_EQ(service->approvals().noticesSent(), (std::vector<RulesNotice>{{email, "linux"}}));
  EXPECT_EQ(hookCalls, 0);
}

TEST_F(ScriptedApproverTest, SignedInItIsOneOfTheAccountsComputers) {
  service->signInScriptedApprover("ADA@example.com");
  service->signInScriptedApprover("nobody@example.com");
  auto listed = service->approvals().devices(signedIn.accessToken);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  auto scripted = std::ranges::find(*listed, script->deviceID(), &AccountDevice::id);
  ASSERT_NE(scripted, listed->end());
  EXPECT_EQ(scripted->kind, "linux");
  EXPECT_FALSE(scripted->current);

  service->setScriptedApprover(nullptr);
  const ApprovalTicket ticket = ask();
  EXPECT_EQ(read(ticket).state, ApprovalState::waiting) << "without a script a request waits for a computer";
}

}  // namespace
}  // namespace tallowmere::testing
