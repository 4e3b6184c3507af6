#pragma once

// A model over the in-process service double, as the program has it: the program's own senders
// (given a network path), the crash-report store of the program's watch and its way to the sender,
// and sign-up through the account model.

#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "core/AccountModel/AccountModel.hpp"
#include "core/App/ForwardingCrashReportSending.hpp"
#include "core/App/NetworkPathMonitor.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace appmodeltest {

// A network path the test makes usable by hand.
class HandNetworkPath final : public NetworkPathMonitor {
 public:
  void start(std::function<void()> usable) override {
    std::lock_guard guard(lock_);
    usable_ = std::move(usable);
  }
  void cancel() override {
    std::lock_guard guard(lock_);
    usable_ = nullptr;
  }
  bool watched() {
    std::lock_guard guard(lock_);
    return usable_ != nullptr;
  }
  void becomeUsable() {
    std::function<void()> usable;
    {
      std::lock_guard guard(lock_);
      usable = usable_;
    }
    if (usable) usable();
  }

 private:
  std::mutex lock_;
  std::function<void()> usable_;
};

class AppModelOnTheDoubleTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    // In the test's own data folder, which exists only from here on.
    crashStore = std::make_shared<CrashReportStore>(dataFolder(), base::UUID::random());
  }
  // A signed-in model's approval long poll runs on a thread of its own that outlives the model;
  // releasing the double's holds ends it now rather than up to its whole wait after the test,
  // when the test program may already be exiting under it.
  void TearDown() override {
    AppModelTest::TearDown();
    fake->releaseHolds();
  }

  // The environment the model is made with: the double as its service; the test starts the
  // events sender and the reports watch's timer itself.
  AppEnvironment doubleEnvironment() {
    auto env = environment();
    env.account.service = fake;
    env.senders.eventsSendOnItsOwn = false;
    env.senders.reportsWatchOnItsOwn = false;
    return env;
  }

  void launchOnTheDouble(std::shared_ptr<NetworkPathMonitor> path) { launchOnTheDouble(doubleEnvironment(), path); }
  void launchOnTheDouble(AppEnvironment env, std::shared_ptr<NetworkPathMonitor> path) {
    events = env.events;
    events->removeAll();
    AppModel::Components components;
    components.transcriptions = transcriptions;
    components.networkPath = std::move(path);
    components.crashReportStore = crashStore;
    components.crashReportsThrough = crashReports;
    model = AppModel::make(env, main, std::move(components));
  }

  void signUp() {
    auto& account = model->account();
    std::optional<AccountOutcome> outcome;
    account.startSignUp(email, password, password, [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, AccountOutcome::done());
    outcome.reset();
    account.completeSignUp(*fake->account().latestCode(email), [&](AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, AccountOutcome::done());
  }

  // Runs `work` on a thread of its own while this thread serves the main queue (a signed-in call
  // asks the account model there), and answers what it answered.
  template <typename Work>
  auto servingTheMainQueue(Work work) {
    auto running = std::async(std::launch::async, std::move(work));
    drainUntil([&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return running.get();
  }

  // The double's clock holds its own share of the test's clock: a long poll the model started may
  // still be answered after the test has gone.
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([time = clock] { return time->now(); });
  const std::string email = "zoe@example.org";
  const std::string password = "correct horse battery";
  // The watch's store and its way to the sender, made before the model as the program makes them.
  std::shared_ptr<CrashReportStore> crashStore;
  std::shared_ptr<ForwardingCrashReportSending> crashReports = std::make_shared<ForwardingCrashReportSending>();
};

}  // namespace appmodeltest
