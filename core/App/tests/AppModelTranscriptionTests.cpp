// The model's own transcription queue and Markdown copier: a recording made through the model is
// transcribed by itself, its transcript and copy appear and the library's row follows; failures
// are retried through the model.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/MenuBarStatus.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Export/Copies/tests/PathFolders.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Media/tests/MediaFixtures.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"
#include "packages/logging/Log.hpp"

namespace appmodeltest {
namespace {

using tallowmere::testing::PathFolders;
using tallowmere::testing::ScriptedTranscriber;
using RowState = RecordRow::State;

class AppModelTranscriptionTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    copies = root / "Transcripts";
    fs::create_directories(copies);
    // A saved own key that was found valid, and copies into a chosen folder.
    Settings settings(settingsStore);
    settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    settings.library().setMarkdownCopyOn(true);
    settings.library().setTranscriptsFolderBookmark(base::bytesOf(copies.string()));
    ASSERT_TRUE(secrets->write(base::bytesOf("sk-test-key-0123456789abcdef"), SecretAccount::openAIKey));
  }

  // The model with its own queue and copier; the queue's engine is the scripted one.
  void launchTranscribing() {
    auto env = environment();
    env.files.folders = folders;
    env.transcription.consentToSend = [] { return true; };
    env.transcription.makeTranscriber =
        [this](TranscriptionEngine, const AppEnvironment&) -> std::shared_ptr<Transcriber> { return transcriber; };
    events = env.events;
    model = AppModel::make(env, main, {nullptr, sender, nullptr, nullptr});
    model->openLibraryForNaming = [this](const base::UUID& id) { openedForNaming.push_back(id); };
    ASSERT_TRUE(model->setup().readiness().isReady());
  }

  // Records three seconds and finishes; answers the record's id and folder.
  std::pair<base::UUID, fs::path> recordOne() {
    start();
    auto id = model->recording().session()->id();
    auto folder = model->recording().session()->folder();
    record(3.0);
    model->recording().finishRecording();
    return {id, folder};
  }

  std::optional<RecordRow> row(const base::UUID& id) {
    model->records().waitForStore();
    return model->records().recordStore()->record(id);
  }

  // Runs the main queue until the record's row reaches `state` (a generous bound; work runs on
  // the queue's, the scanner's and the store's threads).
  void waitForRow(const base::UUID& id, RowState state) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      main.drain();
      auto now = model->records().recordStore()->record(id);
      if (now && now->state == state && !model->transcriptions().isTranscribing()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the record never reached " << base::toText(state);
  }

  // Runs the main queue until the model's queue has ended its run and nothing waits.
  void settleQueue() {
    auto* queue = dynamic_cast<TranscriptionQueue*>(&model->transcriptions());
    ASSERT_NE(queue, nullptr) << "the model made its own queue";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      main.drain();
      if (queue->isIdle() && main.pendingCount() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the queue did not settle";
  }

  std::vector<fs::path> copiesOnDisk() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(copies)) found.push_back(entry.path());
    return found;
  }

  fs::path copies;
  std::shared_ptr<PathFolders> folders = std::make_shared<PathFolders>();
  std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
  std::vector<base::UUID> openedForNaming;
};

