#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/StoreRebuildReason.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/RecordStore.hpp"

namespace appmodeltest {
namespace {

class AppModelLaunchTest : public AppModelTest {
 protected:
  // One finished recording of `seconds`, made by a model that is gone afterwards.
  // The recording's id; nothing (the failure reported) when the start did not go through.
  std::optional<base::UUID> recordOnce(double seconds) {
    launch();
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
    start();
    if (!model->recording().session()) {
      ADD_FAILURE() << "the recording did not start";
      return std::nullopt;
    }
    const auto id = model->recording().session()->id();
    record(seconds);
    model->recording().finishRecording();
    model->records().waitForStore();
    model.reset();
    main.drain();
    return id;
  }
  std::int64_t count(const std::string& name) const { return std::ranges::count(eventNames(), name); }
  // The most of the store's file its connection keeps in memory, in KiB.
  std::int64_t storeCacheKibibytes() {
    std::int64_t size = 0;
    model->records().recordStore()->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto value = db.scalar("PRAGMA cache_size");
      if (value && *value) size = -(*value)->integer().value_or(0);
      return false;
    });
    return size;
  }
  std::optional<QueuedEvent> last(const std::string& name) const {
    std::optional<QueuedEvent> found;
    for (const auto& queued : events->queued())
      if (queued.name == name) found = queued;
    return found;
  }
};

TEST_F(AppModelLaunchTest, ALaunchOnAnExistingLibraryFindsItsRecords) {
  const auto first = recordOnce(1.0);
  ASSERT_TRUE(first);
  clock->advance(std::chrono::seconds(5));
  const auto second = recordOnce(2.0);
  ASSERT_TRUE(second);

  transcriptions->kicks = 0;
  launch();
  EXPECT_EQ(model->state().storeState, AppModelStoreState::ok);
  EXPECT_EQ(probeOf(model->records()).pendingRebuildEvent(), std::nullopt) << "an existing store is not new";
  EXPECT_EQ(model->records().storeSnapshot().records.size(), 2u)
      << "the store's first snapshot is read at construction";
  model->lifecycle().appDidLaunch(true);
  model->records().waitForStore();
  std::vector<base::UUID> ids;
  for (const auto& row : model->records().storeSnapshot().records) ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<base::UUID>{*second, *first})) << "latest start first";
  EXPECT_EQ(count("store_rebuilt"), 0);
  ASSERT_TRUE(last("app_opened"));
  EXPECT_EQ(last("app_opened")->properties.at("openedAtLogin"), marlowgate::JSONValue(true));
  EXPECT_EQ(transcriptions->kicks, 1) << "the launch kicks the transcription queue";
}

// What the windows keep from a snapshot (the list's rows, the search's words, the sharing facts) is
// kept by its version: a launch whose reconciliation finds nothing changed keeps the version, so
// the first key typed after it works nothing out again.
TEST_F(AppModelLaunchTest, ALaunchThatFindsNothingChangedKeepsTheSnapshotsVersion) {
  ASSERT_TRUE(recordOnce(1.0));
  launch();
  const auto version = model->records().storeSnapshotVersion();
  const auto snapshot = model->records().storeSnapshot();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  ASSERT_EQ(model->records().storeSnapshot(), snapshot) << "the folders are as the store has them";
  EXPECT_EQ(model->records().storeSnapshotVersion(), version);

  // A snapshot that differs moves it on.
  const auto& record = model->records().storeSnapshot().records[0];
  ASSERT_EQ(model->records().recordStore()->edits().setTitle(
                "Renamed", record.id, marlowgate::Timestamp{record.updatedAt.millisecondsSince1970 + 1000, 0}),
            RecordStore::Outcome::done);
  model->records().waitForStore();
  main.drain();
  EXPECT_EQ(model->records().storeSnapshot().records[0].title, "Renamed");
  EXPECT_GT(model->records().storeSnapshotVersion(), version);
}

