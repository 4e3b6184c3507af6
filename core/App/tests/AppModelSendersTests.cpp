// The sender of usage events the model makes for the program, over the in-process service double:
// the signed-in account's events go with its token, and a model given no network path keeps the
// inert sender.
#include <future>

#include "core/AccountModel/AccountModel.hpp"
#include "core/App/EventsSender.hpp"
#include "core/App/NetworkPathMonitor.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/ServiceDouble/FakeService.hpp"

namespace appmodeltest {
namespace {

class AppModelSendersTest : public AppModelTest {
 protected:
  void launchOnTheDouble(std::shared_ptr<NetworkPathMonitor> path) {
    auto env = environment();
    env.service = fake;
    // The test steps the sender itself.
    env.eventsSendOnItsOwn = false;
    events = env.events;
    events->removeAll();
    AppModel::Components components;
    components.transcriptions = transcriptions;
    components.networkPath = std::move(path);
    model = AppModel::make(env, main, std::move(components));
  }

  void signUp() {
    auto& account = model->account();
    std::optional<AccountOutcome> outcome;
    account.startSignUp(email, password, password, [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, AccountOutcome::done());
    outcome.reset();
    account.completeSignUp(*fake->latestCode(email), [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, AccountOutcome::done());
  }

  // One step of the sender on a thread of its own while this thread serves the main queue (the
  // signed-in call asks the account model there).
  EventsSender::Outcome sendOnce(EventsSender& sender) {
    auto step = std::async(std::launch::async, [&] { return sender.sendOnce(); });
    drainUntil([&] { return step.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return step.get();
  }

  // The double's clock holds its own share of the test's clock: a long poll the model started may
  // still be answered after the test has gone.
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([time = clock] { return time->now(); });
  const std::string email = "zoe@example.org";
  const std::string password = "correct horse battery";
};

TEST_F(AppModelSendersTest, WithANetworkPathTheModelSendsTheAccountsEventsToTheService) {
  launchOnTheDouble(std::make_shared<NoNetworkPath>());
  auto sender = std::dynamic_pointer_cast<EventsSender>(model->eventsSender());
  ASSERT_NE(sender, nullptr) << "the program's sender, not the inert one";
  acceptTerms();
  signUp();
  model->appDidLaunch(false);
  main.drain();
  ASSERT_FALSE(events->queued().empty());
  const auto queued = events->queued().size();

  // The batch goes whole; events recorded before the sign-in carry no account and go first,
  // without a token, so steps go until the queue is empty.
  for (int step = 0; step < 4 && !events->queued().empty(); ++step) {
    const auto outcome = sendOnce(*sender);
    ASSERT_TRUE(std::holds_alternative<EventsSender::Stored>(outcome)) << outcome.index();
  }
  EXPECT_TRUE(events->queued().empty());
  EXPECT_EQ(fake->storedEvents().size(), queued);
  EXPECT_TRUE(sender->lastStoredAt().has_value());
  EXPECT_EQ(sender->rejectedSinceLaunch(), 0);
  const auto account = model->account().session()->accountID.text();
  bool anyOfTheAccount = false;
  for (const auto& stored : fake->storedEvents())
    if (auto id = stored.find("accountID"); id != stored.end() && id->second.string() && *id->second.string() == account)
      anyOfTheAccount = true;
  EXPECT_TRUE(anyOfTheAccount) << "the account's own events reach the service as its";
}

TEST_F(AppModelSendersTest, WithoutANetworkPathTheSenderIsTheInertOne) {
  launchOnTheDouble(nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NoEventsSender>(model->eventsSender()), nullptr);
}

}  // namespace
}  // namespace appmodeltest