TEST_F(AppModelTranscriptionTest, AFinishedRecordingEndsTranscribedWithItsCopyAndItsRowFollowing) {
  transcriber->steps.push_back(ScriptedTranscriber::completes());
  launchTranscribing();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  auto [id, folder] = recordOne();

  waitForRow(id, RowState::held);
  EXPECT_EQ(transcriber->jobs, std::vector<base::UUID>{id}) << "one job, for the finished recording";
  auto transcript = model->transcriptStore().read(folder);
  ASSERT_TRUE(transcript) << "record-transcript.json is written";
  EXPECT_EQ(transcript->voicesNeedingNames().size(), 2u);

  // The store found the words, and the status item asks for names.
  auto hits = model->records().recordStore()->index().search("budget");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].recordID, id);
  model->records().waitForStore();
  EXPECT_EQ(model->recording().menuBarStatus().icon, StatusIcon::needsNames);
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty()) << "the transcribed folder is no longer busy";

  // Held for naming right after its transcription: the library opens on it once.
  EXPECT_EQ(openedForNaming, std::vector<base::UUID>{id});
  EXPECT_EQ(std::ranges::count(eventNames(), "feature_used"), 1);

  // The Markdown copy is written off the main thread; the row says so once it is there.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && row(id)->markdownState != RecordRow::CopyState::written) {
    main.drain();  // the store's edit reaches the copier through the main queue
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto copied = row(id);
  ASSERT_EQ(copied->markdownState, RecordRow::CopyState::written);
  auto onDisk = copiesOnDisk();
  ASSERT_EQ(onDisk.size(), 1u);
  EXPECT_EQ(onDisk[0].extension(), ".md");
  EXPECT_EQ(onDisk[0].filename().string(), copied->markdownFileName.value_or(""));
}

// A relaunch over a filled store leaves the main thread to the windows, which show the stored
// library: the folders are scanned once, on the scan worker, and the transcription queue's first
// turn picks from that scan.
TEST_F(AppModelTranscriptionTest, ARelaunchScansTheFoldersOnceOffTheMainThreadAndTranscribesFromThatScan) {
  // A first run with a queue that never transcribes records two meetings.
  launch();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  const auto older = recordOne().first;
  clock->advance(std::chrono::seconds(5));
  const auto newer = recordOne().first;
  model->records().waitForStore();
  model.reset();
  main.drain();

  std::promise<void> counted;
  auto scansCounted = counted.get_future().share();
  transcriber->steps = {[scansCounted](const TranscriptionJob& job, ResultStore& store) {
                          scansCounted.wait();
                          ScriptedTranscriber::completes()(job, store);
                        },
                        ScriptedTranscriber::completes()};
  launchTranscribing();
  EXPECT_EQ(model->records().storeSnapshot().records.size(), 2u) << "the stored library, before any scan";
  const auto log = model->environment().log;
  auto scanTriggers = [log] {
    log->flush();
    std::vector<std::string> triggers;
    for (const auto& line : log->recentLines(2000))
      if (line.code == "storage.scanned") {
        const auto* trigger = line.values.at("trigger").string();
        triggers.push_back(trigger ? *trigger : "?");
      }
    return triggers;
  };
  const auto earlierRuns = scanTriggers();  // the kept log carries the first run's lines
  const auto mainThread = std::this_thread::get_id();
  model->lifecycle().appDidLaunch(false);
  {
    std::lock_guard guard(folders->lock);
    EXPECT_EQ(std::ranges::count(folders->threads, mainThread), 0) << "no folder was scanned on the main thread";
  }

  drainUntil([&] { return model->transcriptions().isTranscribing(); });
  EXPECT_EQ(model->transcriptions().active(), older) << "the older waiting recording first";
  const auto triggers = scanTriggers();
  ASSERT_GE(triggers.size(), earlierRuns.size());
  EXPECT_EQ(std::vector(triggers.begin() + std::ptrdiff_t(earlierRuns.size()), triggers.end()),
            std::vector<std::string>{"launch"})
      << "the queue's first turn scanned nothing again";
  counted.set_value();

  waitForRow(older, RowState::held);
  waitForRow(newer, RowState::held);
  EXPECT_EQ(transcriber->jobs, (std::vector<base::UUID>{older, newer}));
  std::lock_guard guard(folders->lock);
  EXPECT_EQ(std::ranges::count(folders->threads, mainThread), 0);
}

