// The background senders the model makes for the program, over the in-process service double:
// the signed-in account's events go with its token, and a model given no network path keeps the
// inert sender; the crash reports the program's watch stored go once the model launched, and a
// report the service could not take goes when the network returns.
#include <cstdio>

#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/EventsSender.hpp"
#include "core/App/tests/AppModelDoubleFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "core/ServiceRules/RulesIntake.hpp"

namespace appmodeltest {
namespace {

class AppModelSendersTest : public AppModelOnTheDoubleTest {
 protected:
  EventsSender::Outcome sendOnce(EventsSender& sender) {
    return servingTheMainQueue([&] { return sender.sendOnce(); });
  }
  void addCrashReport(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "A0000000-0000-4000-8000-%012d", n);
    auto report = crashtest::stallAt(id, "2026-03-01T10:00:00.000+00:00");
    report.osVersion = "Linux Debian GNULinux 12.0.0";  // as stripped: no slash reaches the service
    crashStore->add({report});
  }
  std::size_t crashReportsTaken() const { return fake->intake().storedCrashReports().size(); }
  std::size_t crashRequests() const { return fake->intake().sentDiagnosticsBodies().size(); }
  // Waits, serving the main queue, until no drain of the crash sender runs.
  void settleCrashSender() {
    servingTheMainQueue([sender = probeOf(model->senders()).crashReportSender()] { sender->settle(); });
  }
};

TEST_F(AppModelSendersTest, WithANetworkPathTheModelSendsTheAccountsEventsToTheService) {
  launchOnTheDouble(std::make_shared<NoNetworkPath>());
  auto sender = std::dynamic_pointer_cast<EventsSender>(model->senders().eventsSender());
  ASSERT_NE(sender, nullptr) << "the program's sender, not the inert one";
  acceptTerms();
  signUp();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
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
  EXPECT_EQ(fake->intake().storedEvents().size(), queued);
  EXPECT_TRUE(sender->lastStoredAt().has_value());
  EXPECT_EQ(sender->rejectedSinceLaunch(), 0);
  const auto account = model->account().session()->accountID.text();
  bool anyOfTheAccount = false;
  for (const auto& stored : fake->intake().storedEvents())
    if (auto id = stored.find("accountID");
        id != stored.end() && id->second.string() && *id->second.string() == account)
      anyOfTheAccount = true;
  EXPECT_TRUE(anyOfTheAccount) << "the account's own events reach the service as its";
}

TEST_F(AppModelSendersTest, WithoutANetworkPathTheSenderIsTheInertOne) {
  launchOnTheDouble(nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NoEventsSender>(model->senders().eventsSender()), nullptr);
  EXPECT_EQ(probeOf(model->senders()).crashReportSender(), nullptr);
}

TEST_F(AppModelSendersTest, TheWatchsCrashReportsGoOnceAfterLaunchAndAKeptOneWhenTheNetworkReturns) {
  // A report an earlier run left, collected by the watch before the model exists.
  addCrashReport(1);
  crashReports->start();
  auto path = std::make_shared<HandNetworkPath>();
  launchOnTheDouble(path);
  ASSERT_NE(probeOf(model->senders()).crashReportSender(), nullptr);
  acceptTerms();
  signUp();
  main.drain();
  EXPECT_EQ(crashReportsTaken(), 0u) << "nothing goes before the launch";

  model->lifecycle().appDidLaunch(false);
  drainUntil([&] { return crashReportsTaken() == 1; });
  settleCrashSender();
  EXPECT_EQ(crashStore->count(), 0);
  EXPECT_EQ(crashReports->sentSinceLaunch(), 1);

  // The service cannot take the next one: it waits in the store, and no retry is due yet.
  fake->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesDiagnosticsWith = {{503, "service.unavailable"}}; });
  addCrashReport(2);
  crashReports->reportAdded();
  settleCrashSender();
  EXPECT_EQ(crashStore->count(), 1);
  EXPECT_EQ(crashRequests(), 2u);
  crashReports->reportAdded();
  settleCrashSender();
  EXPECT_EQ(crashRequests(), 2u) << "a kick during the wait sends nothing";

  // The network comes back (as the events sender's path watch tells): the wait is over.
  fake->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesDiagnosticsWith.reset(); });
  model->senders().eventsSender()->start();
  drainUntil([&] { return path->watched(); });
  path->becomeUsable();
  drainUntil([&] { return crashStore->count() == 0; });
  settleCrashSender();
  EXPECT_EQ(crashReportsTaken(), 2u);
  EXPECT_EQ(crashReports->sentSinceLaunch(), 2);

  // After the quit began, a report added reaches no sender.
  model->lifecycle().appWillTerminate();
  addCrashReport(3);
  crashReports->reportAdded();
  main.drain();
  EXPECT_EQ(crashStore->count(), 1);
}

