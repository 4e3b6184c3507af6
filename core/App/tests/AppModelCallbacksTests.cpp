// What each callback the model installs starts and ends, over the real components and the
// in-process service double: one case per callback, each on a fresh model that launched as the
// program launches (the program's own senders over a network path, the crash-report store of the
// program's watch).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/EventsSender.hpp"
#include "core/App/tests/AppModelDoubleFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesIntake.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace appmodeltest {
namespace {

class AppModelCallbacksTest;

struct CallbackCase {
  const char* name;
  // Before the model is made (what an earlier run left).
  std::function<void(AppModelCallbacksTest&)> before;
  std::function<void(AppModelCallbacksTest&)> act;
  std::function<void(AppModelCallbacksTest&)> expect;
};

class AppModelCallbacksTest : public AppModelOnTheDoubleTest, public ::testing::WithParamInterface<CallbackCase> {
 public:
  // What the cases reach of the fixtures.
  using AppModelOnTheDoubleTest::crashReports;
  using AppModelOnTheDoubleTest::crashStore;
  using AppModelOnTheDoubleTest::email;
  using AppModelOnTheDoubleTest::fake;
  using AppModelOnTheDoubleTest::signUp;
  using AppModelTest::drainUntil;
  using AppModelTest::main;
  using AppModelTest::model;

  void launchAsTheProgram() {
    settingsStore->setBoolean(true, "syncOn");
    auto env = doubleEnvironment();
    env.account.syncRunsOnItsOwn = false;  // the engine is made; its loops are not this test's
    launchOnTheDouble(env, path);
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
    main.drain();
  }
  EventsSender& events() { return *std::dynamic_pointer_cast<EventsSender>(model->senders().eventsSender()); }
  EventsSender::Outcome sendEventsOnce() {
    return servingTheMainQueue([&] { return events().sendOnce(); });
  }
  void settleEvents() {
    servingTheMainQueue([&] { events().settle(); });
  }
  // The names of the events the service stored after the first `count`, in the order it stored them.
  std::vector<std::string> eventNamesStoredSince(std::size_t count) const {
    std::vector<std::string> names;
    const auto stored = fake->intake().storedEvents();
    for (std::size_t index = count; index < stored.size(); ++index) {
      const auto field = stored[index].find("name");
      const auto* name = field == stored[index].end() ? nullptr : field->second.string();
      names.push_back(name ? *name : std::string("(no name)"));
    }
    return names;
  }
  bool allows(TallowmerePurpose purpose) const {
    return model->environment().consentLedger->allows(purposeID(purpose));
  }
  bool toldSignedOutByService() const {
    for (const auto& shown : notifier->shown())
      if (std::holds_alternative<AppNotification::SignedOutByService>(shown.value)) return true;
    return false;
  }
  void addCrashReport() {
    auto report = crashtest::stallAt("A0000000-0000-4000-8000-000000000001", "2026-03-01T10:00:00.000+00:00");
    report.osVersion = "Linux Debian GNULinux 12.0.0";  // as stripped: no slash reaches the service
    crashStore->add({report});
  }
  void settleCrashSender() {
    servingTheMainQueue([sender = probeOf(model->senders()).crashReportSender()] { sender->settle(); });
  }
  void signOut() {
    bool done = false;
    model->account().signOut([&] { done = true; });
    drainUntil([&] { return done; });
  }

