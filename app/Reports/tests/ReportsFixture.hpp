/*
 * Runs report windows in tests over an app model, with the report service scripted and blocking
 * work held in a queue instead of being run on threads. The fixture makes the app model first and
 * then the report models over it, and the draft models, list models and sender it hands out share
 * one account folder, one service and one queue. Work they queue stays there until settle() runs
 * it, after which the main queue and Qt's events get their turn. Tests steer the models through
 * the public fields, such as the clock, the diagnostics text and the meeting flag, and read the
 * recorded event names and counters.
 */
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Reports/ReportKit.hpp"
#include "app/Reports/ReportModelMaker.hpp"
#include "app/UI/tests/EventWait.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/tests/ReportDraftModelProbe.hpp"
#include "core/Reports/tests/ScriptedReportService.hpp"
#include "platform/Reports/QtReportImageCoder.hpp"

namespace reportwindowstest {

using namespace appmodeltest;
using namespace tallowmere::app::reports;
namespace fs = std::filesystem;

// One fixed account for the session and the store, so that both name the same reports.
const base::UUID accountID = *base::UUID::fromText("6E1F2C3A-8B4D-4E5F-9A0B-1C2D3E4F5A6B");

// The report models over the real sender and composer, the scripted report service, an account
// that is signed in or not as the test says, and the test's capture engine. Blocking work waits
// in `background` until the test settles it, so each step runs in a known order.
class TestReportModels final : public ReportModelMaker {
 public:
  // `ledger`: the consent ledger whose terms the sender waits for; none: it sends at once.
  TestReportModels(AppModel& app, base::MainQueue& main, std::shared_ptr<marlowgate::ConsentLedger> ledger = nullptr)
      : app_(app), main_(main) {
    // The session is in place before the sender is made. The sender is given the scripted account
    // itself, so a test that later replaces reportsAccount changes just the models made after
    // that.
    account->signedIn = ReportsAccount::Session{accountID, "zoe@example.org"};
    reportsAccount = account;
    sender = ReportSender::make({store(), account, service, std::move(ledger), app.environment().log,
                                 [] {
                                   // The sender's clock stands still, unlike the draft model's,
                                   // which moves on with every reading.
                                   return marlowgate::Timestamp{1'700'000'000'000, 0};
                                 },
                                 nullptr, &main,
                                 [this](std::function<void()> work) { background.push_back(std::move(work)); },
                                 [](double, std::function<void()>) -> ReportSender::Cancel { return [] {}; }});
  }

  // Makes a new store object on each call, yet all of them name the same data folder and account,
  // so what one model writes there another can find.
  ReportDraftStore store() const {
    return ReportDraftStore(app_.environment().dataFolder, accountID, app_.environment().log);
  }

  // Builds a new draft model on each call. Its callbacks capture this object, so the object must
  // outlive any use of them, work still queued in `background` included.
  std::shared_ptr<ReportDraftModel> makeReportDraftModel() override {
    ReportDraftModel::Setup setup{
        store(),
        sender,
        reportsAccount,
        app_.environment().recording.capture,
        std::make_shared<tallowmere::platform::QtReportImageCoder>(),
        app_.environment().log,
        [this](const TallowmereEvent& event) { events.push_back(std::string(event.name().text())); },
        [this] {
          // Each reading is one higher than the last: the first gives 1'700'000'000'000 and the
          // next 1'700'000'000'001, so no two moments taken from this clock are equal.
          return marlowgate::Timestamp{now++, 0};
        },
        [this] { return meeting; },
        [this](std::function<void(std::string)> give) {
          // Held, the callback is kept and the model goes on without its text, which lets a test
          // look at the window in between. A second request while holding replaces the first
          // callback.
          if (holdDiagnostics)
            heldDiagnostics = std::move(give);
          else
            give(diagnostics);
        },
        [this](const fs::path& folder) {
          return std::make_shared<ReportRecorder>(folder, ReportRecorder::dependencies(app_.environment()));
        },
        false,
        AppInfo{"2.1", "417", "", false},
        "ThinkPad",
        "Debian 12",
        &main_,
        [this](std::function<void()> work) { background.push_back(std::move(work)); },
        [](double, std::function<void()>) -> ReportDraftModel::Cancel { return [] {}; }};
    auto model = ReportDraftModel::make(std::move(setup));
    // Polling on its own is switched off, so the model's progress does not depend on real time
    // passing.
    probeOf(*model).setPollsOnItsOwn(false);
    ++draftModelsMade;
    return model;
  }

