/*
 * Runs an export of the whole library against a fake record store and a fixed amount of disk
 * space, and compares the outcome with the log codes, the usage events and the counters kept on
 * the app. A test adds rows to the fake store and calls the fixture's run, which starts the export
 * through the model and drains the main queue until the outcome arrives. Progress reports and log
 * lines may come from the export's own thread, so they are gathered under mutexes. In the table of
 * outcomes the cases share one fixture, so counters and row changes carry over and the order of
 * the cases matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Capture/SessionClock.hpp"
#include "core/Export/ExportUsageEvents.hpp"
#include "core/Export/tests/ExportFixture.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Settings/LibrarySettings.hpp"

namespace tallowmere::library {
namespace {

using namespace tallowmere::exportfixtures;
using ExportOutcome = WholeExportOutcome;
using Refusal = LibraryOutput::WholeExportRefusal;

class LibraryWholeExport : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    // Lines come from the export's thread too.
    app->env.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return Timestamp{}; },
        [this](const marlowgate::LogLine& line) {
          std::lock_guard lock(logLock);
          logLines.push_back(line);
        },
        std::make_shared<QuietSystemLog>());
    // The wrapped manual clock stands still unless a test moves it, which fixes both the suggested
    // folder name and the duration that the export logs.
    app->env.clock = std::make_shared<SystemClock>(clock);
    app->env.files.disk = disk;
    // The store is put on the app after make() has built the model, so the model has to look it up
    // when an export is asked for. The test without a store relies on the same thing when it sets
    // this pointer to null.
    app->exports = library;
  }

  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>(
      std::chrono::system_clock::time_point{std::chrono::seconds(1'772'700'000)});  // 2026-03-05 08:40 UTC
  base::ManualClock storeClock;
  OwnWrites ownWrites{storeClock};
  base::FileLocks locks;
  // Members are built in the order they are declared: the store needs ownWrites, storeClock and
  // locks, and the fake library below needs the store. Moving one of them above what it takes
  // would hand over an object that is not built yet.
  TranscriptStore transcripts{ownWrites, storeClock, locks};
  std::shared_ptr<FakeExportLibrary> library = std::make_shared<FakeExportLibrary>(transcripts);
  std::shared_ptr<FixedDiskSpace> disk = std::make_shared<FixedDiskSpace>();
  std::mutex logLock;
  std::vector<marlowgate::LogLine> logLines;

  // Copies the codes out under the lock, so that a test compares them with no lock held while the
  // export's thread may still be logging.
  std::vector<std::string> codes() {
    std::lock_guard lock(logLock);
    std::vector<std::string> all;
    for (const auto& line : logLines) all.push_back(line.code);
    return all;
  }
  // Returns the first line with that code, so a test that runs several exports has to clear
  // logLines between them. A missing code is recorded as a failure with ADD_FAILURE, which, unlike
  // FAIL, may stand in a function that returns a value.
  marlowgate::LogLine lineOf(const std::string& code) {
    std::lock_guard lock(logLock);
    for (const auto& line : logLines)
      if (line.code == code) return line;
    ADD_FAILURE() << "no line " << code;
    return {};
  }
  // Waits on the main queue for `done`, as long as a busy machine needs.
  template <typename T>
  T await(std::optional<T>& result, T fallback) {
    // The deadline uses the real steady clock, since the fixture's manual clock does not advance
    // by itself. When it passes, the expectation below fails and the fallback is returned, so the
    // test goes on to its end instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!result && std::chrono::steady_clock::now() < giveUp) {
      main.drain();
      if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(result.has_value());
    return result.value_or(std::move(fallback));
  }
  // Starts the export and returns once its outcome has come through the main queue. onProgress may
  // be called on the export's thread, so a caller that gathers reports needs its own lock. The
  // fallback given to await matters only after a timeout, which has then already failed the test.
  ExportOutcome run(const fs::path& into, bool includeRecordings,
                    std::function<void(const WholeExportProgress&)> onProgress = {}) {
    std::optional<ExportOutcome> outcome;
    model->output().runWholeExport(
        into, includeRecordings, std::nullopt,
        [onProgress](const WholeExportProgress& p) {
          if (onProgress) onProgress(p);
        },
        [&](ExportOutcome o) { outcome = o; });
    return await(outcome, ExportOutcome{ExportOutcome::FolderNotEmpty{}});
  }
  // The id is derived from the name, so two records in one test need different names to have
  // different ids. Each day adds 86,400,000 ms to the base time, which keeps the start times
  // apart. The returned row is a copy: to change what the export sees, edit library->rows.
  RecordRow addRecord(const std::string& name, int day) {
    RecordRow row;
    row.id = base::UUID::nameBased(base::UUID{}, name);
    row.title = name;
    row.startedAt = Timestamp{1'700'000'000'000 + day * 86'400'000LL, 0};
    row.state = RecordRow::State::failed;  // no transcript needed
    row.folderPath = (root / "Recordings" / name).string();
    fs::create_directories(row.folder());
    library->rows.push_back(row);
    return row;
  }
};

TEST_F(LibraryWholeExport, OffersItsSettingTheFolderNameAndRefusesUnsuitableFolders) {
  EXPECT_TRUE(model->output().wholeExportIncludesRecordings()) << "absent reads true";
  model->output().setWholeExportIncludesRecordings(false);
  EXPECT_FALSE(model->output().wholeExportIncludesRecordings());
  // A second Settings object over the same store reads the value back, which shows that the model
  // wrote it through and did not merely remember it.
  EXPECT_EQ(Settings(settingsStore).library().wholeExportIncludesRecordings(), false);

  // The expected date is worked out in the machine's local zone, so the test holds wherever it
  // runs. In UTC the clock gives "Tallowmere export 2026-03-05", with month and day padded to two
  // digits.
  const std::string expected = [&] {
    const auto local = Timestamp::inLocalZone(clock->now()).local();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(local.year), int(local.month), int(local.day));
    return "Tallowmere export " + std::string(text);
  }();
  EXPECT_EQ(model->output().suggestedWholeExportFolderName(), expected);

  const fs::path elsewhere = root / "elsewhere";
  struct Case {
    const char* what;
    fs::path folder;
    std::function<void()> make;
    std::optional<Refusal> refusal;
  };
  // Being inside the recordings or the data folder refuses even an empty folder. The check has to
  // resolve "..", since elsewhere/../data/x is data/x, and to compare whole path components, since
  // Recordings2 begins with the same letters as Recordings but lies beside it. Elsewhere, a
  // .DS_Store alone still counts as empty, while one other file does not.
  const std::vector<Case> cases = {
      {"an empty folder inside the recordings", root / "Recordings" / "new",
       [&] { fs::create_directories(root / "Recordings" / "new"); }, Refusal::recordingsFolder},
      {"the data folder", root / "data", [] {}, Refusal::recordingsFolder},
      {"inside the data folder, reached through ..", root / "elsewhere" / ".." / "data" / "x", [] {},
       Refusal::recordingsFolder},
      {"a new folder elsewhere", elsewhere / "new", [] {}, std::nullopt},
      {"a folder holding only .DS_Store", elsewhere / "ds", [&] { writeFile(elsewhere / "ds" / ".DS_Store", 1); },
       std::nullopt},
      {"a folder holding one file", elsewhere / "used", [&] { writeFile(elsewhere / "used" / "a.txt", 1); },
       Refusal::notEmpty},
      {"a sibling whose name begins like the recordings folder", root / "Recordings2", [] {}, std::nullopt},
  };
  for (const Case& c : cases) {
    c.make();
    EXPECT_EQ(model->output().wholeExportRefusal(c.folder), c.refusal) << c.what;
  }
}

TEST_F(LibraryWholeExport, PlansAndRunsOffTheMainThreadAndReportsAFinishedExport) {
  addRecord("one", 1);
  addRecord("two", 2);
  std::optional<WholeExportPlan> plan;
  model->output().planWholeExport([&](WholeExportPlan p) { plan = p; });
  EXPECT_EQ(await(plan, WholeExportPlan{}).records, 2);

  std::vector<WholeExportProgress> seen;
  std::mutex seenLock;
  ExportOutcome outcome = run(root / "out", false, [&](const WholeExportProgress& p) {
    std::lock_guard lock(seenLock);
    seen.push_back(p);
  });
  EXPECT_EQ(outcome, (ExportOutcome{ExportOutcome::Finished{2, 0}}));
  // Two records give three reports, one more than there are records. The vector is read without
  // its lock because the outcome has already arrived and no report is expected after it.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"export.started", "export.completed"}));
  EXPECT_EQ(*lineOf("export.started").values.at("format").string(), "everything_transcripts_only");
  EXPECT_EQ(*lineOf("export.started").values.at("records").integer(), 2);
  EXPECT_EQ(*lineOf("export.completed").values.at("records").integer(), 2);
  // Zero seconds, because the manual clock was not moved between the start and the end of the
  // export.
  EXPECT_EQ(*lineOf("export.completed").values.at("seconds").integer(), 0);
  // The qualified name is needed: the local vector seen hides the function of the same name.
  EXPECT_EQ(events().back(),
            tallowmere::seen(SharedEvent{SharedEvent::ExportCompleted{"everything_transcripts_only", std::nullopt}}));
  EXPECT_EQ(app->lastWholeExportRecords, 2);
  EXPECT_EQ(app->wholeExportsStopped, 0);
  EXPECT_TRUE(fs::exists(root / "out" / "Tallowmere export.json"));
  EXPECT_FALSE(model->output().exports->isRunning());
}

// The last two fields of a case are running values on the app, not results of that case alone.
// Cancelling sets them to 3 records and 1 stop; the folder that is not empty changes neither; too
// little space leaves the 3 but makes it 2 stops; the folder that cannot be made sets 0 records
// and 3 stops. Reordering the cases changes these numbers.
TEST_F(LibraryWholeExport, ReportsEveryOutcomeWithItsLinesEventsAndCounters) {
  for (int day = 1; day <= 5; ++day) addRecord("r" + std::to_string(day), day);
  using L = marlowgate::LogLevel;
  struct Case {
    const char* what;
    std::function<ExportOutcome()> run;
    std::vector<std::string> codes;
    std::vector<SeenEvent> events;
    std::optional<std::int64_t> lastRecords;
    std::int64_t stopped;
  };
  const fs::path used = root / "used";
  writeFile(used / "a.txt", 1);
  const std::vector<Case> cases = {
      {"cancelled after three records",
       [&] {
         return run(root / "cancel", true, [&](const WholeExportProgress& p) {
           // Cancelling from within the third report, on the export's own thread, has to stop the
           // export with three of the five records written. It also shows that cancelling does not
           // deadlock when called from the callback.
           if (p.done == 3) model->output().cancelWholeExport();  // from the export's thread
         });
       },
       {"export.started", "export.stopped"},
       {seen(ExportUsageEvents::exportStopped(WholeExportStop::cancelled, 3))},
       3,
       1},
      {"refused: the folder holds something",
       [&] { return run(used, true); },
       {"export.folder_not_empty"},
       {seen(LibraryUsageEvents::errorShown(ErrorCode::exportFolderNotEmpty))},
       3,
       1},
      {"refused: too little space",
       [&] {
         // The other rows are failed and have no transcript, so they would need no space. Giving
         // the first row a 10-byte transcript makes the need larger than the 0 bytes free.
         disk->free = 0;
         library->rows.front().state = RecordRow::State::named;  // a transcript to count
         writeFile(library->rows.front().folder() / "record-transcript.json", 10);
         return run(root / "full", true);
       },
       {"export.not_enough_space"},
       {seen(LibraryUsageEvents::errorShown(ErrorCode::exportNotEnoughSpace)),
        seen(ExportUsageEvents::exportStopped(WholeExportStop::notEnoughSpace, 0))},
       3,
       2},
      {"stopped: the folder cannot be made",
       [&] {
         // Taking the free space back to unknown keeps the previous refusal from firing again. A
         // regular file then stands where a parent folder is needed, so making "out" beneath it
         // fails after the export has started.
         disk->free = std::nullopt;
         writeFile(root / "a file", 1);
         return run(root / "a file" / "out", true);
       },
       {"export.started", "export.stopped", "export.write_failed"},
       {seen(LibraryUsageEvents::errorShown(ErrorCode::exportWriteFailed)),
        seen(ExportUsageEvents::exportStopped(WholeExportStop::failed, 0))},
       0,
       3},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(logLock);
      logLines.clear();
    }
    // Events pile up over the whole test, so each case compares only the tail recorded since this
    // count. The log is cleared instead, which lets lineOf find this case's line first.
    const std::size_t eventsBefore = events().size();
    ExportOutcome outcome = c.run();
    EXPECT_EQ(codes(), c.codes) << c.what;
    std::vector<SeenEvent> recorded = events();
    EXPECT_EQ(std::vector<SeenEvent>(recorded.begin() + std::ptrdiff_t(eventsBefore), recorded.end()), c.events)
        << c.what;
    EXPECT_EQ(app->lastWholeExportRecords, c.lastRecords) << c.what;
    EXPECT_EQ(app->wholeExportsStopped, c.stopped) << c.what;
    // Refusals come back as other alternatives and have no export.stopped line to look up, even
    // when they count as a stop, as too little space does.
    if (std::holds_alternative<ExportOutcome::Stopped>(outcome.value)) {
      EXPECT_EQ(lineOf("export.stopped").level, L::info) << c.what;
      EXPECT_EQ(*lineOf("export.stopped").values.at("records").integer(),
                std::get<ExportOutcome::Stopped>(outcome.value).written)
          << c.what;
    }
  }
  // The log is cleared at the start of a case and not at its end, so this still reads the line of
  // the last one, where the folder could not be made.
  EXPECT_EQ(*lineOf("export.stopped").values.at("reason").string(), "failed");
}

// With no store both callbacks still have to be called, or await would run into its timeout. The
// plan comes back empty and the run comes back as failed with zero counts, without a log line and
// without making the target folder.
TEST_F(LibraryWholeExport, WithoutARecordStoreNothingIsPlannedOrRun) {
  app->exports = nullptr;
  std::optional<WholeExportPlan> plan;
  model->output().planWholeExport([&](WholeExportPlan p) { plan = p; });
  EXPECT_EQ(await(plan, WholeExportPlan{}), WholeExportPlan{});
  EXPECT_EQ(run(root / "out", true), (ExportOutcome{ExportOutcome::Stopped{WholeExportStop::failed, 0, 0, 0}}));
  EXPECT_TRUE(codes().empty());
  EXPECT_FALSE(fs::exists(root / "out"));
  model->output().cancelWholeExport();  // nothing running: nothing happens
}

}  // namespace
}  // namespace tallowmere::library