  std::shared_ptr<HandNetworkPath> path = std::make_shared<HandNetworkPath>();
  SyncEngine* engineAtSignUp = nullptr;
};

void callbackNothingBefore(AppModelCallbacksTest&) {}

const std::vector<CallbackCase> callbackCases = {
    {"SigningUpStartsTheWatcherSyncAndTheReportsCheckOnce", callbackNothingBefore,
     [](AppModelCallbacksTest& t) {
       t.signUp();
       t.engineAtSignUp = probeOf(t.model->sync()).syncEngine();
       // The records open again (an unlock): nothing is started a second time.
       t.model->account().resumeSync();
       t.main.drain();
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_TRUE(t.model->approvalWatcher().isRunning());
       ASSERT_NE(t.engineAtSignUp, nullptr);
       EXPECT_EQ(probeOf(t.model->sync()).syncEngine(), t.engineAtSignUp)
           << "the engine of the sign-up, not a second one";
       t.drainUntil([&] { return t.model->senders().reportsWatch()->lastCheckedAt().has_value(); });
     }},
    {"SigningOutStopsTheWatcherAndSync", callbackNothingBefore,
     [](AppModelCallbacksTest& t) {
       t.signUp();
       t.signOut();
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_FALSE(t.model->approvalWatcher().isRunning());
       EXPECT_EQ(probeOf(t.model->sync()).syncEngine(), nullptr);
       EXPECT_EQ(t.model->senders().reportsWatch()->unseenCount(), 0);
       EXPECT_FALSE(t.toldSignedOutByService()) << "the person's own sign-out is not announced";
     }},
    {"TheServiceEndingTheSessionStopsThemAndSaysSo", callbackNothingBefore,
     [](AppModelCallbacksTest& t) {
       t.signUp();
       t.fake->account().expireSessions(t.email);
       // The next signed-in call finds the session gone.
       t.model->followAccountUsage(false);
       t.drainUntil([&] { return !t.model->account().session().has_value(); });
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_TRUE(t.toldSignedOutByService());
       EXPECT_FALSE(t.model->approvalWatcher().isRunning());
       EXPECT_EQ(probeOf(t.model->sync()).syncEngine(), nullptr);
     }},
    {"TheAccountTurningUsageOffStopsUsageEventsAndCrashReports", callbackNothingBefore,
     [](AppModelCallbacksTest& t) {
       t.signUp();
       t.fake->account().setUsageReportingOf(t.email, false);
       // The events intake answers that the account sends no usage events.
       for (int step = 0; step < 4 && t.allows(TallowmerePurpose::usageReporting); ++step) {
         (void)t.sendEventsOnce();
         t.main.drain();
       }
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_FALSE(t.allows(TallowmerePurpose::usageReporting));
       EXPECT_FALSE(t.allows(TallowmerePurpose::crashReporting));
       EXPECT_TRUE(t.events().stopped());
     }},
    {"WithdrawnConsentStopsUsageEvents", callbackNothingBefore,
     [](AppModelCallbacksTest& t) {
       // A post the launch began may still be on its way; it ends as it is, so the count starts after it.
       t.settleEvents();
       const auto before = t.fake->intake().storedEvents().size();
       t.model->setUsageReporting(false);
       // The sender posts the person's "off" on its own queue: settled, not raced.
       t.main.drain();
       t.settleEvents();
       EXPECT_EQ(t.eventNamesStoredSince(before), std::vector<std::string>{"usage_reporting_turned_off"})
           << "the person's own \"off\" goes alone, and nothing else does";
       // Whatever asks for a send afterwards, nothing more reaches the service.
       const auto afterOff = t.fake->intake().storedEvents().size();
       (void)t.sendEventsOnce();
       t.events().kick();
       t.settleEvents();
       t.main.drain();
       t.settleEvents();
       EXPECT_EQ(t.eventNamesStoredSince(afterOff), std::vector<std::string>{});
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_TRUE(t.events().stopped());
       EXPECT_TRUE(std::holds_alternative<EventsSender::NotAllowed>(t.sendEventsOnce()) ||
                   std::holds_alternative<EventsSender::NothingToSend>(t.sendEventsOnce()));
       EXPECT_FALSE(t.allows(TallowmerePurpose::usageReporting));
     }},
    {"ACrashReportFoundAtLaunchIsSentOnce",
     [](AppModelCallbacksTest& t) {
       t.addCrashReport();
       t.crashReports->start();  // the watch's start after it collected the report
     },
     [](AppModelCallbacksTest& t) {
       t.signUp();
       t.drainUntil([&] { return t.fake->intake().storedCrashReports().size() == 1; });
       t.settleCrashSender();
       // Told again (the network returned, another kick): nothing is sent twice.
       t.crashReports->reportAdded();
       probeOf(t.model->senders()).crashReportSender()->networkReturned();
       t.settleCrashSender();
     },
     [](AppModelCallbacksTest& t) {
       EXPECT_EQ(t.fake->intake().storedCrashReports().size(), 1u);
       EXPECT_EQ(t.fake->intake().sentDiagnosticsBodies().size(), 1u);
       EXPECT_EQ(t.crashStore->count(), 0);
     }},
};

TEST_P(AppModelCallbacksTest, StartsAndEndsWhatItShould) {
  const auto& c = GetParam();
  c.before(*this);
  launchAsTheProgram();
  c.act(*this);
  c.expect(*this);
}

INSTANTIATE_TEST_SUITE_P(EachCallback, AppModelCallbacksTest, ::testing::ValuesIn(callbackCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace appmodeltest