// The launch reads every row twice (the first snapshot, the reconciliation), pages searches rarely
// want: they pass through a small cache, and the store has its own again once the launch is done.
TEST_F(AppModelLaunchTest, ALaunchReadsTheLibraryThroughASmallCacheAndLeavesTheStoreItsOwn) {
  ASSERT_TRUE(recordOnce(1.0));
  launch();
  EXPECT_EQ(storeCacheKibibytes(), RecordStore::onePassCacheKibibytes);
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  EXPECT_EQ(storeCacheKibibytes(), RecordStore::cacheKibibytes);
}

// Snapshots the store publishes while the main thread is busy reach it as one, the latest: a first
// launch's adoption publishes many as the library grows, each the whole library, faster than the
// window takes them.
TEST_F(AppModelLaunchTest, SnapshotsPublishedWhileTheMainThreadIsBusyArriveAsTheLatestOne) {
  ASSERT_TRUE(recordOnce(1.0));
  launch();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();
  main.drain();
  const auto version = model->records().storeSnapshotVersion();
  const auto id = model->records().storeSnapshot().records[0].id;
  for (int n = 1; n <= 3; ++n) {
    const auto& record = model->records().storeSnapshot().records[0];
    ASSERT_EQ(model->records().recordStore()->edits().setTitle(
                  "Renamed " + std::to_string(n), id,
                  marlowgate::Timestamp{record.updatedAt.millisecondsSince1970 + 1000 * n, 0}),
              RecordStore::Outcome::done);
  }
  model->records().waitForStore();
  main.drain();
  EXPECT_EQ(model->records().storeSnapshot().records[0].title, "Renamed 3");
  EXPECT_EQ(model->records().storeSnapshotVersion(), version + 1) << "one snapshot taken, not three";
}

TEST_F(AppModelLaunchTest, SettingsFromBeforeTheCopySwitchKeepTheirMarkdownCopiesOn) {
  // Settings of version 4 with a copy folder chosen and no switch stored yet.
  settingsStore->setInteger(4, "settingsVersion");
  settingsStore->setData(base::bytesOf("/somewhere/Notes"), "transcriptsFolderBookmark");
  launch();
  EXPECT_FALSE(model->setup().folders().markdownCopyOn());
  model->lifecycle().appDidLaunch(false);
  EXPECT_TRUE(model->setup().folders().markdownCopyOn());
  EXPECT_TRUE(Settings(settingsStore).library().markdownCopyOn());
}

TEST_F(AppModelLaunchTest, AnUnreadableStoreIsRebuiltFromTheFolders) {
  const auto id = recordOnce(1.0);
  ASSERT_TRUE(id);
  {
    std::ofstream garbage(dataFolder() / "record-store.sqlite", std::ios::trunc | std::ios::binary);
    garbage << std::string(8192, 'x');
  }
  launch();
  EXPECT_EQ(model->state().storeState, AppModelStoreState::rebuilt);
  EXPECT_EQ(probeOf(model->records()).pendingRebuildEvent(), StoreRebuildReason::unreadable);
  ASSERT_TRUE(last("error_shown"));
  EXPECT_EQ(last("error_shown")->properties.at("code"), marlowgate::JSONValue("storage.store_unreadable"));
  EXPECT_TRUE(model->records().storeSnapshot().records.empty());

  model->lifecycle().appDidLaunch(false);
  // The windows show the rebuilt store at once, and it fills behind them.
  EXPECT_EQ(probeOf(model->records()).pendingRebuildEvent(), StoreRebuildReason::unreadable);
  model->records().waitForStore();
  main.drain();
  EXPECT_EQ(probeOf(model->records()).pendingRebuildEvent(), std::nullopt);
  ASSERT_EQ(model->records().storeSnapshot().records.size(), 1u);
  EXPECT_EQ(model->records().storeSnapshot().records[0].id, *id);
  ASSERT_EQ(count("store_rebuilt"), 1);
  EXPECT_EQ(last("store_rebuilt")->properties.at("reason"), marlowgate::JSONValue("unreadable"));
  EXPECT_EQ(last("store_rebuilt")->properties.at("records"), marlowgate::JSONValue(std::int64_t(1)));
  bool setAside = false;
  for (const auto& entry : fs::directory_iterator(dataFolder()))
    setAside = setAside || entry.path().filename().string().starts_with("record-store.unreadable-");
  EXPECT_TRUE(setAside) << "the unreadable file is kept beside the new one";
}

