// A whole sign-in against the in-process service double beside Argon2id alone at the standard
// costs, and the longest the main thread was held by one step of the sign-in. The password's
// stretching dominates a sign-in; everything else, the service included, should add little, and
// the main thread should never wait for either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "base/Random.hpp"
#include "base/UUID.hpp"
#include "bench/BenchMainQueue.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;
using BenchClock = std::chrono::steady_clock;

const std::string benchPassword = "correct horse battery staple";
const std::string benchEmail = "bench@example.org";

using TimedMainQueue = benchsupport::BenchMainQueue;

void Argon2idAtTheStandardCosts(benchmark::State& state) {
  auto salt = base::randomBytes(16);
  for (auto _ : state) benchmark::DoNotOptimize(KeyDerivation::derive(benchPassword, salt, KDFParameters::standard()));
}
BENCHMARK(Argon2idAtTheStandardCosts)->Unit(benchmark::kMillisecond)->UseRealTime();

void SignInAgainstTheInProcessDouble(benchmark::State& state) {
  auto folder = std::filesystem::temp_directory_path() / ("account-bench-" + base::UUID::random().text());
  std::filesystem::create_directories(folder);
  TimedMainQueue main;
  auto clock = std::make_shared<base::ManualClock>();
  auto fake = std::make_shared<FakeService>([clock] { return clock->now(); });
  auto env = AppEnvironment::make(folder, std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                                  std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1", "1", "", false},
                                  false, [clock] { return clock->now(); });
  env.clock = std::make_shared<SystemClock>(clock);
  env.account.service = fake;
  env.account.accountKeys = std::make_shared<FakeKeychainCloud::LocalOnly>();
  {
    auto held = AccountModel::make(
        env, [] {}, main);
    AccountModel& model = *held;
    auto await = [&](const std::function<void(AccountModel::Done)>& start) {
      std::optional<AccountOutcome> got;
      start([&](AccountOutcome outcome) { got = outcome; });
      main.runUntil([&] { return got.has_value(); });
      return *got;
    };
    await([&](auto done) { model.startSignUp(benchEmail, benchPassword, benchPassword, done); });
    auto code = fake->account().latestCode(benchEmail);
    if (!code || await([&](auto done) { model.completeSignUp(*code, done); }) != AccountOutcome::done()) {
      state.SkipWithError("the account could not be made");
      return;
    }
    BenchClock::duration longest{};
    std::chrono::nanoseconds longestWorked{}, busiest{};
    long longestWaits = 0, longestPreemptions = 0;
    for (auto _ : state) {
      state.PauseTiming();
      model.endLocally();
      main.resetSteps();
      state.ResumeTiming();
      if (await([&](auto done) { model.signIn(benchEmail, benchPassword, done); }) != AccountOutcome::done()) {
        state.SkipWithError("the sign-in failed");
        break;
      }
      if (main.longest > longest) {
        longest = main.longest;
        longestWorked = main.longestWorked;
        longestWaits = main.longestWaits;
        longestPreemptions = main.longestPreemptions;
      }
      busiest = std::max(busiest, main.busiest);
    }
    auto ms = [](auto duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
    state.counters["longestMainStepMs"] = ms(longest);
    // Its processor time, and the most any one step took: far below the longest step's length,
    // the length was the thread waiting for a processor, not working.
    state.counters["longestMainStepCpuMs"] = ms(longestWorked);
    state.counters["busiestMainStepCpuMs"] = ms(busiest);
    // How the longest step gave up the processor: waiting for something, or preempted.
    state.counters["longestMainStepWaits"] = double(longestWaits);
    state.counters["longestMainStepPreempted"] = double(longestPreemptions);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(SignInAgainstTheInProcessDouble)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
