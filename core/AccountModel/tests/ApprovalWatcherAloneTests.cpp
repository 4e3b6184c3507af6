// The approval watcher of a signed-in computer alone, over a service whose answers each test
// writes and pauses the test holds: how it backs off while the service cannot be reached, how it
// waits when a poll brings nothing new, how an offer lost on the way is made again with a new code,
// and that a stop during a long poll drops what that poll brings. Also, on the new computer's
// side, what happens when the key it was granted cannot be kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;
using namespace std::chrono_literals;

// Pauses that return at once while `allowed` lasts and then hold until the watcher stops. Each
// one wakes the test's main queue, which waits for it.
class WatcherAlonePauses {
 public:
  WatcherAlonePauses(std::size_t allowed, base::MainQueue& main) : allowed_(allowed), main_(main) {}
  void pause(std::chrono::nanoseconds duration, std::stop_token stop) {
    std::unique_lock held(lock_);
    taken_.push_back(duration);
    main_.post([] {});
    changed_.wait(held, stop, [&] { return taken_.size() <= allowed_; });
  }
  std::vector<std::chrono::nanoseconds> taken() {
    std::lock_guard held(lock_);
    return taken_;
  }

 private:
  std::mutex lock_;
  std::condition_variable_any changed_;
  std::vector<std::chrono::nanoseconds> taken_;
  std::size_t allowed_;
  base::MainQueue& main_;
};

// The approving side's calls as each test writes them; every other call cannot reach the service.
class WatcherAloneService final : public ServiceClient, public ApprovalService {
 public:
  ApprovalService& approvals() override { return *this; }

  // Given the watcher's stop, as the transport is.
  std::function<ServiceResult<std::vector<PendingApproval>>(std::stop_token)> onPending;
  std::function<ServiceDone(const ApprovalOffer&)> onOffer;

  ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string&, std::int64_t,
                                                               std::stop_token stop) override {
    ++polls;
    return onPending ? onPending(std::move(stop)) : std::unexpected(ServiceError{ServiceUnreachable{}});
  }
  ServiceDone offerApproval(const std::string&, const base::UUID&, const ApprovalOffer& offer) override {
    {
      std::lock_guard held(lock);
      offers.push_back(offer);
    }
    return onOffer ? onOffer(offer) : ServiceDone{};
  }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  std::size_t offerCount() {
    std::lock_guard held(lock);
    return offers.size();
  }

  std::mutex lock;
  std::vector<ApprovalOffer> offers;
  std::atomic<int> polls = 0;
};

class ApprovalWatcherAlone : public AccountModelTest {
 protected:
  void SetUp() override {
    AccountModelTest::SetUp();
    client = watched;
    keep(sessionOf(account));
    keepKey(account);
    items().markKey(account.id);
    make();
    ASSERT_TRUE(model->state().isOpen());
  }
  void TearDown() override {
    watcher.reset();
    AccountModelTest::TearDown();
  }
  void startWatching(std::size_t pausesAllowed) {
    pauses = std::make_shared<WatcherAlonePauses>(pausesAllowed, main);
    model->approval().approvalPause = [pauses = pauses](std::chrono::nanoseconds duration, std::stop_token stop) {
      pauses->pause(duration, std::move(stop));
    };
    watcher = std::make_unique<ApprovalWatcher>(model, main);
    watcher->pollInterval = 700ms;
    watcher->longPollSeconds = 0;
    watcher->start();
    ASSERT_TRUE(watcher->isRunning());
  }
  static PendingApproval request() {
    return {base::UUID::random(), "iphone", "Pixel 8", std::chrono::system_clock::now()};
  }

  TestAccount account{"correct horse battery"};
  std::shared_ptr<WatcherAloneService> watched = std::make_shared<WatcherAloneService>();
  std::shared_ptr<WatcherAlonePauses> pauses;
  std::unique_ptr<ApprovalWatcher> watcher;
};

