// The way from a report to My Reports in the program's windows: the report window and the My
// Reports window over the shell's report models, which the real application model makes; its
// report parts talk to the service double through its HTTPS front with the program's own client.
// A person sends a report and follows "Show in My Reports", or clicks the notification of a reply,
// and sees that report's page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Reports/MyReportsWindowController.hpp"
#include "app/Reports/ReportWindowController.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/Shell/ShellReportModels.hpp"
#include "core/App/AppSenders.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"

namespace {

using namespace accountviewstest;
using tallowmere::AppNotification;
using tallowmere::app::ShellReportModels;
using tallowmere::app::reports::MyReportsWindowController;
using tallowmere::app::reports::ReportWindowController;

class ShellReportsTest : public AccountViewsTest {
 protected:
  void SetUp() override {
    AccountViewsTest::SetUp();
    openAccountTab();
    signedUpThroughModel();
    models = std::make_shared<ShellReportModels>(model->held(model->senders()));
    myReports = std::make_unique<MyReportsWindowController>(
        models, &model->account(), look(),
        MyReportsWindowController::Services{
            [this] { return std::static_pointer_cast<tallowmere::AudioSink>(sink); }, {}, {}});
  }
  void TearDown() override {
    reportWindow.reset();
    myReports.reset();
    settle();
    models.reset();
    AccountViewsTest::TearDown();
  }

  void openReportWindow() {
    ReportWindowController::Services services;
    services.site = "https://site.test";
    services.makeSink = [this] { return std::static_pointer_cast<tallowmere::AudioSink>(sink); };
    services.windowsFrontToBack = [] { return std::vector<QWidget*>{}; };
    services.showTerms = [this] { ++termsAsked; };
    reportWindow = std::make_unique<ReportWindowController>(models, &model->account(), look(), services);
    // As the shell has it: the report window hands the report over to the My Reports window.
    reportWindow->showInMyReports = [this](std::optional<base::UUID> report) { myReports->show(report); };
    reportWindow->show();
    settle();
  }
  template <typename W = QWidget>
  W* inReport(const char* name) {
    auto* window = reportWindow->window();
    return window ? window->findChild<W*>(name) : nullptr;
  }
  // A label of the My Reports window's open page; none while no page shows.
  std::optional<QString> onPage(const char* name) {
    auto* window = myReports->window();
    if (!window || !window->isVisible()) return std::nullopt;
    for (auto* label : window->findChildren<QLabel*>(name))
      if (label->isVisibleTo(window)) return label->text();
    return std::nullopt;
  }
  bool pageShowsMessage(const QString& body) {
    auto* window = myReports->window();
    if (!window) return false;
    for (auto* message : window->findChildren<QWidget*>("myReports.message"))
      for (auto* label : message->findChildren<QLabel*>())
        if (label->text() == body) return true;
    return false;
  }

