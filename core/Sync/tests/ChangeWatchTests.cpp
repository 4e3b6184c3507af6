// The long poll of the account's changes: each change past what this computer has is told once, a
// service without the long poll ends the watch, failures pause, and a stop ends a held poll.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Sync/ChangeWatch.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"
#include "core/Sync/tests/SyncEngineProbe.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::synctest {
namespace {

// The double's waits when a hold lasts until it is stopped: a poll stays held for the test.
class EndlessDoubleWaits final : public RulesWaits {
 public:
  Duration elapsed() const override { return Duration{}; }
  void sleep(Duration, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    ++holding_;
    changed_.wait(lock, stop, [] { return false; });
    --holding_;
  }
  int holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  int holding_ = 0;
};

// An object store that answers the long poll with a scripted failure.
class RefusingChangeWaits final : public ServiceClient, public ObjectService {
 public:
  explicit RefusingChangeWaits(ServiceError error) : error_(std::move(error)) {}
  ObjectService& objects() override { return *this; }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return serviceUnreachable();
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return serviceUnreachable();
  }
  ServiceResult<std::int64_t> awaitChanges(const std::string&, std::int64_t after, std::int64_t waitSeconds,
                                           std::stop_token) override {
    std::lock_guard lock(mutex_);
    ++asked_;
    waits_.push_back(waitSeconds);
    if (healed_) return after;  // nothing new, at once
    return std::unexpected(error_);
  }
  void heal() {
    std::lock_guard lock(mutex_);
    healed_ = true;
  }
  void cut() {
    std::lock_guard lock(mutex_);
    healed_ = false;
  }
  int asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  // The hold each poll asked for, in order.
  std::vector<std::int64_t> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  ServiceError error_;
  mutable std::mutex mutex_;
  int asked_ = 0;
  std::vector<std::int64_t> waits_;
  bool healed_ = false;
};

class ChangeWatchTest : public testing::DataTest {
 protected:
  void SetUp() override {
    token_ = ada_.token;
    upload_ = [this](int n) { return storeDetails(ada_, base::UUID::random(), 0, "sealed " + std::to_string(n)); };
  }

  ChangeWatch::Setup setupOn(std::shared_ptr<ServiceClient> on) {
    return ChangeWatch::Setup{.service = std::move(on),
                              .authorize = [token = token_](const SyncSetup::Body& body) { return body(token); },
                              .revisionHeld = [this] { return held_.load(); },
                              .changed =
                                  [this] {
                                    std::lock_guard lock(mutex_);
                                    ++told_;
                                    changed_.notify_all();
                                  },
                              .reached = [this] { ++reached_; },
                              .lost = [this] { ++lost_; },
                              .sleeper = sleeper,
                              .waitSeconds = 25};
  }
  bool toldAtLeast(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return told_ >= count; });
  }
  int told() {
    std::lock_guard lock(mutex_);
    return told_;
  }
  std::vector<std::string> polls() const {
    std::vector<std::string> paths;
    for (const auto& request : service->requests())
      if (request.path.starts_with("/v1/changes/wait")) paths.push_back(request.path);
    return paths;
  }

  Person ada_ = person("ada@example.com");
  std::string token_;
  std::function<std::int64_t(int)> upload_;
  std::atomic<std::int64_t> held_{0};
  std::shared_ptr<SteppedSleeper> sleeper = std::make_shared<SteppedSleeper>();
  std::mutex mutex_;
  std::condition_variable changed_;
  int told_ = 0;
  std::atomic<int> reached_{0};
  std::atomic<int> lost_{0};
};

TEST_F(ChangeWatchTest, EachChangePastWhatThisComputerHasIsToldOnceAndTheNextPollAsksPastIt) {
  const auto first = upload_(1);
  ChangeWatch watch(setupOn(service));
  watch.start();
  // Behind the account from the start: told at once, then held past the revision it was told.
  ASSERT_TRUE(toldAtLeast(1));
  ASSERT_TRUE(testsupport::eventually([&] { return polls().size() == 2; }));
  EXPECT_EQ(polls(), (std::vector<std::string>{"/v1/changes/wait?after=0&wait=25",
                                               "/v1/changes/wait?after=" + std::to_string(first) + "&wait=25"}));
  EXPECT_EQ(told(), 1) << "the pass it started has not taken the change in yet: told once all the same";

  // Another computer's change ends the hold; this computer's pass takes it in meanwhile.
  const auto second = upload_(2);
  ASSERT_TRUE(toldAtLeast(2));
  held_ = second;
  ASSERT_TRUE(testsupport::eventually([&] { return polls().size() == 3; }));
  EXPECT_EQ(polls().back(), "/v1/changes/wait?after=" + std::to_string(second) + "&wait=25");
  EXPECT_EQ(told(), 2);
  EXPECT_TRUE(watch.isRunning());
  EXPECT_FALSE(probeOf(watch).serviceLacksIt());
}

TEST_F(ChangeWatchTest, AStopEndsAHeldPollAndTheWatchJoinsItsThreadWhenItGoes) {
  auto endless = std::make_shared<EndlessDoubleWaits>();
  service->setWaits(endless);
  auto watch = std::make_unique<ChangeWatch>(setupOn(service));
  watch->start();
  ASSERT_TRUE(testsupport::eventually([&] { return endless->holding() == 1; }));
  watch->stop();
  EXPECT_FALSE(watch->isRunning());
  // Started again while the stopped poll may still unwind: a new poll is held beside it.
  watch->start();
  ASSERT_TRUE(testsupport::eventually([&] { return endless->holding() >= 1 && polls().size() == 2; }));
  // Held for good unless stopped: going returns only because every poll ended at its stop.
  watch.reset();
  EXPECT_EQ(endless->holding(), 0);
  EXPECT_EQ(told(), 0);
}