  std::shared_ptr<MyReportsModel> makeMyReportsModel() override {
    ++myReportsModelsMade;
    return MyReportsModel::make(
        {reportsAccount, service, sender, store(), nullptr, app_.environment().log,
         [this](const TallowmereEvent& event) { events.push_back(std::string(event.name().text())); },
         AppInfo{"2.1", "417", "", false}, &main_,
         [this](std::function<void()> work) { background.push_back(std::move(work)); }});
  }

  std::shared_ptr<ReportSender> reportSender() override { return sender; }

  std::shared_ptr<reportstest::TestReportsAccount> account = std::make_shared<reportstest::TestReportsAccount>();
  // What the models take for the account: the scripted one, unless a test gives the program's own.
  std::shared_ptr<ReportsAccount> reportsAccount;
  std::shared_ptr<reportstest::ScriptedReportService> service = std::make_shared<reportstest::ScriptedReportService>();
  std::shared_ptr<ReportSender> sender;
  // First in, first out: settle() takes from the front while the models add at the back.
  std::deque<std::function<void()>> background;
  std::vector<std::string> events;
  std::string diagnostics = R"({"kind":"diagnostics","counts":{"records":3}})";
  // While set, the diagnostics text waits in `heldDiagnostics` until the test gives it.
  bool holdDiagnostics = false;
  std::function<void(std::string)> heldDiagnostics;
  std::int64_t now = 1'700'000'000'000;
  bool meeting = false;
  int draftModelsMade = 0;
  int myReportsModelsMade = 0;

 private:
  // Both are references to what the fixture owns, so this object has to be let go before them.
  AppModel& app_;
  base::MainQueue& main_;
};

class ReportWindowsTest : public WindowOverModelTest {
 protected:
  void SetUp() override {
    WindowOverModelTest::SetUp();
    // The changes of configure() must come before the model is made from this environment. The
    // events are taken after it too, so they are the ones the model really uses.
    auto env = environment();
    configure(env);
    events = env.events;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    models = std::make_shared<TestReportModels>(*model, main);
  }
  void TearDown() override {
    // Windows close first, while their models still exist. settle() then runs what the closing
    // queued and needs `models` for it, so the models go after that, and the base's teardown comes
    // last.
    closeAll();
    settle();
    models.reset();
    WindowOverModelTest::TearDown();
  }
  virtual void closeAll() {}
  virtual void configure(AppEnvironment&) {}

  static Look look(bool dark = false) { return Look{english(), tallowmere::Appearance{dark, false}}; }
  std::string words(tallowmere::L10n::Key key) const { return english().words(key); }

  // Runs the waiting work, the main queue and Qt's events until nothing is left.
  void settle() {
    // One kind of work can cause another: a background job posts to the main queue, whose callback
    // queues a new job. Repeating the round lets such chains finish, and the fixed count keeps
    // endless ones from hanging the test.
    for (int round = 0; round < 20; ++round) {
      while (!models->background.empty()) {
        // The job leaves the queue before it runs, so a job that queues more work or settles again
        // cannot meet itself at the front.
        auto work = std::move(models->background.front());
        models->background.pop_front();
        work();
      }
      main.drain();
      QCoreApplication::processEvents();
      // Qt's processEvents() leaves deleteLater() objects alone when called outside an event loop,
      // so their deletion is asked for by name. Otherwise closed widgets would linger.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // For conditions that also depend on work outside the queues. It waits for events just when
  // settling was not enough, and gives up with false after 30 seconds.
  bool settleUntil(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
      if (elapsed.elapsed() > 30'000) return false;
      settle();
      if (!condition()) tallowmere::app::testing::awaitEvents();
    }
    return true;
  }

  template <typename W = QWidget>
  static W* visible(QWidget& root, const char* name) {
    // A rebuilt window may hold several children of one name, so hidden ones are passed over.
    // Visibility is judged relative to the root, so this works even when the root itself is not
    // shown. Null means that none was found.
    for (auto* found : root.findChildren<W*>(name))
      if (found->isVisibleTo(&root)) return found;
    return nullptr;
  }

  static void picture(const QWidget& window, const std::string& name) {
    writeScreenshot(const_cast<QWidget&>(window).grab().toImage(), name);
  }

  std::shared_ptr<TestReportModels> models;
  std::shared_ptr<tallowmere::VirtualAudioSink> sink = std::make_shared<tallowmere::VirtualAudioSink>();
};

}  // namespace reportwindowstest
