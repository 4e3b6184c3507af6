/*
 * Drives UpdaterController between a real UpdatesModel and a scripted updater, with timers that
 * are fired by hand and a clock that stands still. The tests press buttons on the model, call the
 * controller the way an updater's delegate is called, and then read the updater's call list and
 * the model's state. The fixture holds the idle flag, the store and the timers, and these outlive
 * a second make() within one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "base/UUID.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Events/Events.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Updates/UpdaterController.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"
#include "core/Updates/tests/UpdatesModelProbe.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using Choice = UpdaterDelegate::Choice;

// Timers that fire only when the test says so.
class HandTimers final : public UpdateTimers {
 public:
  struct HandTimer final : Timer {
    void cancel() override { cancelled = true; }
    bool cancelled = false;
    double seconds = 0;
    std::function<void()> fire;
  };
  // The list shares ownership with the caller, so a timer whose handle was dropped without
  // cancel() still counts as running and still fires.
  std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) override {
    auto timer = std::make_shared<HandTimer>();
    timer->seconds = seconds;
    timer->fire = std::move(fire);
    all.push_back(timer);
    return timer;
  }
  int running() const {
    return int(std::ranges::count_if(all, [](const auto& timer) { return !timer->cancelled; }));
  }
  // Fires every timer still running, as if their time had come.
  void fireAll() {
    // The loop works on a copy because a fired callback may start another timer, which grows the
    // list and would invalidate its iterators. Timers started this way wait for the next call.
    auto now = all;
    for (auto& timer : now)
      if (!timer->cancelled) {
        // Marked before the callback runs, so that a timer fires once and is no longer counted if
        // the callback asks how many are running.
        timer->cancelled = true;
        timer->fire();
      }
  }
  std::vector<std::shared_ptr<HandTimer>> all;
};

// An updater whose session the test opens and closes.
class ScriptedUpdater final : public Updater {
 public:
  std::expected<void, UpdaterError> start() override {
    if (failsToStart) return std::unexpected(UpdaterError{1000, {}});
    return {};
  }
  void setAutomaticallyChecks(bool on) override { calls.push_back(on ? "checks on" : "checks off"); }
  void setAutomaticallyDownloads(bool on) override { calls.push_back(on ? "downloads on" : "downloads off"); }
  std::optional<Moment> lastCheckDate() const override { return std::nullopt; }
  bool sessionInProgress() const override { return session; }
  // Keeps one callback and hands back an empty observation, so the callback is not taken away when
  // the controller lets the observation go.
  base::Observation observeSession(std::function<void()> changed) override {
    observer = std::move(changed);
    return {};
  }
  void checkForUpdates() override { asked("hand"); }
  void checkForUpdatesInBackground() override { asked("background"); }
  bool canInstall() const override { return installs; }

  // Records the request even when a session is already open. Opening a session here does not call
  // the observer; tests announce a change themselves.
  void asked(const char* kind) {
    calls.push_back(kind);
    if (!session && opensSession) session = true;
  }
  void endSession() {
    // The flag drops before the observer is called, because the controller may ask for
    // sessionInProgress() from inside the callback and must see the session closed.
    session = false;
    if (observer) observer();
  }

  bool failsToStart = false;
  // Set to false, it plays an updater that receives a request but does not take it: the call is
  // recorded and no session opens.
  bool opensSession = true;
  bool session = false;
  bool installs = true;
  std::vector<std::string> calls;
  std::function<void()> observer;
};

class UpdaterControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name keeps test runs from sharing a folder.
    root = fs::temp_directory_path() / ("updater-controller-" + base::UUID::random().text());
    fs::create_directories(root);
  }
  void TearDown() override {
    // The controller goes before the model it was made with, work left on the main queue is run
    // next, and the folder is removed last because that work may still use it.
    controller.reset();
    model.reset();
    main.drain();
    fs::remove_all(root);
  }
  void make(bool on = true) {
    auto env = AppEnvironment::make(root, store, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return now; });
    // Written before the model is built, so that the model starts from the chosen setting. The
    // store is shared between calls of make(), which is why the choice is set each time.
    env.settings.updates().setUpdatesOn(on);
    model = std::make_unique<UpdatesModel>(env, main);
    controller = UpdaterController::make(*model,
                                         {.isIdleForUpdate = [this] { return idle; },
                                          .noteRequiredUpdate = [this] { ++requiredNoted; },
                                          .now = [this] { return now; }},
                                         timers);
    // Stands in for the window: it keeps the offer and both answers, so a test can look at the
    // state before the person decides.
    controller->showUpdateWindow = [this](const UpdateAvailable& update, auto install, auto later) {
      shown.push_back(update);
      windowInstall = install;
      windowLater = later;
    };
  }
  ScriptedUpdater& start() {
    auto owned = std::make_unique<ScriptedUpdater>();
    // The pointer is taken before the move, since afterwards the controller owns the updater and
    // the test merely looks at it.
    updater = owned.get();
    controller->start(std::move(owned));
    return *updater;
  }
  UpdateFeed::Item item(std::string build = "150") const {
    return {.build = std::move(build), .version = "1.5", .notes = "n"};
  }

  fs::path root;
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<HandTimers> timers = std::make_shared<HandTimers>();
  std::chrono::system_clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 4}};
  bool idle = true;
  int requiredNoted = 0;
  std::vector<UpdateAvailable> shown;
  std::function<void()> windowInstall, windowLater;
  std::unique_ptr<UpdatesModel> model;
  std::shared_ptr<UpdaterController> controller;
  ScriptedUpdater* updater = nullptr;
};

TEST_F(UpdaterControllerTest, StartAsksForTheLaunchCheckOnlyWithUpdatesOnAndAFailedStartLeavesEverythingInert) {
  make(false);
  start();
  // Both automatic settings are passed on even when they are off, and no check follows them.
  EXPECT_EQ(updater->calls, (std::vector<std::string>{"checks off", "downloads off"}));
  EXPECT_EQ(timers->running(), 0);
  EXPECT_TRUE(model->started());

  make(true);
  start();
  EXPECT_EQ(updater->calls.back(), "background");
  EXPECT_EQ(timers->running(), 1) << "the launch deadline runs until the check begins";
  controller->mayPerformCheck();
  EXPECT_EQ(timers->running(), 0);
  EXPECT_EQ(model->checkPhase().kind, UpdateCheckPhase::Kind::begun);

  make(true);
  auto failing = std::make_unique<ScriptedUpdater>();
  failing->failsToStart = true;
  auto* raw = failing.get();
  controller->start(std::move(failing));
  // The start error becomes an unreadable feed with no build, because it concerns no particular
  // update.
  EXPECT_EQ(model->failure(), (UpdateFailure{UpdateFailureCode::feedUnreadable, std::nullopt}));
  EXPECT_FALSE(model->started());
  // These calls reach a controller without a running updater and must simply return.
  controller->checkNow();
  controller->channelChanged();
  (void)raw;
  model->installNow();
  EXPECT_TRUE(model->couldNotStart()) << "no updater: the install could not start";
  EXPECT_FALSE(model->downloading());
}

TEST_F(UpdaterControllerTest, ChecksAskedDuringASessionAreOwedAndOneRequestServesThemAll) {
  make(true);
  start();  // the launch check opened a session
  ASSERT_TRUE(updater->session);
  // The session is already open, so the press is not sent. It is owed beside the launch check, and
  // both deadlines run.
  model->checkNow(UpdatesModel::Origin::settings, now);
  EXPECT_EQ(timers->running(), 2) << "launch and press deadlines";
  updater->calls.clear();
  updater->opensSession = true;
  // The session is closed by hand and announced in the next line, as endSession() would do. The
  // controller then sends a single request, and the check that begins from it settles both debts.
  updater->session = false;
  updater->observer();
  EXPECT_EQ(updater->calls, std::vector<std::string>{"hand"}) << "the press before the launch check, once";

  controller->mayPerformCheck();
  timers->fireAll();
  EXPECT_FALSE(model->checkFailed()) << "a deadline whose check began passes silently";

  // A request the updater does not take is owed again and given up after its deadline.
  updater->session = false;
  updater->opensSession = false;
  // Ends the check that began above; otherwise the next press would meet a running check instead
  // of sending a request.
  controller->didNotFindUpdate();
  model->checkNow(UpdatesModel::Origin::menu, now);
  EXPECT_EQ(updater->calls.back(), "hand");
  // No session opened and no check began, so this deadline is real: the check counts as failed and
  // the origin of the press is cleared.
  timers->fireAll();
  EXPECT_TRUE(model->checkFailed());
  EXPECT_FALSE(probeOf(*model).pressOrigin());
}

TEST_F(UpdaterControllerTest, InstallNowNeverLeavesThePanelDownloading) {
  make(false);
  start();
  idle = false;
  // A busy app refuses the install without calling it a failure, so the person sees neither
  // progress nor an error.
  model->installNow();
  EXPECT_FALSE(model->downloading()) << "busy: let go at once";
  EXPECT_FALSE(model->couldNotStart());

  idle = true;
  updater->installs = false;
  model->installNow();
  EXPECT_TRUE(model->couldNotStart()) << "a copy that cannot replace itself";
  updater->installs = true;

  // Staged in the background: update-now runs the staged install at once.
  int installs = 0;
  // The updater hands over a closure that installs what is already staged. The controller keeps
  // it, reports the update as waiting, and runs it at the next update-now press without a new
  // check.
  controller->willInstallOnQuit(item(), [&] { ++installs; });
  EXPECT_EQ(model->waiting(), (UpdateAvailable{150, "1.5", "n"}));
  model->installNow();
  EXPECT_EQ(installs, 1);

  // During a session with nothing staged: wait, and let go with could-not-start at the time-out.
  make(false);
  start();
  updater->session = true;
  model->installNow();
  EXPECT_TRUE(model->downloading());
  // The deadline is what frees the panel if the session never ends.
  timers->fireAll();
  EXPECT_FALSE(model->downloading());
  EXPECT_TRUE(model->couldNotStart());

  // The session ends in time: check and install what is found.
  model->installNow();
  updater->calls.clear();
  updater->endSession();
  EXPECT_EQ(updater->calls, std::vector<std::string>{"hand"});
  // Starts as the opposite of the expected reply, so the check below fails if the controller never
  // answers. A press that waited has already given consent, hence no window.
  Choice answer = Choice::dismiss;
  controller->showUpdateFound(item(), [&](Choice c) { answer = c; });
  EXPECT_EQ(answer, Choice::install);
  EXPECT_TRUE(shown.empty());
}

TEST_F(UpdaterControllerTest, OffersWaitForTheWindowWhenIdleAndForIdlenessOtherwise) {
  make(false);
  start();
  idle = false;
  std::optional<Choice> answer;
  // The updater gets its answer at once so that its session can close, while the model still keeps
  // the offer as waiting and not downloaded.
  controller->showUpdateFound(item(), [&](Choice c) { answer = c; });
  EXPECT_EQ(answer, Choice::dismiss);
  EXPECT_TRUE(shown.empty()) << "no window while recording";
  EXPECT_EQ(model->waiting(), (UpdateAvailable{150, "1.5", "n"}));
  EXPECT_FALSE(probeOf(*model).waitingDownloaded());

  idle = true;
  answer.reset();
  controller->showUpdateFound(item("151"), [&](Choice c) { answer = c; });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(answer) << "the reply waits for the person";
  windowInstall();
  EXPECT_EQ(answer, Choice::install);

  int resumes = 0;
  idle = false;
  // True tells the updater to hold the relaunch and leaves the resume closure with the controller.
  // The idle flag is still false when becameIdle() is called, so it is that signal which runs the
  // closure.
  EXPECT_TRUE(controller->shouldPostponeRelaunch(item(), [&] { ++resumes; }));
  model->becameIdle();
  EXPECT_EQ(resumes, 1);
  idle = true;
  // With the app idle the relaunch is not held, and the updater goes on by itself.
  EXPECT_FALSE(controller->shouldPostponeRelaunch(item(), [] {}));
}

TEST_F(UpdaterControllerTest, FailuresAreReadFromTheErrorChainByTheCheckPhase) {
  // The tree has ten codes: 1 holds 2 and 3, these hold 4 to 7, below them are 8 and 9, and 10 is
  // deepest. The chain is read level by level and stops after eight codes, so 9 is cut although it
  // lies as deep as 8.
  const UpdaterError deep{1, {{2, {{4, {{8, {}}}}, {5, {}}}}, {3, {{6, {}}, {7, {{9, {{10, {}}}}}}}}}};
  EXPECT_EQ(UpdaterController::chain(deep), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

  make(false);
  start();
  // The build text 1.2.3 is not a whole number, so the failure is kept without a build.
  controller->failedToDownload(item("1.2.3"), {2001, {}});
  EXPECT_EQ(model->failure(), (UpdateFailure{UpdateFailureCode::downloadFailed, std::nullopt}));
  controller->failedToDownload(item(), {UpdateFailure::noUpdate, {}});
  EXPECT_EQ(model->failure()->code, UpdateFailureCode::downloadFailed) << "no update is ignored";

  controller->mayPerformCheck();
  // Nothing valid was found yet, so the abort is the end of the check and not the failure of an
  // update.
  controller->aborted({2001, {{3002, {}}}});
  EXPECT_EQ(model->lastCheckOutcome(), UpdatesModel::Outcome::failed) << "a check that began fails";

  controller->mayPerformCheck();
  // From here an abort concerns a known update. The signature code deep in the chain wins over the
  // install code above it, build 150 comes from the found item, and the waiting install is let go.
  controller->foundValidUpdate(item());
  model->installNow();
  controller->aborted({4005, {{3001, {}}}});
  EXPECT_EQ(model->failure(), (UpdateFailure{UpdateFailureCode::signatureInvalid, 150}));
  EXPECT_FALSE(model->downloading());
  EXPECT_EQ(model->checkPhase().kind, UpdateCheckPhase::Kind::ended);

  // An item without a channel counts as release, so 160 is the newest build allowed while 170
  // stays behind the beta channel. Release is expressed as an empty set of extra channels.
  controller->feedLoaded(UpdateFeed{{item("160"), {.build = "170", .version = "1.7", .channel = "beta"}}});
  EXPECT_EQ(requiredNoted, 1);
  EXPECT_EQ(model->releaseNotes().newestAllowedBuild(), 160);
  EXPECT_TRUE(controller->allowedChannels().empty());
  model->setChannel(UpdateChannel::beta, now);
  EXPECT_EQ(controller->allowedChannels(), std::set<std::string>{"beta"});
}

}  // namespace
}  // namespace tallowmere
