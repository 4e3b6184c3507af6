// The background senders over the wire: the usage-event sender and the crash-report sender talking
// to the service double's loopback HTTPS front through the program's own client over libcurl. The
// events of the signed-in account go with its token and are stored as its; the account turning
// usage reporting off reaches the sender; a crash report is stored once, and one the service
// refuses as malformed is dropped rather than sent again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/App/EventsSender.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesIntake.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"

namespace {

using tallowmere::CrashReportSender;
using tallowmere::EventsSender;

constexpr const char* frontAccountID = "D0000000-0000-4000-8000-000000000001";
constexpr const char* frontDeviceID = "D0000000-0000-4000-8000-000000000002";

// Reports every level as disabled and drops what is written, so the senders' log lines stay out of
// the test output.
class QuietFrontSendersLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// One signed-up account on the service double, one event queue in a folder of its own, and senders
// whose surroundings are plain lambdas. No test waits for a timer: each calls sendOnce itself and
// looks at the outcome and at what the service stored.
class SendersOverTheFront : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("front-senders-" + base::UUID::random().text());
    std::filesystem::create_directories(folder);
    // Both senders' authorize lambdas hand this token on, so an empty one fails the test here.
    token = reached.signUp(email, frontAccountID, frontDeviceID);
    ASSERT_FALSE(token.empty());
    events = std::make_shared<tallowmere::Events>(
        tallowmere::Events::Setup{.queueFile = folder / "event-queue.jsonl",
                                  .fileUserID = base::UUID::random(),
                                  .context =
                                      [this] {
                                        tallowmere::EventContext context;
                                        context.platform = "linux";
                                        // recordEvents sets the account under the same lock before
                                        // it records, so each event carries the account that call
                                        // named.
                                        std::lock_guard guard(lock);
                                        context.accountID = recordingAccount;
                                        return context;
                                      },
                                  .consent = [] { return true; },
                                  .observer = {},
                                  .clock = [] { return std::chrono::system_clock::now(); },
                                  .vocabularyVersion = 8});
  }
  void TearDown() override {
    // The sender holds the events and the events keep their queue file in the folder, so they are
    // let go in that order before the folder is removed.
    sender.reset();
    events.reset();
    std::filesystem::remove_all(folder);
  }

  // The program's client to the front, held by the test's fixture.
  std::shared_ptr<tallowmere::ServiceClient> client() {
    // An aliasing pointer with no owner: it never deletes the client, which belongs to the
    // fixture's front and must not be used after it.
    return std::shared_ptr<tallowmere::ServiceClient>(std::shared_ptr<void>{}, &reached.client());
  }
  std::shared_ptr<marlowgate::Log> log() {
    return std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
        std::make_shared<QuietFrontSendersLog>());
  }
  std::shared_ptr<EventsSender> makeEventsSender() {
    // Consent is given, and the after lambda drops its callback, so a retry put off for later
    // never runs. The random source is fixed at 0.5, so what is derived from it does not vary
    // between runs.
    sender = EventsSender::make({
        .events = events,
        .service = client(),
        .consent = [] { return true; },
        .signedInAccount = [] { return base::UUID::fromText(frontAccountID); },
        .authorize = [this](const EventsSender::Send& send) { return send(token); },
        .accountTurnedOff =
            [this] {
              std::lock_guard guard(lock);
              ++accountTurnedOff;
            },
        .log = log(),
        .now = [] { return std::chrono::system_clock::now(); },
        .after = [](double, std::function<void()>) {},
        .random = [] { return 0.5; },
        .path = std::make_shared<tallowmere::NoNetworkPath>(),
        .networkReturned = {},
    });
    return sender;
  }
  void recordEvents(int count, std::optional<base::UUID> account) {
    {
      // The lock ends with this block: the context lambda takes the same non-recursive mutex, and
      // holding it through record or flush could deadlock.
      std::lock_guard guard(lock);
      recordingAccount = account;
    }
    for (int i = 0; i < count; ++i) events->record(tallowmere::events::recordingDeleted(i));
    events->flush();
  }
  int turnedOffCalls() {
    std::lock_guard guard(lock);
    return accountTurnedOff;
  }

  // Declared first, so destroyed last: the clients handed out point into it without owning it.
  tallowmere::testing::FrontReached reached{true};
  const std::string email = "front@example.org";
  std::string token;
  std::filesystem::path folder;
  std::mutex lock;
  std::optional<base::UUID> recordingAccount;
  int accountTurnedOff = 0;
  std::shared_ptr<tallowmere::Events> events;
  std::shared_ptr<EventsSender> sender;
};