TEST_F(ApprovalWatcherAlone, AnUnreachableServiceIsAskedAgainAfterPausesThatDoubleUpToAMinute) {
  startWatching(8);
  main.runUntil([&] { return pauses->taken().size() >= 9; });
  const std::vector<std::chrono::nanoseconds> expected = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
  EXPECT_EQ(pauses->taken(), expected);
  const auto lines = logged("account");
  EXPECT_GE(std::count(lines.begin(), lines.end(), "approval.unreachable"), 8);
  EXPECT_EQ(watched->offerCount(), 0u);
}

TEST_F(ApprovalWatcherAlone, AnswersThatBringNothingNewWaitOnePollIntervalEach) {
  const auto pending = request();
  watched->onPending = [pending](std::stop_token) { return std::vector{pending}; };
  // Refused for good: the request is not offered again until the next start.
  watched->onOffer = [](const ApprovalOffer&) {
    return ServiceDone(std::unexpected(ServiceError{ServiceRefused{409, "approval.not_waiting", {}}}));
  };
  startWatching(3);
  main.runUntil([&] { return pauses->taken().size() >= 4; });
  const std::vector<std::chrono::nanoseconds> expected(4, 700ms);
  EXPECT_EQ(pauses->taken(), expected) << "no spinning on the same answer";
  EXPECT_EQ(watched->offerCount(), 1u);
  EXPECT_TRUE(watcher->shown().empty());
}

TEST_F(ApprovalWatcherAlone, AnOfferLostOnTheWayIsMadeAgainWithANewCode) {
  const auto pending = request();
  watched->onPending = [pending](std::stop_token) { return std::vector{pending}; };
  std::atomic<int> offered = 0;
  watched->onOffer = [&](const ApprovalOffer&) {
    if (offered++ == 0) return ServiceDone(std::unexpected(ServiceError{ServiceUnreachable{}}));
    return ServiceDone{};
  };
  startWatching(1000);
  main.runUntil([&] { return !watcher->shown().empty(); });
  ASSERT_EQ(watched->offerCount(), 2u);
  {
    std::lock_guard held(watched->lock);
    EXPECT_NE(watched->offers[0].salt, watched->offers[1].salt) << "a fresh offer, for a fresh code";
  }
  ASSERT_EQ(watcher->shown().size(), 1u);
  EXPECT_EQ(watcher->shown()[0].id, pending.id);
  EXPECT_TRUE(DeviceApproval::isWellFormed(watcher->shown()[0].code));
  EXPECT_EQ(watcher->shown()[0].deviceModel, "Pixel 8");
}

TEST_F(ApprovalWatcherAlone, AStopDuringALongPollDropsWhatThatPollBrings) {
  // Shared with the poll's own thread, which may outlive the test's steps.
  struct Gate {
    std::mutex lock;
    std::condition_variable_any opened;
    bool open = false;
    std::atomic<bool> polled = false, answered = false;
  };
  auto gate = std::make_shared<Gate>();
  const auto pending = request();
  // A service that answers late whatever the stop says.
  watched->onPending = [gate, pending, &main = main](std::stop_token) -> ServiceResult<std::vector<PendingApproval>> {
    std::unique_lock held(gate->lock);
    gate->polled = true;
    main.post([] {});
    gate->opened.wait(held, [&] { return gate->open; });
    gate->answered = true;
    return std::vector{pending};
  };
  startWatching(1000);
  main.runUntil([&] { return gate->polled.load(); });
  watcher->stop();
  EXPECT_FALSE(watcher->isRunning()) << "the stop does not wait for the service's hold";
  {
    std::lock_guard held(gate->lock);
    gate->open = true;
  }
  gate->opened.notify_all();
  // The listening queue takes the late answer and drops it.
  while (!gate->answered) std::this_thread::yield();
  main.drain();
  EXPECT_TRUE(watcher->shown().empty());
  EXPECT_EQ(watched->offerCount(), 0u) << "the late answer is dropped";
}