  std::shared_ptr<ShellReportModels> models;
  std::shared_ptr<tallowmere::VirtualAudioSink> sink = std::make_shared<tallowmere::VirtualAudioSink>();
  std::unique_ptr<MyReportsWindowController> myReports;
  std::unique_ptr<ReportWindowController> reportWindow;
  int termsAsked = 0;
};

// The terms window was closed unanswered: the report the person sends does not reach the service;
// the window says it waits for the terms and offers them, and it goes once they are accepted.
TEST_F(ShellReportsTest, AReportSentBeforeTheTermsReachesTheServiceOnlyOnceTheyAreAccepted) {
  ASSERT_FALSE(model->termsAccepted());
  openReportWindow();
  inReport<QPlainTextEdit>("report.text")->setPlainText("The meter froze while the lid was closed.");
  settle();
  inReport<QPushButton>("report.submit")->click();
  const auto shows = [&](const char* name) {
    auto* widget = inReport<QWidget>(name);
    return widget && widget->isVisibleTo(reportWindow->window());
  };
  ASSERT_TRUE(settleUntil([&] { return shows("report.waitingTerms") || shows("report.supportID"); }));
  EXPECT_TRUE(fake->reports().heldReports().empty()) << "nothing reached the service";
  ASSERT_TRUE(shows("report.waitingTerms"));
  auto* showTerms = inReport<QPushButton>("report.showTerms");
  ASSERT_TRUE(showTerms && showTerms->isVisibleTo(reportWindow->window()));
  showTerms->click();
  settle();
  EXPECT_EQ(termsAsked, 1);

  ASSERT_TRUE(model->consent().acceptTerms());
  ASSERT_TRUE(settleUntil([&] { return shows("report.supportID"); })) << "delivered once the terms are accepted";
  EXPECT_EQ(fake->reports().heldReports().size(), 1u);
}

TEST_F(ShellReportsTest, ASentReportsShowInMyReportsOpensItsPage) {
  ASSERT_TRUE(model->consent().acceptTerms());
  openReportWindow();
  auto* text = inReport<QPlainTextEdit>("report.text");
  ASSERT_NE(text, nullptr);
  text->setPlainText("The meter froze while the lid was closed.");
  settle();
  auto* submit = inReport<QPushButton>("report.submit");
  ASSERT_NE(submit, nullptr);
  ASSERT_TRUE(submit->isEnabled());
  submit->click();
  ASSERT_TRUE(settleUntil([&] {
    auto* id = inReport<QLabel>("report.supportID");
    return id && id->isVisibleTo(reportWindow->window());
  })) << "delivered to the service";
  const auto sentence = inReport<QLabel>("report.supportID")->text();
  const auto held = fake->reports().heldReports();
  ASSERT_EQ(held.size(), 1u);
  const auto supportID = "TM-" + std::to_string(held[0].number);
  EXPECT_TRUE(sentence.contains(QString::fromStdString(supportID))) << sentence.toStdString();

  auto* show = inReport<QPushButton>("report.showInMyReports");
  ASSERT_NE(show, nullptr);
  show->click();
  settle();
  EXPECT_EQ(reportWindow->window(), nullptr) << "the report window closed on the way";
  ASSERT_TRUE(settleUntil([&] { return onPage("myReports.supportID").has_value(); })) << "My Reports opened on a page";
  EXPECT_EQ(onPage("myReports.supportID")->toStdString(), supportID) << "the page of the report just sent";
  EXPECT_EQ(myReports->model()->page()->id, held[0].id);
  writeScreenshot(myReports->window()->grab().toImage(), "my-reports-after-sending");
}

TEST_F(ShellReportsTest, TheNotificationOfAReplyOpensMyReportsOnTheRepliedReport) {
  // The reply goes to the older of two reports, so that a window opened on the newest shows another.
  auto replied = fake->reports().seedReport(roadEmail, "The meter froze.", tallowmere::ReportStatus::received,
                                            std::nullopt, false, {});
  auto newer = fake->reports().seedReport(roadEmail, "The export stopped.", tallowmere::ReportStatus::received,
                                          std::nullopt, false, {});
  ASSERT_TRUE(replied.has_value());
  ASSERT_TRUE(newer.has_value());
  auto* watch = model->senders().reportsWatch().get();
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(settleUntil([&] { return watch->lastCheckedAt().has_value(); })) << "checked once the records opened";

  // The reply comes while the program is away; coming back to it (after the minute's hold) asks.
  fake->reports().replyToReport(*replied, "Thanks, we are looking at it.");
  clock->advance(std::chrono::seconds(61));
  model->senders().appBecameActive();
  std::optional<AppNotification> reply;
  ASSERT_TRUE(settleUntil([&] {
    for (const auto& shown : notifier->shown())
      if (std::holds_alternative<AppNotification::ReportReply>(shown.value)) reply = shown;
    return reply.has_value();
  })) << "the reply is notified";

  // The click comes back from the desktop with the notification's own information only.
  const auto action = AppNotification::click(reply->userInfo());
  const auto* open = std::get_if<AppNotification::Click::OpenMyReports>(&action);
  ASSERT_NE(open, nullptr) << "a reply's click opens My Reports";
  ASSERT_EQ(open->reportID, replied);
  myReports->show(open->reportID);
  ASSERT_TRUE(settleUntil([&] { return pageShowsMessage("Thanks, we are looking at it."); }))
      << "the replied report's page, with the reply";
  EXPECT_EQ(myReports->model()->page()->id, *replied);
  writeScreenshot(myReports->window()->grab().toImage(), "my-reports-reply-notification");
}

// Signed out, the report window's sign-in sheet offers to make an account: the shell answers with
// the settings window's account tab and the sheet that makes an account over it.
class ShellReportsSignedOutTest : public AccountViewsTest {
 protected:
  void SetUp() override {
    AccountViewsTest::SetUp();
    openAccountTab();
    models = std::make_shared<ShellReportModels>(model->held(model->senders()));
  }
  void TearDown() override {
    reportWindow.reset();
    settle();
    models.reset();
    AccountViewsTest::TearDown();
  }

  std::shared_ptr<ShellReportModels> models;
  std::unique_ptr<ReportWindowController> reportWindow;
};

TEST_F(ShellReportsSignedOutTest, MakeAnAccountInTheReportsSignInSheetOpensTheCreateAccountSheet) {
  window->select(tallowmere::app::settings::SettingsTab::general);
  window->hide();
  ReportWindowController::Services services;
  services.site = "https://site.test";
  services.windowsFrontToBack = [] { return std::vector<QWidget*>{}; };
  reportWindow = std::make_unique<ReportWindowController>(models, &model->account(), look(), services);
  // As the shell has it.
  reportWindow->makeAccount = [this] { window->showCreateAccount(); };
  reportWindow->show();
  settle();
  auto* submit = reportWindow->window()->findChild<QPushButton*>("report.submit");
  ASSERT_NE(submit, nullptr);
  submit->click();
  settle();
  auto* makeAccount = reportWindow->window()->findChild<QPushButton*>("report.makeAccount");
  ASSERT_NE(makeAccount, nullptr) << "the sign-in sheet is open";
  makeAccount->click();
  settle();

  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->tab(), tallowmere::app::settings::SettingsTab::account);
  EXPECT_TRUE(sheetOpen(Route::of(Route::Case::create))) << "the create-account sheet is open over the tab";
  EXPECT_NO_THROW(inSheet("account.field.passwordAgain")) << "the sheet that makes an account, not the sign-in";
  screenshotOfSheet("report-make-account-create-sheet");
}

}  // namespace