TEST_F(SendersOverTheFront, TheAccountsEventsAreStoredAsItsAndOthersGoWithoutAToken) {
  recordEvents(2, std::nullopt);
  recordEvents(3, base::UUID::fromText(frontAccountID));
  // The local name hides the fixture's queue, hence this->events below for the queue and plain
  // events for the sender.
  auto& events = *makeEventsSender();
  std::vector<std::size_t> outcomes;
  // One send need not empty the queue, since events with and without an account differ in whether
  // a token goes along. The bound of four ends the loop even if the count stops falling.
  for (int step = 0; step < 4 && this->events->count() > 0; ++step) {
    const auto outcome = events.sendOnce();
    ASSERT_TRUE(std::holds_alternative<EventsSender::Stored>(outcome)) << outcome.index();
  }
  EXPECT_EQ(this->events->count(), 0);
  const auto stored = reached.service->intake().storedEvents();
  ASSERT_EQ(stored.size(), 5u);
  // Of the 2 + 3 events recorded, the three that carry this account ID as text are counted; a
  // missing or non-text accountID is passed over.
  int ofTheAccount = 0;
  for (const auto& event : stored)
    if (auto id = event.find("accountID");
        id != event.end() && id->second.string() && *id->second.string() == frontAccountID)
      ++ofTheAccount;
  EXPECT_EQ(ofTheAccount, 3);
  EXPECT_EQ(events.rejectedSinceLaunch(), 0);
  EXPECT_TRUE(events.lastStoredAt().has_value());
}

TEST_F(SendersOverTheFront, AnAccountWithUsageReportingOffStopsTheSender) {
  // Set on the service only, so the sender learns of it from the answer to its send: it gives
  // TurnedOffByAccount, calls accountTurnedOff once, and nothing is stored.
  reached.service->account().setUsageReportingOf(email, false);
  recordEvents(2, base::UUID::fromText(frontAccountID));
  auto& events = *makeEventsSender();
  EXPECT_TRUE(std::holds_alternative<EventsSender::TurnedOffByAccount>(events.sendOnce()));
  EXPECT_EQ(turnedOffCalls(), 1);
  EXPECT_TRUE(reached.service->intake().storedEvents().empty());
}

TEST_F(SendersOverTheFront, ACrashReportIsStoredOnceAndAMalformedOneIsDropped) {
  auto store = std::make_shared<tallowmere::CrashReportStore>(folder, base::UUID::random());
  auto stripped = crashtest::stallAt("A0000000-0000-4000-8000-000000000001", "2026-03-01T10:00:00.000+00:00");
  stripped.osVersion = "Linux Debian GNULinux 12.0.0";  // as the stripper leaves it: no slash
  store->add({stripped});
  auto malformed = crashtest::stallAt("A0000000-0000-4000-8000-000000000002", "2026-03-01T10:00:01.000+00:00");
  malformed.osVersion = "left /home/zoe in it";  // a path: the service refuses the report as invalid
  store->add({malformed});
  // Declared before the sender, which gets a pointer that does not own it, so the clock outlives
  // that sender.
  base::ManualClock clock;
  auto crashes = CrashReportSender::make({
      .store = store,
      .service = client(),
      .consent = [] { return true; },
      .signedIn = [] { return true; },
      .authorize = [this](const CrashReportSender::Call& call) { return call(token); },
      .accountTurnedOff = [] {},
      .log = log(),
      .clock = std::shared_ptr<base::Clock>(std::shared_ptr<void>{}, &clock),
      .run = [](std::function<void()> drain) { drain(); },
      .after = [](double, std::function<void()>) {},
      .random = [] { return 0.5; },
      .termsAgreed = nullptr,
      .mayWait = nullptr,
  });
  // One report per call, in the order added: the first is stored, the second is refused with 400,
  // and the third call finds nothing because a refused report leaves the store as well.
  EXPECT_EQ(crashes->sendOnce(), CrashReportSender::Outcome(CrashReportSender::Sent{}));
  EXPECT_EQ(crashes->sendOnce(), CrashReportSender::Outcome(CrashReportSender::Refused{400}));
  EXPECT_EQ(crashes->sendOnce(), CrashReportSender::Outcome(CrashReportSender::NothingToSend{}));
  ASSERT_EQ(reached.service->intake().storedCrashReports().size(), 1u);
  EXPECT_EQ(reached.service->intake().storedCrashReports().front().reportID.text(),
            "A0000000-0000-4000-8000-000000000001");
  // The refused report is not counted as sent: two were added, one sent, none left.
  EXPECT_EQ(crashes->sentSinceLaunch(), 1);
  EXPECT_EQ(store->count(), 0);
}

}  // namespace