TEST_F(ChangeWatchTest, AServiceWithoutTheLongPollEndsTheWatchAndFailuresPauseLongerEachTime) {
  struct Case {
    const char* what;
    ServiceError error;
    bool lacking;
  } cases[] = {
      {"an unknown route", ServiceRefused{404, "request.not_found", {}}, true},
      {"a method it does not take", ServiceRefused{405, "request.failed", {}}, true},
      {"not built", ServiceRefused{501, "request.failed", {}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto refusing = std::make_shared<RefusingChangeWaits>(c.error);
    ChangeWatch watch(setupOn(refusing));
    watch.start();
    ASSERT_TRUE(testsupport::eventually([&] { return probeOf(watch).serviceLacksIt(); }));
    EXPECT_EQ(refusing->asked(), 1);
    EXPECT_TRUE(sleeper->pending().empty());
  }

  // Unreachable (or any other refusal): asked again after 1 s, 2 s, 4 s...
  auto unreachable = std::make_shared<RefusingChangeWaits>(ServiceUnreachable{});
  ChangeWatch watch(setupOn(unreachable));
  watch.start();
  for (double pause : {1.0, 2.0, 4.0, 8.0}) {
    ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{pause}; }))
        << pause;
    sleeper->advanceSeconds(pause);
  }
  EXPECT_TRUE(testsupport::eventually([&] { return unreachable->asked() == 5; }));
  EXPECT_FALSE(probeOf(watch).serviceLacksIt());
  EXPECT_EQ(told(), 0);
}

// A poll answered after polls that got none says the service is there again, once, so the record
// loop leaves the backoff it waits out; answers while nothing failed say nothing of it.
TEST_F(ChangeWatchTest, AnAnswerAfterFailedPollsTellsOnceThatTheServiceIsThereAgain) {
  auto cut = std::make_shared<RefusingChangeWaits>(ServiceUnreachable{});
  ChangeWatch watch(setupOn(cut));
  watch.start();
  for (double pause : {1.0, 2.0}) {
    ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{pause}; }))
        << pause;
    EXPECT_EQ(reached_.load(), 0) << "not while the polls fail";
    sleeper->advanceSeconds(pause);
  }
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{4}; }));
  cut->heal();
  sleeper->advanceSeconds(4);
  // An answer of nothing new at once is asked again only after a pause: the watch waits there.
  ASSERT_TRUE(testsupport::eventually([&] { return reached_.load() == 1 && sleeper->pending().size() == 1; }));
  sleeper->advanceSeconds(60);
  ASSERT_TRUE(testsupport::eventually([&] { return cut->asked() >= 5 && sleeper->pending().size() == 1; }));
  EXPECT_EQ(reached_.load(), 1) << "told once, at the first answer";
  EXPECT_EQ(told(), 0) << "nothing changed";
  // Each poll after one that got no answer asks for an answer at once, so the heal is known at the
  // first poll after it rather than after a hold; the held poll comes back once one is answered.
  const auto waits = cut->waits();
  ASSERT_GE(waits.size(), 5u);
  EXPECT_EQ(std::vector<std::int64_t>(waits.begin(), waits.begin() + 5), (std::vector<std::int64_t>{25, 0, 0, 0, 25}));
}

// The first poll that gets no answer after one that did says the service may be gone, once for each
// outage, so that a pass finds out while nothing else asks the service.
TEST_F(ChangeWatchTest, AFailedPollAfterAnAnsweredOneTellsOnceThatTheServiceMayBeGone) {
  auto cut = std::make_shared<RefusingChangeWaits>(ServiceUnreachable{});
  cut->heal();
  ChangeWatch watch(setupOn(cut));
  watch.start();
  auto pollsAsked = 0;
  // Lets the one pause the watch waits in run out, once it waits there after one more poll.
  auto nextPoll = [&] {
    ASSERT_TRUE(testsupport::eventually([&] { return cut->asked() > pollsAsked && sleeper->pending().size() == 1; }));
    pollsAsked = cut->asked();
    sleeper->advanceSeconds(sleeper->pendingSeconds().front());
  };
  ASSERT_NO_FATAL_FAILURE(nextPoll());
  EXPECT_EQ(lost_.load(), 0) << "not while the service answers";
  for (int outage = 1; outage <= 2; ++outage) {
    cut->cut();
    for (int failed = 0; failed < 3; ++failed) ASSERT_NO_FATAL_FAILURE(nextPoll());
    EXPECT_EQ(lost_.load(), outage) << "told once, at the first failed poll";
    cut->heal();
    ASSERT_NO_FATAL_FAILURE(nextPoll());
    ASSERT_NO_FATAL_FAILURE(nextPoll());
    EXPECT_EQ(reached_.load(), outage);
  }
}

TEST_F(ChangeWatchTest, PollsThatGetNoAnswerAreAskedAgainWithinTenSecondsHoweverLongTheyFail) {
  auto cut = std::make_shared<RefusingChangeWaits>(ServiceUnreachable{});
  ChangeWatch watch(setupOn(cut));
  watch.start();
  for (double pause : {1.0, 2.0, 4.0, 8.0, 10.0, 10.0}) {
    ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{pause}; }))
        << pause;
    sleeper->advanceSeconds(pause);
  }
  // The network comes back during the pause after the seventh failed poll.
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{10}; }));
  cut->heal();
  sleeper->advanceSeconds(10);
  ASSERT_TRUE(testsupport::eventually([&] { return reached_.load() == 1; }))
      << "known at the first poll after the heal";
}

}  // namespace
}  // namespace tallowmere::synctest
