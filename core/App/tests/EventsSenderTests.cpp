/*
 * Drives the sender of queued usage events against a scripted service, with the clock, the timer
 * and the random number in the test's hands. Events are recorded into a real queue file, the
 * sender posts them in batches, and the answer decides whether they leave the queue, wait for a
 * retry or are split into smaller batches. Tests either kick the sender and let it settle, or call
 * sendOnce to see the outcome of a single post. Timers never fire by themselves: the work is kept
 * until runScheduled runs it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/App/EventsSender.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace tallowmere {
namespace {

// One post the service was asked for.
struct SenderPost {
  // Empty when the batch was posted without an account's token.
  std::optional<std::string> token;
  std::vector<base::UUID> ids;
};

// A service that answers each post with what the test's rule says; by default it accepts all.
class ScriptedEventsService final : public ServiceClient, public IntakeService {
 public:
  IntakeService& intake() override { return *this; }

  using Rule = std::function<ServiceResult<EventsAnswer>(const SenderPost&)>;

  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& token, const EventBatch& batch) override {
    SenderPost post{token, {}};
    // Takes for granted that each event carries an eventID that is a valid UUID; there is no check
    // before the value is used.
    for (const auto& event : batch.events) post.ids.push_back(*base::UUID::fromText(*event.at("eventID").string()));
    std::lock_guard guard(lock);
    // The post is noted before the rule answers, so posts that fail are counted too.
    posts.push_back(post);
    // The rule runs while the lock is held. A rule must not call sizes(), which takes the same
    // lock, and the mutex is not recursive.
    if (rule) return rule(post);
    return EventsAnswer{post.ids, {}, std::nullopt};
  }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceUnreachable{});
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceUnreachable{});
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  std::vector<std::size_t> sizes() {
    std::lock_guard guard(lock);
    std::vector<std::size_t> out;
    for (const auto& post : posts) out.push_back(post.ids.size());
    return out;
  }

  std::mutex lock;
  std::vector<SenderPost> posts;
  Rule rule;
};

class QuietSenderSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class EventsSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps tests that run side by side from sharing a queue file.
    folder = std::filesystem::temp_directory_path() / ("events-sender-" + base::UUID::random().text());
    std::filesystem::create_directories(folder);
    events = std::make_shared<Events>(Events::Setup{.queueFile = folder / "event-queue.jsonl",
                                                    .fileUserID = base::UUID::random(),
                                                    .context =
                                                        [this] {
                                                          EventContext context;
                                                          context.platform = "linux";
                                                          std::lock_guard guard(accountLock);
                                                          context.accountID = recordingAccount;
                                                          return context;
                                                        },
                                                    .consent = [] { return true; },
                                                    .observer = {},
                                                    .clock = [] { return std::chrono::system_clock::now(); },
                                                    .vocabularyVersion = 8});
  }
  void TearDown() override {
    // The sender goes first because its setup holds the events too. Only when both are released is
    // the queue's folder removed.
    sender.reset();
    events.reset();
    std::filesystem::remove_all(folder);
  }

  // Replaces any sender made before. The service is handed over here, so a test may change
  // service->rule afterwards, but a new service object needs a new sender.
  std::shared_ptr<EventsSender> make() {
    sender = EventsSender::make(EventsSender::Setup{
        .events = events,
        .service = service,
        .consent = [this] { return consent.load(); },
        .signedInAccount = [this] { return signedIn; },
        .authorize = [this](const EventsSender::Send& send) { return send("token-" + signedIn->text()); },
        .accountTurnedOff = [this] { ++accountOffCalls; },
        .log = std::make_shared<marlowgate::Log>(
            marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
            [this](const marlowgate::LogLine& line) {
              // Only the code of a log line is kept; that is what the tests compare.
              std::lock_guard guard(linesLock);
              lines.emplace_back(line.code);
            },
            std::make_shared<QuietSenderSystemLog>()),
        .now = [this] { return now; },
        .after =
            [this](double seconds, std::function<void()> work) {
              // Notes the delay and the work without waiting, so waits() can tell how long the
              // sender meant to wait.
              std::lock_guard guard(scheduledLock);
              scheduled.emplace_back(seconds, std::move(work));
            },
        .random = [] { return 0.5; },
        .path = std::make_shared<NoNetworkPath>(),
        .networkReturned = {},
    });
    return sender;
  }

  void recordMany(int count) {
    for (int i = 0; i < count; ++i) events->record(events::recordingDeleted(i));
    // Flushing here lets a test count the queue, or change recordingAccount for the next events,
    // straight after recording.
    events->flush();
  }
  std::vector<double> waits() {
    std::lock_guard guard(scheduledLock);
    std::vector<double> out;
    for (const auto& entry : scheduled) out.push_back(entry.first);
    return out;
  }
  // Runs what the sender left for later, as its timer would.
  void runScheduled() {
    std::deque<std::pair<double, std::function<void()>>> due;
    {
      std::lock_guard guard(scheduledLock);
      // The list is taken out under the lock and run outside it: the work may schedule again,
      // which takes the same lock. What it adds stays for the next call, so an hourly drain runs
      // once here and not without end.
      due.swap(scheduled);
    }
    for (auto& entry : due) entry.second();
    sender->settle();
  }
  std::vector<std::string> logged() {
    std::lock_guard guard(linesLock);
    return lines;
  }

  std::filesystem::path folder;
  std::shared_ptr<Events> events;
  std::shared_ptr<ScriptedEventsService> service = std::make_shared<ScriptedEventsService>();
  std::shared_ptr<EventsSender> sender;
  std::atomic<bool> consent = true;
  std::optional<base::UUID> signedIn;
  std::mutex accountLock;
  std::optional<base::UUID> recordingAccount;
  int accountOffCalls = 0;
  // Time stands still unless a test moves it, so lastStoredAt can be compared exactly.
  EventsSender::Date now = std::chrono::system_clock::from_time_t(1'800'000'000);
  std::mutex scheduledLock;
  std::deque<std::pair<double, std::function<void()>>> scheduled;
  std::mutex linesLock;
  std::vector<std::string> lines;
};

// The error code is the same for each refusal, so only the status and the wait asked for tell the
// cases apart.
ServiceResult<EventsAnswer> refusedWith(int status, std::optional<std::int64_t> retryAfter = std::nullopt) {
  return std::unexpected(ServiceRefused{status, "request.failed", retryAfter});
}

TEST_F(EventsSenderTest, ADrainSendsBatchAfterBatchUntilTheQueueIsEmpty) {
  recordMany(1200);
  make()->kick();
  sender->settle();
  // A post holds at most 500 events: 1200 go as 500, 500 and the 200 left over.
  EXPECT_EQ(service->sizes(), (std::vector<std::size_t>{500, 500, 200}));
  EXPECT_EQ(events->count(), 0);
  EXPECT_EQ(sender->lastStoredAt(), now);
  for (const auto& post : service->posts) EXPECT_FALSE(post.token) << "no account, no token";
}

TEST_F(EventsSenderTest, A413HalvesTheBatchAndAnEventRefusedAloneGoesAsRejected) {
  recordMany(500);
  // The event at the front of the queue is in each batch however small, so the refusals go on down
  // to a batch of one.
  const base::UUID tooLarge = events->queued().front().eventID;
  service->rule = [&](const SenderPost& post) -> ServiceResult<EventsAnswer> {
    if (std::ranges::find(post.ids, tooLarge) != post.ids.end()) return refusedWith(413);
    return EventsAnswer{post.ids, {}, std::nullopt};
  };
  make();
  std::vector<EventsSender::Outcome> outcomes;
  // Nine posts are needed: halving rounds down, from 500 through 250, 125, 62, 31, 15, 7 and 3 to
  // 1. A batch of one cannot be halved, so the ninth refusal drops the event and counts it as
  // rejected.
  for (int i = 0; i < 9; ++i) outcomes.push_back(sender->sendOnce());
  EXPECT_EQ(outcomes, (std::vector<EventsSender::Outcome>{
                          EventsSender::Halved{250}, EventsSender::Halved{125}, EventsSender::Halved{62},
                          EventsSender::Halved{31}, EventsSender::Halved{15}, EventsSender::Halved{7},
                          EventsSender::Halved{3}, EventsSender::Halved{1}, EventsSender::Stored{0, 1}}));
  EXPECT_EQ(service->sizes(), (std::vector<std::size_t>{500, 250, 125, 62, 31, 15, 7, 3, 1}));
  EXPECT_EQ(sender->rejectedSinceLaunch(), 1);
  EXPECT_EQ(events->count(), 499);  // the refused event is gone; the others wait for their turn
  // The smaller size outlives the rejection: the next post holds one event although 499 wait.
  EXPECT_EQ(sender->sendOnce(), (EventsSender::Outcome{EventsSender::Stored{1, 0}}));  // still one at a time
}

TEST_F(EventsSenderTest, FailuresWaitByRetryAfterOrBackOff) {
  struct Case {
    const char* what;
    ServiceResult<EventsAnswer> answer;
    double wait;
    const char* code;
  };
  // A Retry-After of 5 seconds is raised to the minimum of 60, and one of 3600 is taken as it is.
  // Without one, the first wait is 60 times 1.1, so 66; the factor is what the fixed random number
  // of 0.5 gives.
  const std::vector<Case> cases{
      {"Retry-After below a minute", refusedWith(503, 5), 60, "events.send_failed"},
      {"Retry-After of an hour", refusedWith(400, 3600), 3600, "events.send_failed"},
      {"over the cap without Retry-After", refusedWith(429), 66, "events.over_cap"},
      {"unreachable", std::unexpected(ServiceUnreachable{}), 66, "events.send_failed"},
      {"an answer that names none of the batch", EventsAnswer{{base::UUID::random()}, {}, std::nullopt}, 66,
       "events.send_failed"},
  };
  for (const auto& c : cases) {
    recordMany(2);
    service->rule = [&](const SenderPost&) { return c.answer; };
    EXPECT_EQ(make()->sendOnce(), (EventsSender::Outcome{EventsSender::Kept{c.wait}})) << c.what;
    EXPECT_EQ(events->count(), 2) << c.what << ": nothing left the queue";
    EXPECT_EQ(logged(), std::vector<std::string>{c.code}) << c.what;
    // A fresh queue, service and log for the next case.
    TearDown();
    // The next turn makes a new sender over the new queue, so its back-off begins at the first
    // step again. With one sender throughout, the later cases would not all wait 66 seconds.
    SetUp();
    service = std::make_shared<ScriptedEventsService>();
    // The check compares the whole list of codes, so codes from the case before must go.
    lines.clear();
  }
}

TEST_F(EventsSenderTest, ConsecutiveFailuresDoubleTheWaitUpToSixHours) {
  recordMany(1);
  service->rule = [](const SenderPost&) { return ServiceResult<EventsAnswer>(std::unexpected(ServiceUnreachable{})); };
  make();
  std::vector<double> bases;
  // Dividing by 1.1 takes out the random share and leaves the plain steps. Each sendOnce posts at
  // once although the clock stands still, so the waits hold back drains but not this call.
  for (int i = 0; i < 11; ++i) bases.push_back(std::get<EventsSender::Kept>(sender->sendOnce()).waitSeconds / 1.1);
  // The wait doubles from 60 to 15360; the next step would be 30720 and is held at 21600, which is
  // six hours.
  const std::vector<double> expected{60, 120, 240, 480, 960, 1920, 3840, 7680, 15360, 21600, 21600};
  ASSERT_EQ(bases.size(), expected.size());
  for (std::size_t i = 0; i < bases.size(); ++i) EXPECT_NEAR(bases[i], expected[i], 1e-6) << i;
}

TEST_F(EventsSenderTest, AWaitStopsDrainsUntilItsRetryKicks) {
  recordMany(3);
  bool down = true;
  service->rule = [&](const SenderPost& post) -> ServiceResult<EventsAnswer> {
    if (down) return std::unexpected(ServiceUnreachable{});
    return EventsAnswer{post.ids, {}, std::nullopt};
  };
  make()->kick();
  sender->settle();
  EXPECT_EQ(waits(), std::vector<double>{66});
  sender->kick();
  sender->settle();
  EXPECT_EQ(service->posts.size(), 1u) << "a kick in the wait asks nothing";
  down = false;
  // The clock has to move along with the timer: otherwise the retry would run at a moment that
  // still lies inside the wait.
  now += std::chrono::seconds(66);
  runScheduled();
  EXPECT_EQ(service->posts.size(), 2u);
  EXPECT_EQ(events->count(), 0);
}

TEST_F(EventsSenderTest, AnAccountThatTurnedUsageOffStopsTheDrain) {
  recordMany(3);
  // The false is the account's word that usage is off. The answer names no event as stored, so all
  // three stay queued, yet the time of the last answer is still noted.
  service->rule = [](const SenderPost&) { return ServiceResult<EventsAnswer>(EventsAnswer{{}, {}, false}); };
  EXPECT_EQ(make()->sendOnce(), (EventsSender::Outcome{EventsSender::TurnedOffByAccount{}}));
  EXPECT_EQ(accountOffCalls, 1);
  EXPECT_EQ(events->count(), 3);
  EXPECT_EQ(sender->lastStoredAt(), now);
}

TEST_F(EventsSenderTest, RejectedEventsLeaveTheQueueAndAreCounted) {
  recordMany(2);
  service->rule = [](const SenderPost& post) {
    return ServiceResult<EventsAnswer>(EventsAnswer{{}, {{post.ids[0], "bad"}, {post.ids[1], "bad"}}, std::nullopt});
  };
  EXPECT_EQ(make()->sendOnce(), (EventsSender::Outcome{EventsSender::Stored{0, 2}}));
  EXPECT_EQ(events->count(), 0);
  EXPECT_EQ(sender->rejectedSinceLaunch(), 2);
  // Two events rejected in one answer make a single log line, while the counter goes up by two.
  EXPECT_EQ(logged(), std::vector<std::string>{"events.event_rejected"});
}

TEST_F(EventsSenderTest, WithoutConsentNothingIsSent) {
  recordMany(2);
  consent = false;
  make()->kick();
  sender->settle();
  // Consent is asked for on both ways in: the kick above posts nothing, and a direct sendOnce says
  // that it is not allowed. The events stay in the queue.
  EXPECT_EQ(sender->sendOnce(), (EventsSender::Outcome{EventsSender::NotAllowed{}}));
  EXPECT_TRUE(service->posts.empty());
  EXPECT_EQ(events->count(), 2);
}

TEST_F(EventsSenderTest, TurningOffSendsOnlyTheNewestTurnedOffEventThenEmptiesTheQueue) {
  // An older event of the same kind lies at the front, so the test can tell that the newest one is
  // picked and not the first found.
  events->record(events::usageReportingTurnedOff());
  recordMany(2);
  events->record(events::usageReportingTurnedOff());
  events->flush();
  const base::UUID newest = events->queued().back().eventID;
  service->rule = [](const SenderPost&) { return ServiceResult<EventsAnswer>(std::unexpected(ServiceUnreachable{})); };
  make()->turnedOff(true);
  sender->settle();
  ASSERT_EQ(service->posts.size(), 1u);
  EXPECT_EQ(service->posts[0].ids, std::vector<base::UUID>{newest});
  EXPECT_EQ(events->count(), 0) << "emptied although the post failed";
  EXPECT_TRUE(sender->stopped());
  EXPECT_TRUE(waits().empty()) << "no retry follows";

  recordMany(2);
  // With false not even the turned-off event is posted; the queue is just emptied.
  sender->turnedOff(false);
  sender->settle();
  EXPECT_EQ(service->posts.size(), 1u);
  EXPECT_EQ(events->count(), 0);

  recordMany(2);
  // The service accepts again, so the unchanged number of posts below comes from the discarded
  // queue and not from a failure.
  service->rule = nullptr;
  sender->turnedOn();
  sender->settle();
  EXPECT_FALSE(sender->stopped());
  EXPECT_EQ(service->posts.size(), 1u) << "turning on discards what was queued";
}

TEST_F(EventsSenderTest, EachBatchHoldsOneAccountsEventsWithOnlyItsOwnToken) {
  const base::UUID first = base::UUID::random(), second = base::UUID::random();
  recordingAccount = first;
  recordMany(2);
  recordingAccount = second;
  recordMany(3);
  recordingAccount = std::nullopt;
  recordMany(1);
  // Only the second account is signed in. Its three events go with its token; those of the first
  // account and those without one are posted too, but with none.
  signedIn = second;
  make()->kick();
  sender->settle();
  // Batches follow the queue's order and break where the account changes, so six events that would
  // fit in one post take three.
  ASSERT_EQ(service->sizes(), (std::vector<std::size_t>{2, 3, 1}));
  EXPECT_EQ(service->posts[0].token, std::nullopt) << "another account's events go without a token";
  EXPECT_EQ(service->posts[1].token, "token-" + second.text());
  EXPECT_EQ(service->posts[2].token, std::nullopt);
  EXPECT_EQ(events->count(), 0);
}

TEST_F(EventsSenderTest, StartingTwiceKeepsOneHourlyDrain) {
  make()->start();
  sender->start();
  sender->settle();
  // The second start adds no timer; two entries here would mean two drains an hour.
  EXPECT_EQ(waits(), std::vector<double>{3600});
  recordMany(2);
  runScheduled();
  EXPECT_EQ(service->sizes(), std::vector<std::size_t>{2});
  EXPECT_EQ(waits(), std::vector<double>{3600}) << "the next hour is set";
  sender->stop();
  sender->settle();
  recordMany(1);
  // The timer set before the stop is still in the list and its work does run, but it must find the
  // sender stopped and post nothing.
  runScheduled();
  EXPECT_EQ(service->posts.size(), 1u) << "stopped: the hour passes without a drain";
}

}  // namespace
}  // namespace tallowmere
