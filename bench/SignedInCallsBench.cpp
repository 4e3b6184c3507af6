// Fifty signed-in keys reads at once through the account model, the program's HTTPS client and the
// service double's loopback front: once with a fresh access token, once just after it expired. The
// expired round pays one shared refresh before the fifty reads, which the account sends only once
// it has the new token; the goal is at most 1.3 times the fresh round, the two taking turns in one
// run. The counter "refreshesPerExpiredRound" must stay at 1, and "requestsPerExpiredRound" at one
// more than "requestsPerFreshRound".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "base/UUID.hpp"
#include "bench/BenchMainQueue.hpp"
#include "bench/PairedRounds.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;

constexpr int signedInBenchCallers = 50;

using SignedInBenchMainQueue = benchsupport::BenchMainQueue;

// One signed-in account on this computer, against the double behind its front.
struct SignedInBenchAccount {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("signed-in-bench-" + base::UUID::random().text());
  SignedInBenchMainQueue main;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  platform::DoubleFront front{fake};
  std::shared_ptr<HttpsServiceClient> client;
  std::shared_ptr<AccountModel> model;

  SignedInBenchAccount() {
    std::filesystem::create_directories(folder);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = front.certificateFile();
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
    auto env = AppEnvironment::make(folder, std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1", "1", "", false},
                                    false, [clock = clock] { return clock->now(); });
    env.clock = std::make_shared<SystemClock>(clock);
    env.account.service = client;
    model = AccountModel::make(
        env, [] {}, main);
  }
  ~SignedInBenchAccount() {
    model.reset();
    std::filesystem::remove_all(folder);
  }

  bool signUp() {
    auto await = [&](const std::function<void(AccountModel::Done)>& start) {
      std::optional<AccountOutcome> got;
      start([&](AccountOutcome outcome) { got = outcome; });
      main.runUntil([&] { return got.has_value(); });
      return *got;
    };
    const std::string email = "bench@example.org";
    const std::string password = "correct horse battery staple";
    if (await([&](auto done) { model->startSignUp(email, password, password, done); }) != AccountOutcome::done())
      return false;
    auto code = fake->account().latestCode(email);
    return code && await([&](auto done) { model->completeSignUp(*code, done); }) == AccountOutcome::done();
  }

  // Fifty keys reads at once, each on its own thread; true when every one answered.
  bool fiftyReads() {
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> callers;
    callers.reserve(signedInBenchCallers);
    for (int i = 0; i < signedInBenchCallers; ++i) {
      callers.emplace_back([&] {
        if (!model->authorized(AccountCalls::keys(client))) ++failed;
        ++answered;
        main.post([] {});
      });
    }
    main.runUntil([&] { return answered.load() == signedInBenchCallers; });
    for (auto& caller : callers) caller.join();
    return failed.load() == 0;
  }

  // One keys read on a thread of its own, as one of the fifty; true when it answered.
  bool oneRead() {
    std::atomic<bool> answered{false};
    bool read = false;
    std::thread caller([&] {
      read = model->authorized(AccountCalls::keys(client)).has_value();
      answered = true;
      main.post([] {});
    });
    main.runUntil([&] { return answered.load(); });
    caller.join();
    return read;
  }

  int requests() const { return int(fake->requests().size()); }

  int refreshRequests() const {
    int count = 0;
    for (const auto& request : fake->requests())
      if (request.path == "/v1/sessions/refresh") ++count;
    return count;
  }
};

// The expired round beside the fresh one on the same account, taking turns: each expired round
// starts past the access token's lifetime, each fresh one with the token the last refresh gave.
void FiftySignedInKeysReadsJustAfterTheTokenExpired(benchmark::State& state) {
  SignedInBenchAccount account;
  if (!account.signUp()) return state.SkipWithError("the account could not be made");
  const int refreshesBefore = account.refreshRequests();
  int expiredRounds = 0;
  int freshRounds = 0;
  std::int64_t expiredRequests = 0, freshRequests = 0;
  int requestsBefore = 0;
  const auto reads = [&] {
    if (!account.fiftyReads()) state.SkipWithError("a signed-in read failed");
  };
  bench::runPaired(state,
                   {.step = reads,
                    .prepare =
                        [&] {
                          account.clock->advance(std::chrono::seconds(AccountRules::accessSeconds + 1));
                          ++expiredRounds;
                          requestsBefore = account.requests();
                        },
                    .tidy = [&] { expiredRequests += account.requests() - requestsBefore; }},
                   {.step = reads,
                    .prepare =
                        [&] {
                          ++freshRounds;
                          requestsBefore = account.requests();
                        },
                    .tidy = [&] { freshRequests += account.requests() - requestsBefore; }},
                   {.rounds = 9, .roundSeconds = 0.5, .goal = 1.3});
  // One shared refresh for each expired round, none for a fresh one; each read sent once.
  state.counters["refreshesPerExpiredRound"] =
      double(account.refreshRequests() - refreshesBefore) / std::max(1, expiredRounds);
  state.counters["requestsPerExpiredRound"] = double(expiredRequests) / std::max(1, expiredRounds);
  state.counters["requestsPerFreshRound"] = double(freshRequests) / std::max(1, freshRounds);
}
BENCHMARK(FiftySignedInKeysReadsJustAfterTheTokenExpired)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the expired round cannot do without: one request to the service (its refresh) before the
// fifty reads can go. Beside it, a fresh round that sends one read first and the fifty once it
// answered: the same requests, one after the other in the same order, with no refresh to share.
void FiftySignedInKeysReadsJustAfterTheTokenExpiredBesideOneReadAndFifty(benchmark::State& state) {
  SignedInBenchAccount account;
  if (!account.signUp()) return state.SkipWithError("the account could not be made");
  const auto reads = [&] {
    if (!account.fiftyReads()) state.SkipWithError("a signed-in read failed");
  };
  bench::runPaired(state,
                   {.step = reads,
                    .prepare = [&] { account.clock->advance(std::chrono::seconds(AccountRules::accessSeconds + 1)); }},
                   {.step =
                        [&] {
                          if (!account.oneRead()) state.SkipWithError("a signed-in read failed");
                          reads();
                        }},
                   {.rounds = 9, .roundSeconds = 0.5, .bounds = "FiftySignedInKeysReadsJustAfterTheTokenExpired"});
}
BENCHMARK(FiftySignedInKeysReadsJustAfterTheTokenExpiredBesideOneReadAndFifty)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
