// The watch for replies to the person's reports, as the model makes it over the in-process
// service double: it cannot ask at a signed-out launch, asks once the records open, asks again when
// the program becomes active (no sooner than a minute after the last time), tells the My Reports
// model and the diagnostics file what it found, and forgets it at sign-out.
#include "core/App/AppSenders.hpp"
#include "core/App/DiagnosticsMaker.hpp"
#include "core/App/tests/AppModelDoubleFixture.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"

namespace appmodeltest {
namespace {

class AppModelReportsWatchTest : public AppModelOnTheDoubleTest {
 protected:
  DiagnosticsFile madeFile() {
    std::optional<DiagnosticsFile> made;
    model->senders().makeDiagnosticsInBackground([&](const DiagnosticsFile& file, const std::string&) { made = file; });
    drainUntil([&] { return made.has_value(); });
    return *made;
  }
};

TEST_F(AppModelReportsWatchTest, TheWatchAsksOnceTheRecordsOpenAndWhenTheProgramComesBackAndForgetsAtSignOut) {
  launchOnTheDouble(nullptr);
  ASSERT_NE(model->senders().reportsWatch(), nullptr);
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  main.drain();
  auto& watch = *model->senders().reportsWatch();
  EXPECT_EQ(watch.lastCheckedAt(), std::nullopt) << "signed out, the launch cannot ask";

  signUp();
  drainUntil([&] { return watch.lastCheckedAt().has_value(); });
  EXPECT_EQ(watch.unseenCount(), 0);

  // A reply to the person's report: becoming active within the minute does not ask again.
  auto report = fake->reports().seedReport(email, "The meter froze.", ReportStatus::received, std::nullopt, false, {});
  ASSERT_TRUE(report.has_value());
  fake->reports().replyToReport(*report, "Thanks, we are looking at it.");
  const auto firstCheck = watch.lastCheckedAt();
  clock->advance(std::chrono::seconds(30));
  model->senders().appBecameActive();
  main.drain();
  EXPECT_EQ(watch.lastCheckedAt(), firstCheck);
  clock->advance(std::chrono::seconds(31));
  model->senders().appBecameActive();
  drainUntil([&] { return watch.unseenCount() == 1; });

  const auto file = madeFile();
  EXPECT_EQ(file.reports.unseen, 1);
  EXPECT_EQ(file.reports.lastCheckedAt, watch.lastCheckedAt());
  // The My Reports window's model reads the same watch.
  ASSERT_TRUE(watch.latestChange().has_value());
  EXPECT_EQ(model->senders().makeMyReportsModel()->watchedChange(), watch.latestChange());

  bool signedOut = false;
  model->account().signOut([&] { signedOut = true; });
  drainUntil([&] { return signedOut && watch.unseenCount() == 0; });
  EXPECT_EQ(madeFile().reports.unseen, 0);
}

}  // namespace
}  // namespace appmodeltest
