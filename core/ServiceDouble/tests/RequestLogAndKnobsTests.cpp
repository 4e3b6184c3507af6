// The double's request log, its outage knob and its inspection calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesWaits.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::testing {
namespace {

using RequestLogTest = DoubleTest;

// Gives the text the client's own encoder makes of a body, so the comparisons below also catch a
// change in key order or in how a value is written. The encoder's result is dereferenced at once,
// so pass only bodies that encode.
std::string encoded(const marlowgate::JSONObject& body) { return base::textOf(*Wire::encode(body)); }

// Every account call logs its route and the body exactly as the client's encoder writes it.
TEST_F(RequestLogTest, EachCallLogsItsRouteAndTheClientsBody) {
  const auto laptop = device("linux", "Framework 13");
  // The helper itself makes two calls, a start and a complete, so they are entries 0 and 1 of the
  // log. With the eight calls below that makes the ten entries expected.
  auto session = signUp("ada@example.com", laptop);
  const auto newPassword = NewPassword{bytes("n"), bytes("s"), KDFParameters::standard(), copyNamed("p")};
  const auto challengeID = base::UUID::random();
  (void)service->account().signUpResend(challengeID);
  (void)service->account().signIn("Ada@example.com", bytes("secret"), laptop);
  (void)service->account().refresh("refresh-token");
  (void)service->account().keys(session.accessToken);
  (void)service->account().replacePassword(session.accessToken, newPassword, std::string("token"), bytes("current"));
  (void)service->account().passwordResetStart("ada@example.com");
  (void)service->account().deleteAccount(session.accessToken, bytes("wrong"));
  (void)service->account().signOut(session.accessToken);

  const auto log = service->requests();
  // This has to stop the test on a mismatch, because the table below reads log[1] and the loop
  // indexes the log by the table's length.
  ASSERT_EQ(log.size(), 10u);
  struct Expected {
    std::string method;
    std::string path;
    std::string body;
  };
  // The order is the order of the calls above. Entry 1 takes its body from the log itself, so the
  // loop checks only its method and path. The GET and the DELETE carry their token outside the
  // body, which is therefore empty.
  const std::vector<Expected> expected{
      {"POST", "/v1/sign-up/start", encoded(Wire::email("ada@example.com"))},
      {"POST", "/v1/sign-up/complete", base::textOf(log[1].body)},  // checked below
      {"POST", "/v1/sign-up/resend", encoded(Wire::challenge(challengeID))},
      {"POST", "/v1/sessions", encoded(Wire::signIn("Ada@example.com", bytes("secret"), laptop))},
      {"POST", "/v1/sessions/refresh", R"({"refreshToken":"refresh-token"})"},
      {"GET", "/v1/keys", ""},
      {"PUT", "/v1/keys/password", encoded(Wire::keysPassword(newPassword, std::string("token"), bytes("current")))},
      {"POST", "/v1/password-reset/start", encoded(Wire::email("ada@example.com"))},
      {"POST", "/v1/account/delete", encoded(Wire::accountDelete(bytes("wrong"), {}, std::nullopt))},
      {"DELETE", "/v1/sessions/current", ""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log[i].method, expected[i].method) << i;
    EXPECT_EQ(log[i].path, expected[i].path) << i;
    EXPECT_EQ(base::textOf(log[i].body), expected[i].body) << i;
  }
  // The sign-up helper picks this body's challenge and code, so only the secret, which can be
  // worked out again here, is searched for in the logged text.
  EXPECT_NE(base::textOf(log[1].body).find(R"("signInSecret":")" + Wire::base64url(signInSecretOf("ada@example.com"))),
            std::string::npos);
}

TEST_F(RequestLogTest, AnOutageLogsTheCallAndChangesNothingElse) {
  auto session = signUp("ada@example.com");
  // The sign-up comes first so that the tables hold an account and a session that a call getting
  // past the outage could change.
  const auto before = service->snapshot().tables;
  const auto loggedBefore = service->requests();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  EXPECT_EQ(outcomeText(service->account().signUpStart("bob@example.com")), "unreachable");
  // A wrong secret would normally be counted as a failure, which gives the comparison of the
  // failures tables below something to detect.
  EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", bytes("wrong"), device())), "unreachable");
  EXPECT_EQ(outcomeText(service->account().refresh(session.refreshToken)), "unreachable");
  EXPECT_EQ(outcomeText(service->account().deleteAccount(session.accessToken, signInSecretOf("ada@example.com"))),
            "unreachable");
  const auto after = service->snapshot().tables;
  const auto logged = service->requests();
  // Each of the four calls adds one entry although none is answered. The count is taken against
  // the log before the outage, since the sign-up is logged too.
  ASSERT_EQ(logged.size(), loggedBefore.size() + 4);
  EXPECT_EQ(logged.back().path, "/v1/account/delete");
  EXPECT_EQ(after.accounts, before.accounts);
  EXPECT_EQ(after.sessions, before.sessions);
  EXPECT_EQ(after.failures, before.failures);
  EXPECT_EQ(after.challenges, before.challenges);

  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = false; });
  // The same refresh token was already sent during the outage. That it still works shows the
  // unanswered call did not use it up.
  EXPECT_EQ(outcomeText(service->account().refresh(session.refreshToken)), "ok");
}