TEST_F(ApprovalWatcherAlone, AStopEndsALongPollsHoldAndTheWatchersEndWaitsForThePollToReturn) {
  struct Hold {
    std::mutex lock;
    std::condition_variable_any changed;
    bool holding = false, returned = false;
  };
  auto hold = std::make_shared<Hold>();
  // Holds until the watcher's stop, as the transport holds a long poll until the service answers
  // or the request is cancelled.
  watched->onPending = [hold, &main = main](std::stop_token stop) -> ServiceResult<std::vector<PendingApproval>> {
    std::unique_lock held(hold->lock);
    hold->holding = true;
    main.post([] {});
    hold->changed.wait(held, stop, [] { return false; });
    hold->returned = true;
    main.post([] {});
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  };
  auto holding = [&] {
    main.runUntil([&] {
      std::lock_guard held(hold->lock);
      return hold->holding;
    });
    std::lock_guard held(hold->lock);
    hold->holding = hold->returned = false;
  };
  auto returned = [&] {
    std::lock_guard held(hold->lock);
    return hold->returned;
  };

  startWatching(1000);
  holding();
  watcher->stop();
  main.runUntil(returned);
  EXPECT_TRUE(returned()) << "a stop ends the hold";

  // The program's quit: the end alone stops the poll and waits for it, so no thread outlives it.
  watcher->start();
  holding();
  watcher.reset();
  EXPECT_TRUE(returned()) << "the poll had returned when the watcher was gone";
  EXPECT_EQ(watched->polls.load(), 2);
}

// The new computer's side: the key the approving computer granted cannot be kept in the keyring.
class KeyringRefusingWrites final : public AccountKeyStore {
 public:
  SecretResult<std::optional<base::Bytes>> read(const base::UUID&) override { return std::optional<base::Bytes>{}; }
  SecretResult<void> write(const base::UUID&, base::ByteView) override {
    return std::unexpected(SecretFailure{SecretFailure::failed});
  }
  SecretResult<void> remove(const base::UUID&) override { return {}; }
  std::optional<Attributes> attributes(const base::UUID&) override { return std::nullopt; }
};

class ApprovalKeyNotKept : public AccountModelTest {};

TEST_F(ApprovalKeyNotKept, AGrantedKeyThatCannotBeKeptSignsTheGrantedSessionOutAndEndsAsAMismatch) {
  auto fake = std::make_shared<FakeService>([this] { return clock->now(); });
  const std::string email = "new.computer@example.org";
  auto challenge = fake->account().signUpStart(email);
  ASSERT_TRUE(challenge.has_value());
  SignUpRequest request;
  request.challengeID = *challenge;
  request.code = fake->account().latestCode(email).value_or("");
  request.accountID = base::UUID::random();
  request.signInSecret = base::bytesOf("secret");
  request.kdf = KDFParameters::standard();
  request.device = ServiceDevice{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
  ASSERT_TRUE(fake->account().signUpComplete(request));
  auto script = std::make_shared<ScriptedApprover>(AccountKey::make(), "864200");
  fake->setScriptedApprover(script);
  client = fake;
  keys = std::make_shared<KeyringRefusingWrites>();
  make();
  model->approval().approvalPause = [](std::chrono::nanoseconds, std::stop_token) {};
  model->approval().approvalPollInterval = 1ms;

  ASSERT_EQ(outcome([&](auto done) { model->approval().startApproval(email, done); }), AccountOutcome::done());
  ASSERT_EQ(outcome([&](auto done) {
              model->approval().requestApproval(fake->account().latestCode(email).value_or(""), done);
            }),
            AccountOutcome::done());
  main.runUntil([&] { return model->approval().approvalStep() == ApprovalStep::code(0); });
  const auto sessionsBefore = fake->snapshot().tables.sessions.size();
  model->approval().typeApprovalCode(script->code());
  main.runUntil([&] { return model->approval().approvalStep() == ApprovalStep::ended(ApprovalEnding::keyMismatch); });

  EXPECT_EQ(model->state(), AccountState::noAccount());
  EXPECT_FALSE(model->session().has_value());
  EXPECT_FALSE(items().session().has_value()) << "no session kept without its key";
  main.runUntil([&] { return fake->snapshot().tables.sessions.size() == sessionsBefore; });
  EXPECT_EQ(fake->snapshot().tables.sessions.size(), sessionsBefore) << "the granted session is signed out again";
  const auto storage = logged("storage");
  EXPECT_NE(std::find_if(storage.begin(), storage.end(),
                         [](const std::string& line) { return line.starts_with("storage.secrets_unavailable"); }),
            storage.end());
}

}  // namespace