// The local zone is fixed for these cases so that days have their calendar lengths.
class ZoneFixed {
 public:
  explicit ZoneFixed(const char* zone) {
    if (const char* old = ::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneFixed() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(AppModelDays, DayTextsAndTheStartsOfTheDaysTheyName) {
  ZoneFixed zone("UTC");
  using std::chrono::sys_days;
  const auto fifthOfMarch = sys_days{std::chrono::year{2026} / 3 / 5} + std::chrono::hours(15);
  EXPECT_EQ(AppRecords::dailyStateDay(fifthOfMarch), "2026-03-05");

  struct Case {
    const char* text;
    std::optional<std::string> start;
  };
  const std::vector<Case> cases{
      {"2026-03-05", "2026-03-05T00:00:00.000+00:00"},
      {"2026-3-5", "2026-03-05T00:00:00.000+00:00"},
      {"day-2026-03-05", "2026-03-05T00:00:00.000+00:00"},
      {"2026--03-05", "2026-03-05T00:00:00.000+00:00"},
      {"2026-03", std::nullopt},
      {"", std::nullopt},
      {"2026-03-05-01", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto start = AppRecords::dayStart(c.text);
    EXPECT_EQ(start ? std::optional(start->text()) : std::nullopt, c.start);
  }
}

TEST_F(AppModelLaunchTest, TheDailyStateCountsTheRecordingsThatEndedTheDayBefore) {
  ZoneFixed zone("UTC");
  using std::chrono::sys_days;
  const auto today = sys_days{std::chrono::year{2026} / 3 / 5};
  clock->setNow(today + std::chrono::hours(9));
  launch();
  acceptTerms();
  // Two recordings of 20 minutes: from 23:50 the day before yesterday (it ends yesterday) and
  // from 23:50 yesterday (it ends today).
  const auto userID = model->environment().identifiers.userID;
  for (int daysBack : {2, 1}) {
    RecordingDetails details;
    details.id = base::UUID::random();
    details.startedAt = marlowgate::Timestamp::at(
                            today - std::chrono::days(daysBack) + std::chrono::hours(23) + std::chrono::minutes(50), 0)
                            .value();
    details.createdAt = details.updatedAt = details.startedAt;
    details.state = RecordingDetails::State::finished;
    details.endReason = RecordingDetails::EndReason::finished;
    details.length = marlowgate::Seconds(1200);
    const auto folder = dataFolder() / "Recordings" / ("day " + std::to_string(daysBack));
    fs::create_directories(folder);
    ASSERT_TRUE(DetailsStore::write(details, folder, userID));
  }

  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // a new store's daily state counts the records once they are adopted
  main.drain();
  ASSERT_TRUE(last("daily_state"));
  EXPECT_EQ(last("daily_state")->properties.at("records"), marlowgate::JSONValue(std::int64_t(2)));
  EXPECT_EQ(last("daily_state")->properties.at("recordingsPreviousDay"), marlowgate::JSONValue(std::int64_t(1)));
  EXPECT_EQ(Settings(settingsStore).launch().lastDailyStateDay(), "2026-03-05");

  const auto before = count("daily_state");
  model->records().recordDailyStateIfNeeded();
  clock->advance(std::chrono::hours(10));
  model->lifecycle().systemDidWake();
  EXPECT_EQ(count("daily_state"), before) << "once a day";
  clock->advance(std::chrono::hours(6));
  model->lifecycle().systemDidWake();
  EXPECT_EQ(count("daily_state"), before + 1) << "a wake on a new day records it";
}

}  // namespace
}  // namespace appmodeltest
