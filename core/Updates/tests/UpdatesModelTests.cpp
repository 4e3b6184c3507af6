/*
 * Checks UpdatesModel on its own, with a recording driver in place of the updater's controller.
 * Presses and choices go in through the model's methods, the driver's answers come back through
 * driverReports(), and the results are read from the model, the stored settings, the event queue
 * and the log codes. A driver has to be attached before a check can run, and a check has to begin
 * before its result is accepted.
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
#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"
#include "core/Updates/tests/UpdatesModelProbe.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Origin = UpdatesModel::Origin;

// Reports logging as disabled at every level and drops what is written, so the tests leave nothing
// in the system's log.
class QuietSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Records what the model asks of the driver.
class RecordingDriver final : public UpdateDriving {
 public:
  void setAutomatic(bool on) override { calls.push_back(on ? "automatic on" : "automatic off"); }
  void channelChanged() override { calls.push_back("channel"); }
  void installNow() override { calls.push_back("install"); }
  void checkNow() override { calls.push_back("check"); }
  std::vector<std::string> calls;
};

class UpdatesModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("updates-model-" + base::UUID::random().text());
    fs::create_directories(root);
  }
  void TearDown() override {
    // The model is destroyed before the queue is drained, so work it left behind runs without it
    // and cannot add to the checks.
    model.reset();
    main.drain();
    // The pointer is empty if a test never called make().
    if (events) events->flush();  // the last event's write finishes before its folder goes
    fs::remove_all(root);
  }
  void make(std::string build = "140") {
    auto env = AppEnvironment::make(root, store, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", std::move(build), "abc", false}, false, [this] { return now; });
    // The log is replaced before the model is built from the environment. Its line callback keeps
    // the codes, which is how a test sees that something was logged.
    env.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [this] { return marlowgate::Timestamp::inLocalZone(now); },
        [this](const marlowgate::LogLine& line) { logCodes.push_back(line.code); }, std::make_shared<QuietSystemLog>());
    events = env.events;
    events->removeAll();  // the queue file outlives a launch; each case looks at its own events
    // A second view of the same settings, used to prepare values for the model and to read what it
    // stored.
    settings.emplace(env.settings);
    model = std::make_unique<UpdatesModel>(env, main);
  }
  // Kept apart from make() so that tests can also look at the time before the driver runs.
  void attach() {
    model->driverReports().setDriver(driver);
    model->driverReports().setStarted(true);
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& queued : events->queued()) names.emplace_back(queued.name);
    return names;
  }
  long count(const std::string& name) const { return std::ranges::count(eventNames(), name); }

  fs::path root;
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::optional<Settings> settings;
  std::shared_ptr<Events> events;
  std::vector<std::string> logCodes;
  std::chrono::system_clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + 9h};
  std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
  std::unique_ptr<UpdatesModel> model;
};

TEST_F(UpdatesModelTest, LaunchNotesAnInstalledUpdateOnlyForAHigherBuild) {
  struct Case {
    const char* name;
    std::string build;
    std::optional<std::int64_t> lastRun;
    std::optional<std::int64_t> kept;
    bool logged, recorded;
    std::optional<std::int64_t> updatedFrom;
  };
  // From 480 to 500 is an update: it is logged, recorded as an event, and 480 is remembered. From
  // 500 to 480 is logged but neither recorded nor remembered, though the last run build still
  // moves to 480. A build text that is not a number leaves the stored 130 untouched.
  for (const auto& c : std::vector<Case>{{"first launch", "140", std::nullopt, 140, false, false, std::nullopt},
                                         {"after an update", "500", 480, 500, true, true, 480},
                                         {"after a downgrade", "480", 500, 480, true, false, std::nullopt},
                                         {"same build", "140", 140, 140, false, false, std::nullopt},
                                         {"build not a number", "1.2", 130, 130, false, false, std::nullopt}}) {
    // A fresh store for each row, because the build kept by one launch would otherwise be the last
    // run of the next.
    store = std::make_shared<MemoryStore>();
    logCodes.clear();
    make(c.build);
    // Written after the model exists and before the launch call, so the value has to be read at
    // launch and not at construction.
    if (c.lastRun) settings->updates().setLastRunBuild(*c.lastRun);
    model->appDidLaunch();
    EXPECT_EQ(settings->updates().lastRunBuild(), c.kept) << c.name;
    EXPECT_EQ(std::ranges::count(logCodes, "updates.installed") == 1, c.logged) << c.name;
    EXPECT_EQ(count("update_installed") == 1, c.recorded) << c.name;
    EXPECT_EQ(settings->updates().updatedFromBuild(), c.updatedFrom) << c.name;
  }
}

// A required update is available until the feed is read; then only when the updater would offer
// a build that new on the chosen channel (a beta build does not count on release).
TEST_F(UpdatesModelTest, ARequiredUpdateIsAvailableOnlyWhenTheFeedOffersIt) {
  make("140");
  // A minimum of 0 or one equal to the running build gives no required update at all, which
  // differs from one that is required but not available.
  EXPECT_FALSE(model->required(0, "r"));
  EXPECT_FALSE(model->required(140, "r"));
  EXPECT_TRUE(model->required(150, "r")->available) << "the feed is not read yet";
  const std::vector<ReleaseNotes::Build> feed{
      {150, "1.5", "", "beta", ""}, {145, "1.45", "", "release", ""}, {160, "1.6", "", "alpha", ""}};
  model->releaseNotes().feedLoaded(feed);
  // On the release channel the newest build allowed is 145, below the minimum of 150, so the
  // update is still required but cannot be offered.
  EXPECT_FALSE(model->required(150, "r")->available) << "only a beta build reaches it";
  EXPECT_EQ(model->releaseNotes().newestAllowedBuild(), 145);
  EXPECT_EQ(ReleaseNotes::read(root).builds.size(), 3u) << "the merged notes are kept";
  // On beta both release and beta builds count, so 150 is the newest; alpha build 160 is left out
  // on either channel. The notes after 140 are then those of 145 and 150, and on release 145
  // alone.
  model->setChannel(UpdateChannel::beta, now);
  EXPECT_EQ(UpdatesNotes::newestAllowed(feed, UpdateChannel::beta), 150);
  EXPECT_EQ(model->releaseNotes().notes(140, 200).size(), 2u) << "beta notes on beta; never another channel";
  model->setChannel(UpdateChannel::release, now);
  EXPECT_EQ(model->releaseNotes().notes(140, 200).size(), 1u);
}

TEST_F(UpdatesModelTest, ChoicesAreStoredRecordedAndPassedToTheDriverOnlyWhenTheyChange) {
  make();
  attach();
  // Both values are already in force, so nothing may be stored, recorded or sent to the driver.
  model->setOn(true);
  model->setChannel(UpdateChannel::release, now);
  EXPECT_TRUE(driver->calls.empty());
  EXPECT_TRUE(eventNames().empty());

  model->setOn(false);
  EXPECT_FALSE(settings->updates().updatesOn());
  EXPECT_TRUE(model->offNoticeShows());
  model->offNoticeSeen();
  EXPECT_FALSE(model->offNoticeShows());
  model->setOn(true);
  // Updates are on here, so there is no notice to mark as seen. Storing it now would hide the
  // notice the next time updates are switched off.
  model->offNoticeSeen();
  EXPECT_FALSE(settings->updates().updatesOffNoticeShown())
      << "turning on resets the notice; seen while on stores nothing";
  model->setOn(false);
  EXPECT_TRUE(model->offNoticeShows());

  model->setChannel(UpdateChannel::beta, now);
  EXPECT_EQ(settings->updates().updateChannel(), UpdateChannel::beta);
  const auto since = marlowgate::Timestamp::fromText(settings->updates().updateChannelSince().value_or(""));
  // Asserted and not merely expected, because the next line dereferences the value.
  ASSERT_TRUE(since) << settings->updates().updateChannelSince().value_or("none");
  EXPECT_EQ(since->date(), now);
  // Three switches and one channel change give four driver calls, and the same four changes give
  // four events.
  EXPECT_EQ(driver->calls, (std::vector<std::string>{"automatic off", "automatic on", "automatic off", "channel"}));
  EXPECT_EQ(count("setting_changed"), 4);

  // A second model over the same store stands for the next start of the app.
  make();
  EXPECT_EQ(model->channel(), UpdateChannel::beta) << "read back at the next start";
  EXPECT_EQ(model->channelSince(), now);
  EXPECT_FALSE(model->on());
}

TEST_F(UpdatesModelTest, AChecksByHandEndsAsByHandAndRecordsOneEvent) {
  make();
  model->checkNow(Origin::settings, now);
  EXPECT_FALSE(probeOf(*model).pressOrigin()) << "nothing before the driver runs";
  attach();
  // No check has begun, so the result belongs to nothing and must not set the time of the last
  // check.
  model->driverReports().checked(UpdateAvailable{150, "1.5", ""}, now);
  EXPECT_FALSE(model->lastCheck()) << "a report out of phase is ignored as a whole";

  model->driverReports().checkBegan();  // a background check runs
  // The press joins the background check. The driver is not asked again, but the result now counts
  // as made by hand and the event names the menu as its origin.
  model->checkNow(Origin::menu, now);
  EXPECT_TRUE(driver->calls.empty()) << "the running check is adopted";
  EXPECT_TRUE(model->checking());
  EXPECT_FALSE(model->checkNowAvailable(false, now));
  model->driverReports().checked(std::nullopt, now);
  EXPECT_EQ(model->lastCheckByHand(), true);
  EXPECT_EQ(settings->updates().lastUpdateCheckAt()->date(), now);
  ASSERT_EQ(count("update_checked"), 1);
  EXPECT_EQ(events->queued().back().properties, (marlowgate::JSONObject{{"from", "menu"}, {"outcome", "none_found"}}));

  model->checkNow(Origin::settings, now + 1h);
  EXPECT_EQ(driver->calls, std::vector<std::string>{"check"});
  // The driver reports that the press never became a check. It still ends as a failed check, with
  // one event for the check and one for the error shown.
  model->driverReports().pressNotStarted();
  EXPECT_TRUE(model->checkFailed());
  EXPECT_EQ(count("error_shown"), 1);
  EXPECT_EQ(count("update_checked"), 2);

  model->checkNow(Origin::settings, now + 2h);
  model->driverReports().checkBegan();
  model->driverReports().checked(UpdateAvailable{150, "1.5", ""}, now + 2h);
  // The build is recorded as a number, so it has to be compared as a 64-bit integer and not as
  // text.
  EXPECT_EQ(events->queued().back().properties.at("build"), marlowgate::JSONValue(std::int64_t(150)));
  model->checkNow(Origin::settings, now + 3h);
  EXPECT_FALSE(probeOf(*model).pressOrigin()) << "nothing while an update is offered";
}

TEST_F(UpdatesModelTest, InstallNowShowsDownloadingUntilTheDriverAnswers) {
  make();
  model->installNow();
  EXPECT_FALSE(model->downloading()) << "without a driver nothing could start: let go at once";
  EXPECT_TRUE(model->couldNotStart());

  attach();
  model->installNow();
  EXPECT_TRUE(model->downloading());
  EXPECT_FALSE(model->couldNotStart());
  model->driverReports().checkBegan();
  // The install was asked for by hand, so the failed check must both release the downloading state
  // and be shown, but the two together make one event.
  model->driverReports().checkFailed(UpdateFailureCode::feedUnreadable);
  EXPECT_FALSE(model->downloading());
  EXPECT_TRUE(model->checkFailed());
  EXPECT_EQ(count("error_shown"), 1) << "an asked install's failed check is shown once";

  // A driver may report the same update again. An offer is recorded when the build, version or
  // notes differ from the one already held; the second report here differs in none of them.
  model->driverReports().ready({150, "1.5", "a"}, true);
  model->driverReports().ready({150, "1.5", "a"}, true);
  EXPECT_EQ(count("update_offered"), 1);
  model->driverReports().ready({150, "1.5", "b"}, true);
  EXPECT_EQ(count("update_offered"), 2) << "other notes are another update";
  model->installNow();
  EXPECT_FALSE(model->downloading()) << "a downloaded update installs without a download";

  // An install failure is kept off the card and records no error event, while a failed signature
  // does both, which takes the count from 1 to 2.
  model->driverReports().failed({UpdateFailureCode::installFailed, 150});
  EXPECT_FALSE(model->shownFailure());
  EXPECT_EQ(count("error_shown"), 1);
  model->driverReports().failed({UpdateFailureCode::signatureInvalid, 150});
  EXPECT_TRUE(model->shownFailure());
  EXPECT_EQ(count("error_shown"), 2);
  // The argument says that the install could not start; the model then shows this beside the offer
  // it still holds.
  model->driverReports().updateNowLetGo(true);
  EXPECT_TRUE(model->couldNotStart());
}

TEST_F(UpdatesModelTest, AnInstallWaitingForIdleRunsOnceWhenIdle) {
  make();
  int runs = 0;
  // The model gives up the closure when it runs it, so a second idle signal finds nothing and the
  // install cannot run twice.
  model->whenIdle = [&] { ++runs; };
  model->becameIdle();
  model->becameIdle();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tallowmere
