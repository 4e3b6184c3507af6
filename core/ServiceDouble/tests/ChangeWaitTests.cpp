// The long poll of the change feed: answered as soon as the account's revision passes the client's,
// else after the hold, and read from its route's query.

#include <gtest/gtest.h>

#include <numeric>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere::testing {
namespace {

// The long poll is run against stepped waits that record each sleep, so a test can check how long
// a call was held by adding up those sleeps. The `onSleep` hook runs during the hold, which lets a
// test store a change, stop the caller or release the holds partway through. Most tests call
// `awaitChanges` directly; the last goes through the route to check how the query, method and
// token are read.
class ChangeWaitTest : public DataTest {
 protected:
  // Members are built before `SetUp` runs, so both accounts have signed up by the time the stepped
  // waits are installed.
  void SetUp() override { service->setWaits(waits); }

  double heldSeconds() const {
    const auto slept = waits->slept();
    // This is the total since the waits were installed, not the length of the last hold.
    return std::chrono::duration<double>(std::accumulate(slept.begin(), slept.end(), RulesWaits::Duration{})).count();
  }
  RulesHttpAnswer serve(std::map<std::string, std::string> query, std::string method = "GET") {
    return serveRulesRequest(
        *service,
        RulesHttpRequest{std::move(method), "/v1/changes/wait", ada.token, std::nullopt, {}, std::move(query)});
  }

  std::shared_ptr<SteppedDoubleWaits> waits = std::make_shared<SteppedDoubleWaits>();
  Person ada = person("ada@example.com");
  Person grace = person("grace@example.com");
};

TEST_F(ChangeWaitTest, ARevisionPastTheClientsIsAnsweredAtOnceAndNothingNewAfterTheWholeHold) {
  const auto first = storeDetails(ada, base::UUID::random());
  const auto second = storeDetails(ada, base::UUID::random());
  struct Case {
    const char* what;
    std::int64_t after, wait;
    std::int64_t revision;
    double held;
  } cases[] = {
      {"behind the account", first, 25, second, 0},
      {"from the start", 0, 25, second, 0},
      {"up to date: held for the wait asked", second, 10, second, 10},
      {"up to date: held no longer than 25 s", second, 600, second, 25},
      {"no wait asked", second, 0, second, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The total grows from case to case, so each hold is measured as a difference.
    const double before = heldSeconds();
    // A hold that runs out answers the unchanged revision and is not a refusal.
    EXPECT_EQ(service->objects().awaitChanges(ada.token, c.after, c.wait, {}), c.revision);
    EXPECT_DOUBLE_EQ(heldSeconds() - before, c.held);
  }
}

TEST_F(ChangeWaitTest, AChangeMadeDuringTheHoldEndsItAndAnotherAccountsDoesNot) {
  const auto held = storeDetails(ada, base::UUID::random());
  int looks = 0;
  std::int64_t made = 0;
  waits->onSleep = [&] {
    ++looks;
    // Grace's write at the second look must leave the hold running. Ada's at the fifth ends it, so
    // `looks` stops at 5.
    if (looks == 2) storeDetails(grace, base::UUID::random());
    if (looks == 5) made = storeDetails(ada, base::UUID::random(), 0, "from another computer");
  };
  EXPECT_EQ(service->objects().awaitChanges(ada.token, held, 25, {}), made);
  EXPECT_EQ(looks, 5) << "answered at the first look after the change";
  EXPECT_LT(heldSeconds(), 2);
}

TEST_F(ChangeWaitTest, AStoppedCallerOrReleasedHoldsEndTheHold) {
  const auto held = storeDetails(ada, base::UUID::random());
  std::stop_source caller;
  waits->onSleep = [&] { caller.request_stop(); };
  // A stopped caller gets an error in place of a revision, while released holds below answer the
  // current revision as if the wait had run out.
  EXPECT_EQ(service->objects().awaitChanges(ada.token, held, 25, caller.get_token()), serviceUnreachable());

  waits->onSleep = [&] { service->releaseHolds(); };
  EXPECT_EQ(service->objects().awaitChanges(ada.token, held, 25, {}), held);
  // The sum covers both holds, each of which could have lasted 25 seconds.
  EXPECT_LT(heldSeconds(), 1);
}

TEST_F(ChangeWaitTest, TheRouteReadsItsQueryAndAnswersTheRevision) {
  const auto revision = storeDetails(ada, base::UUID::random());
  // Both values are required, and each must be a whole number that is not negative: "1x" is
  // refused and not read as 1. A wrong method is answered as an unknown route, 404.
  struct Case {
    std::map<std::string, std::string> query;
    std::string method;
    const char* answer;
  } cases[] = {
      {{{"after", "0"}, {"wait", "25"}}, "GET", R"(200 {"revision":1})"},
      {{{"after", "0"}}, "GET", R"(400 {"code":"request.invalid"})"},
      {{{"wait", "25"}}, "GET", R"(400 {"code":"request.invalid"})"},
      {{{"after", "-1"}, {"wait", "25"}}, "GET", R"(400 {"code":"request.invalid"})"},
      {{{"after", "1x"}, {"wait", "25"}}, "GET", R"(400 {"code":"request.invalid"})"},
      {{{"after", "0"}, {"wait", "25"}}, "POST", R"(404 {"code":"request.not_found"})"},
  };
  // The first case spells out revision 1 in its expected body.
  ASSERT_EQ(revision, 1);
  for (const auto& c : cases) {
    const auto answer = serve(c.query, c.method);
    EXPECT_EQ(std::to_string(answer.status) + " " + base::textOf(answer.body), c.answer);
  }
  // The query is one that was accepted above, so the 401 comes from the token alone.
  ada.token = "not a token";
  EXPECT_EQ(serve({{"after", "0"}, {"wait", "25"}}).status, 401);
}

}  // namespace
}  // namespace tallowmere::testing