// A first launch over a library its new store knows nothing of: whatever the order of the launch's
// scan, the store's taking in and a turn of the transcription queue asked for meanwhile, every scan
// holds the documents of a few records at once, and the one recording waiting behind more
// transcribed records than a scan reads is transcribed all the same.
TEST_F(AppModelTranscriptionTest, AFirstLaunchHoldsAFewRecordsDocumentsAtOnceAndStillTranscribesTheOneWaiting) {
  const auto recordings = dataFolder() / "Recordings";
  base::FileLocks locks;
  base::ManualClock wall;
  OwnWrites written(wall);
  const TranscriptStore transcripts(written, wall, locks);
  const auto behind = std::int64_t(RecordingStore::documentsReadAtMost) + 3;
  for (std::int64_t i = 0; i < behind; ++i) {
    const auto minute = (i < 10 ? "0" : "") + std::to_string(i);
    const auto made = storetest::details(("2026-12-14T10:" + minute + ":00.000+01:00").c_str());
    const auto folder = storetest::recordFolder(recordings, "2026-12-14 10" + minute + "00", made);
    const auto result = tallowmere::testing::completeResult(made.id);
    ASSERT_TRUE(ResultStore(locks, folder, storetest::me, nullptr).write(result));
    ASSERT_TRUE(transcripts.write(TranscriptStore::make(result, std::nullopt, fixtures::moment(1'700'000'200)), folder,
                                  storetest::me));
  }
  const auto waiting = storetest::details("2026-12-15T10:00:00.000+01:00");
  const auto waitingFolder = storetest::recordFolder(recordings, "2026-12-15 100000", waiting);
  storetest::track(waitingFolder / "microphone.caf", 48000, 4800);
  storetest::track(waitingFolder / "system.caf", 48000, 4800);
  transcriber->steps = {ScriptedTranscriber::completes()};

  launchTranscribing();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  model->recording().panelWillOpen();  // a kick, while the launch's scan waits to start

  waitForRow(waiting.id, RowState::held);
  EXPECT_EQ(transcriber->jobs, std::vector<base::UUID>{waiting.id});
  const auto log = model->environment().log;
  auto scanned = [log] {
    log->flush();
    std::vector<marlowgate::LogLine> lines;
    for (const auto& line : log->recentLines(2000))
      if (line.code == "storage.scanned") lines.push_back(line);
    return lines;
  };
  const auto scansBefore = scanned().size();
  // The records' voices wait to be named, so the store never settles them: a change in the
  // folders scans them all again.
  model->records().recordingFoldersChanged();
  model->records().waitForStore();
  const auto lines = scanned();
  EXPECT_GT(lines.size(), scansBefore) << "the change was scanned";
  for (const auto& line : lines) {
    const auto* read = line.values.at("read").integer();
    ASSERT_NE(read, nullptr);
    EXPECT_LE(*read, std::int64_t(RecordingStore::documentsReadAtMost))
        << "a scan held every record's documents at once, asked by " << *line.values.at("trigger").string();
  }
}

TEST_F(AppModelTranscriptionTest, AnImportedSoundFileIsTranscribedLikeARecording) {
  av_log_set_level(AV_LOG_QUIET);
  transcriber->steps.push_back(ScriptedTranscriber::completes());
  launchTranscribing();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
  const auto file = root / "Planning.mp3";
  ASSERT_TRUE(tallowmere::mediatest::write(file, tallowmere::mediatest::media("mp3", "libmp3lame")));

  std::optional<base::UUID> id;
  ASSERT_EQ(model->imports().add({file}, [&](const base::UUID& record) { id = record; }), 1);
  drainUntil([&] { return model->imports().isIdle(); });
  ASSERT_TRUE(id);
  waitForRow(*id, RowState::held);
  EXPECT_EQ(transcriber->jobs, std::vector<base::UUID>{*id});
  auto hits = model->records().recordStore()->index().search("budget");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].recordID, *id);
  EXPECT_EQ(row(*id)->title, "Planning");
}