TEST_F(RequestLogTest, LatestCodeSkipsSpentChallengesAndAnswersTheOneExpiringLast) {
  EXPECT_EQ(service->account().latestCode("ada@example.com"), std::nullopt);
  // The fixed code is changed between the two starts so that the code read back tells which
  // challenge it came from.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "111111"; });
  auto first = service->account().signUpStart("ada@example.com");
  // One second sets the two expiry times apart. Without it the first and second challenge would
  // tie, and the check for 222222 would not show that the later one is chosen.
  advance(1);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "222222"; });
  ASSERT_TRUE(service->account().signUpStart("ada@example.com"));
  EXPECT_EQ(service->account().latestCode("ada@example.com"), "222222");
  auto second = service->account().signUpResend(*first);  // retires the first, sends a third
  ASSERT_TRUE(second);
  // Two unspent challenges now expire together, but both were sent while the fixed code was
  // 222222, so the answer is the same whichever is picked. An answer of 111111 would mean the
  // retired one was read.
  EXPECT_EQ(service->account().latestCode("ada@example.com"), "222222");  // the resend was sent at the same second
}

TEST_F(RequestLogTest, InspectionOfAnUnknownAddressIsEmpty) {
  EXPECT_FALSE(service->account().hasAccount("nobody@example.com"));
  EXPECT_EQ(service->account().accountID("nobody@example.com"), std::nullopt);
  EXPECT_EQ(service->account().copies("nobody@example.com"), std::nullopt);
  EXPECT_EQ(service->account().recoveryKeyCopy("nobody@example.com"), std::nullopt);
  EXPECT_EQ(service->account().recoveryHash("nobody@example.com"), std::nullopt);
  EXPECT_EQ(service->account().liveSessions("nobody@example.com"), 0);
  EXPECT_EQ(service->account().usageReportingOf("nobody@example.com"), std::nullopt);
  EXPECT_TRUE(service->account().deviceRows("nobody@example.com").empty());
  // These three calls change state and return nothing that is checked here. The empty accounts
  // table at the end proves that none of them creates a row for an address it does not find.
  service->account().dropRecoveryKeyCopy("nobody@example.com");
  service->account().expireSessions("nobody@example.com");
  service->account().setUsageReportingOf("nobody@example.com", false);
  EXPECT_TRUE(service->snapshot().tables.accounts.empty());
}