// A report kept under crash reporting that an earlier version put on by default, with the terms
// never answered (or changed since): nothing of the person leaves at the launch, and the report is
// not thrown away either; it goes once the person agrees to the terms.
TEST_F(AppModelSendersTest, AWaitingCrashReportGoesOnlyOnceTheTermsAreAgreed) {
  auto env = doubleEnvironment();
  const auto at = marlowgate::Timestamp::inLocalZone(clock->now());
  for (const char* purpose : {"usage_reporting", "crash_reporting"})
    ASSERT_TRUE(env.consentLedger->record(marlowgate::ConsentRecord{marlowgate::PurposeID{purpose},
                                                                    marlowgate::ConsentState::defaultOn, at, 4, "0.9",
                                                                    marlowgate::ChangedBy::person, std::nullopt}));
  addCrashReport(1);
  crashReports->start();
  launchOnTheDouble(env, std::make_shared<HandNetworkPath>());
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  settleCrashSender();
  ASSERT_FALSE(model->termsAccepted());
  EXPECT_EQ(crashRequests(), 0u) << "a crash report left with the terms unanswered";
  EXPECT_EQ(crashStore->count(), 1) << "the report waits";

  acceptTerms();
  drainUntil([&] { return crashReportsTaken() == 1; });
  settleCrashSender();
  EXPECT_EQ(crashStore->count(), 0);
}

// A first run caught a crash before the person had answered anything: the report is kept in its
// bounded store, not deleted, and its fate is the person's answer: agreeing to the terms (which
// puts crash reporting on by default) sends it, turning crash reporting off first deletes it.
struct FreshInstallAnswer {
  const char* answer;
  bool turnsUsageOffFirst;
  std::size_t taken;  // by the service, once the terms are agreed
};
void PrintTo(const FreshInstallAnswer& answer, std::ostream* out) { *out << answer.answer; }

class AFreshInstallsCrashReport : public AppModelSendersTest,
                                  public ::testing::WithParamInterface<FreshInstallAnswer> {};

TEST_P(AFreshInstallsCrashReport, WaitsForThePersonsAnswer) {
  addCrashReport(1);
  crashReports->start();
  launchOnTheDouble(std::make_shared<HandNetworkPath>());
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  settleCrashSender();
  ASSERT_FALSE(model->termsAccepted());
  EXPECT_EQ(crashRequests(), 0u) << "nothing leaves before the terms";
  EXPECT_EQ(crashStore->count(), 1) << "the report waits for the answer";

  if (GetParam().turnsUsageOffFirst) {
    ASSERT_TRUE(model->consent().turnUsage(false, false));
    crashReports->consentChanged();  // as the shell tells the watch's sender of every change
    settleCrashSender();
    EXPECT_EQ(crashStore->count(), 0) << "a refusal deletes what waited";
  }
  acceptTerms();
  main.drain();
  settleCrashSender();
  if (GetParam().taken > 0) drainUntil([&] { return crashReportsTaken() == GetParam().taken; });
  settleCrashSender();
  EXPECT_EQ(crashReportsTaken(), GetParam().taken);
  EXPECT_EQ(crashRequests(), GetParam().taken);
  EXPECT_EQ(crashStore->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, AFreshInstallsCrashReport,
                         ::testing::Values(FreshInstallAnswer{"agrees to the terms", false, 1},
                                           FreshInstallAnswer{"turns crash reporting off, then agrees", true, 0}),
                         [](const auto& info) { return info.param.turnsUsageOffFirst ? "Refused" : "Agreed"; });

// Before anyone has agreed to anything a first launch records no answer as the person's, and
// nothing is queued, so nothing of that time can go then or later; the agreement puts usage and
// crash reporting on by default, and what happens after it is queued and sent.
TEST_F(AppModelSendersTest, NoUsageEventIsQueuedOrSentFromBeforeTheTermsWereAgreed) {
  auto env = doubleEnvironment();
  const auto ledger = env.consentLedger;
  launchOnTheDouble(env, std::make_shared<NoNetworkPath>());
  auto sender = std::dynamic_pointer_cast<EventsSender>(model->senders().eventsSender());
  ASSERT_NE(sender, nullptr);
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  EXPECT_TRUE(ledger->consentRecords().empty()) << "an answer recorded that nobody gave";
  ASSERT_TRUE(model->consent().usageOn()) << "the switch shows usage reporting on by default";
  EXPECT_TRUE(events->queued().empty()) << eventNames().front();
  EXPECT_TRUE(std::holds_alternative<EventsSender::NotAllowed>(sendOnce(*sender)));

  acceptTerms();
  std::vector<std::pair<std::string, marlowgate::ChangedBy>> recorded;
  for (const auto& record : ledger->consentRecords()) {
    EXPECT_EQ(record.state, marlowgate::ConsentState::defaultOn);
    recorded.emplace_back(record.purpose.rawValue, record.by);
  }
  EXPECT_EQ(recorded, (decltype(recorded){{"usage_reporting", marlowgate::ChangedBy::person},
                                          {"crash_reporting", marlowgate::ChangedBy::person}}));
  model->lifecycle().appDidLaunch(false);
  main.drain();
  const auto names = eventNames();
  EXPECT_EQ(std::ranges::count(names, "terms_accepted"), 1);
  EXPECT_EQ(std::ranges::count(names, "app_opened"), 1) << "only the launch after the agreement";
  EXPECT_TRUE(std::holds_alternative<EventsSender::Stored>(sendOnce(*sender)));
  EXPECT_EQ(fake->intake().storedEvents().size(), names.size());
}

}  // namespace
}  // namespace appmodeltest