TEST_F(AppModelTranscriptionTest, AFailedTranscriptionWaitsForTheRetryOfItsRecord) {
  transcriber->steps.push_back(ScriptedTranscriber::fails(TranscriptionFailure{}, /*done=*/0));
  transcriber->steps.push_back(ScriptedTranscriber::completes());
  launchTranscribing();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  auto [id, folder] = recordOne();

  waitForRow(id, RowState::failed);
  EXPECT_EQ(transcriber->jobs.size(), 1u);
  EXPECT_FALSE(model->transcriptStore().read(folder));
  model->recording().panelWillOpen();  // a kick
  settleQueue();
  EXPECT_EQ(row(id)->state, RowState::failed);
  EXPECT_EQ(transcriber->jobs.size(), 1u) << "a kick never retries a failure by itself";

  model->retryTranscription(id, RetrySource::errorButton);
  waitForRow(id, RowState::held);
  EXPECT_EQ(transcriber->jobs, (std::vector<base::UUID>{id, id}));
  EXPECT_TRUE(model->transcriptStore().read(folder));
  const auto queued = events->queued();
  auto retried =
      std::ranges::find_if(queued, [](const QueuedEvent& queued) { return queued.name == "transcription_retried"; });
  ASSERT_NE(retried, queued.end());
  EXPECT_EQ(retried->properties.at("from"), marlowgate::JSONValue("error_button"));
}

// The road of one meeting through the program as the panel and the library window drive it: a
// named meeting finished the way the panel finishes it, its transcript made by the engine behind
// the transcriber seam, then listed, opened and found in the library the shell makes.
TEST_F(AppModelTranscriptionTest, ANamedMeetingFinishedFromThePanelIsTranscribedAndReadInTheLibrary) {
  transcriber->steps.push_back(ScriptedTranscriber::completes());
  launchTranscribing();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  auto library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));

  start();
  const auto id = model->recording().session()->id();
  record(3.0);
  model->recording().meeting()->setTitle("Budget review");
  EXPECT_FALSE(model->recording().beginFinish()) << "a named meeting finishes at once";
  EXPECT_FALSE(model->isRecordingOrPaused());
  waitForRow(id, RowState::held);
  model->records().waitForStore();
  main.drain();

  const auto rows = library->records().rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].state, (LibraryRowState{LibraryRowState::VoicesToName{2}})) << "transcribed, its voices to name";
  EXPECT_EQ(library->records().listedRecord(id)->title, "Budget review");

  library->openRecord().select(id, OpenSource::list);
  main.drain();
  std::vector<std::string> said;
  for (const auto& line : library->lines().shownLines())
    if (const auto* turn = line.turn()) said.push_back(turn->text);
  EXPECT_EQ(said, (std::vector<std::string>{"shall we look at the budget", "the numbers came in this morning"}));

  library->records().searchText.set("numbers");
  // The store answers on its searches' thread, through the main queue; until then the list shows
  // every record, as it did before the text. Bounded only so that an answer that never comes
  // fails here instead of never ending.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!library->records().searchFound() && std::chrono::steady_clock::now() < until) {
    main.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto& found = library->records().searchFound();
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, tallowmere::LibraryRecords::FoundRecords{id}) << "found by a word of its transcript";
}

}  // namespace

// The queue link given by the owner takes retries and setup kicks in place of the model's queue.
TEST_F(AppModelTest, RetriesAndSetupChangesGoToTheTranscriptionQueue) {
  launch();
  acceptTerms();
  const auto one = base::UUID::random();
  model->retryTranscription();
  model->retryTranscription(one, RetrySource::rowMenu);
  EXPECT_EQ(transcriptions->retried, (std::vector<std::optional<base::UUID>>{std::nullopt, one}));
  EXPECT_EQ(std::ranges::count(eventNames(), "transcription_retried"), 1) << "only a record's retry is counted";

  // What the setup and consent models report reaches the queue as a kick.
  const int before = transcriptions->kicks;
  model->setup().transcriptionSetupChanged.notify();
  model->consent().transcriptionConsentChanged.notify();
  EXPECT_EQ(transcriptions->kicks, before + 2);
}

}  // namespace appmodeltest