TEST_F(RequestLogTest, ExpiringSessionsEndsOneAccountsTokensOnly) {
  auto ada = signUp("ada@example.com");
  auto bob = signUp("bob@example.com");
  // The address is given in another case than at sign-up, so this also checks that the lookup
  // ignores case. Both of Ada's tokens must end, while Bob's session shows that the change stays
  // within one account.
  service->account().expireSessions("ADA@example.com");
  EXPECT_EQ(outcomeText(service->account().keys(ada.accessToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().refresh(ada.refreshToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(bob.accessToken)), "ok");
}

TEST_F(RequestLogTest, DeviceRowsListTheAccountsDevices) {
  const auto laptop = device("linux");
  const auto desktop = device("mac");
  signUp("ada@example.com", laptop);
  signIn("ada@example.com", desktop);
  signUp("bob@example.com");
  auto rows = service->account().deviceRows("ADA@EXAMPLE.COM");
  // The rows are sorted before the comparison so that the test does not depend on the order they
  // come in. The two devices differ in kind, which makes the sorted order definite: linux, then
  // mac.
  std::ranges::sort(rows, {}, &RulesAccounts::DeviceRow::kind);
  EXPECT_EQ(rows, (std::vector<RulesAccounts::DeviceRow>{{"linux", laptop.localUserID, laptop.installID},
                                                         {"mac", desktop.localUserID, desktop.installID}}));
}

TEST_F(RequestLogTest, TheClockCanBeReplaced) {
  auto session = signUp("ada@example.com");
  const auto later = clock.now() + std::chrono::hours(1);
  // The session got its expiry from the fixture's clock, 900 s after sign-up, and the new clock
  // reads 3,600 s after it. The time is captured by value, so the replacement clock stands still.
  service->setClock([later] { return later; });
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "401 account.session_expired");
}

TEST_F(RequestLogTest, DelaysAreWaitedBeforeTheRequestIsLoggedAndOnlyByTheirCalls) {
  using namespace std::chrono_literals;
  auto waits = std::make_shared<SteppedDoubleWaits>();
  service->setWaits(waits);
  std::vector<std::size_t> loggedWhileWaiting;
  // Runs inside the wait and notes how many requests are logged at that moment, which shows
  // whether the entry is written before or after the delay.
  waits->onSleep = [&] { loggedWhileWaiting.push_back(service->requests().size()); };
  // The knobs are in seconds, while the cases list milliseconds: 1.5 is 1500ms and 0.25 is 250ms.
  // The two values differ so that a call using the wrong knob is noticed.
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.answerDelay = 1.5;
    knobs.rangeDelay = 0.25;
  });
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<RulesWaits::Duration> waited;
  } cases[] = {
      {"a sign-up start waits the answer delay",
       [&] { (void)service->account().signUpStart("ada@example.com"); },
       {1500ms}},
      {"a ranged read waits the range delay",
       [&] {
         (void)service->recordings().getRange("fake-storage://none", {0, 1});
       },
       {250ms}},
      {"a change page waits for neither", [&] { (void)service->objects().changes("no token", 0, 10); }, {}},
  };
  for (const auto& c : cases) {
    // The list of waits grows across the cases, so each case compares only what was added after
    // this point. The second case starts at 1 and must add just 250ms.
    const auto before = waits->slept().size();
    const auto logged = service->requests().size();
    loggedWhileWaiting.clear();
    c.call();
    const auto slept = waits->slept();
    EXPECT_EQ(std::vector(slept.begin() + static_cast<std::ptrdiff_t>(before), slept.end()), c.waited) << c.name;
    // The parentheses build one copy of the earlier log size for each expected wait: {0} for the
    // first case, {1} for the second and an empty list for the third, which does not wait.
    EXPECT_EQ(loggedWhileWaiting, std::vector<std::size_t>(c.waited.size(), logged)) << c.name << ": logged after";
    EXPECT_EQ(service->requests().size(), logged + 1) << c.name;
  }
}

// The waits on the system's time, noting when one begins.
class RequestLogNotingWaits final : public RulesWaits {
 public:
  // Atomic because the calling thread sets it while the test's thread polls it.
  std::atomic<bool> began = false;
  Duration elapsed() const override { return steady_.elapsed(); }
  // The flag is set before the real wait begins, since nothing after that line runs until the wait
  // is over. The stop token is passed on because the inner wait has no other way to learn of a
  // stop request.
  void sleep(Duration duration, std::stop_token stop) override {
    began = true;
    steady_.sleep(duration, std::move(stop));
  }

 private:
  SteadyRulesWaits steady_;
};

TEST_F(RequestLogTest, ReleasingTheHoldsEndsAWaitUnderWayAndTheCallGoesOn) {
  auto waits = std::make_shared<RequestLogNotingWaits>();
  service->setWaits(waits);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.answerDelay = 3600; });  // only the release ends it
  std::atomic<bool> answered = false;
  // The call blocks until the holds are released, so it needs a thread of its own to leave this
  // one free to release them.
  std::thread caller([&] {
    (void)service->account().signUpStart("ada@example.com");
    answered = true;
  });
  // Releasing earlier could come before there is a wait to end, and the test would then not show
  // that a wait under way is cut short.
  ASSERT_TRUE(testsupport::eventually([&] { return waits->began.load(); }));
  service->releaseHolds();
  // Checked before the join, which would itself block until the call returns and so could not tell
  // a prompt release from the full hour. The check is not fatal, so the join still runs when it
  // fails.
  EXPECT_TRUE(testsupport::eventually([&] { return answered.load(); }));
  caller.join();
  // Logging comes after the delay, so one entry means that the released call carried on with its
  // work instead of being dropped.
  ASSERT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(service->requests()[0].path, "/v1/sign-up/start");
}

}  // namespace
}  // namespace tallowmere::testing
