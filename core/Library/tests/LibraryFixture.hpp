/*
 * Surrounds a LibraryModel with plain fields: a test sets what the app answers, acts through the
 * model, and reads back the requests noted in lists and counters. A test calls make() first, which
 * joins a temporary folder, settings and secrets held in memory, the fixture app and the model.
 * Store contents change through publish(), which also raises the version. Notices and search
 * answers wait on the main queue until the test drains it, and work for the file writer goes
 * through a serial queue that TearDown shuts down before the folder is removed.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/tests/SeenEvent.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

// The library model over a program made of fixtures: a store snapshot, a transcription queue,
// imports, a setup and a player that tests set as they like, transcripts by folder, and timers
// that run only when a test fires them.
namespace tallowmere::library {

// Record and person ids and moments the library tests name by number or by text.
inline base::UUID id(int n) { return base::UUID::nameBased(base::UUID{}, "record " + std::to_string(n)); }
// The id is derived from the name, so a number gives the same id in each run, and the differing
// prefix keeps person 1 apart from record 1.
inline base::UUID person(int n) { return base::UUID::nameBased(base::UUID{}, "person " + std::to_string(n)); }
// The result is used without a check, so the text must be one that fromText can read.
inline marlowgate::Timestamp at(const char* text) { return *marlowgate::Timestamp::fromText(text); }

// A player without sound or clock: the playhead stays where it is until a call or a test moves it.
// Opening, playing, pausing and seeking do not tell the observers; a test does that with tell() or
// beat().
struct FixturePlayer final : LibraryPlayer {
  struct Opening {
    base::UUID recordID;
    double position = 0;
    bool operator==(const Opening&) const = default;
  };
  std::optional<base::UUID> loaded;
  State playerState = State::idle;
  double at = 0;
  double length = 0;
  int closes = 0;
  std::vector<Opening> openings;
  State state() const override { return playerState; }
  std::optional<base::UUID> loadedRecordID() const override { return loaded; }
  double position() const override { return at; }
  void open(const base::UUID& recordID, const std::filesystem::path&, double recordLength, double position,
            std::optional<std::vector<std::filesystem::path>>) override {
    loaded = recordID;
    length = recordLength;
    // Keeps the playhead within the record: with a length of 60, a position of 75 opens at 60 and
    // one of -1 at 0. The length must not be below 0, or the bounds given to clamp would cross.
    at = std::clamp(position, 0.0, recordLength);
    playerState = State::paused;
    // Notes the position after clamping, so a test compares where playback stands and not what was
    // asked for.
    openings.push_back({recordID, at});
  }
  void close() override {
    // Counts each call, also one made while nothing is loaded.
    ++closes;
    loaded.reset();
    at = 0;
    playerState = State::idle;
  }
  void seek(double position) override {
    if (loaded) at = std::clamp(position, 0.0, length);
  }
  void play() override {
    if (!loaded) return;
    playerState = State::playing;
    played = true;
  }
  void pause() override {
    if (loaded) playerState = State::paused;
  }
  void toggle() override { isPlaying() ? pause() : play(); }
  void scrub(double position) override {
    if (!loaded) return;
    // Only the first scrub of a drag notes whether playback ran. The next line pauses, so a later
    // scrub that noted it again would store false and playback would not resume. Playing, then
    // scrubs to 10 and 20, then endScrub: playing again.
    if (!scrubbingWasPlaying) scrubbingWasPlaying = isPlaying();
    if (isPlaying()) playerState = State::paused;
    seek(position);
    scrubs.push_back(at);
  }
  void endScrub() override {
    // Both parts are needed: an empty value means no scrub was under way, and a stored false means
    // the player was paused before it. In either case the state stays as it is.
    if (scrubbingWasPlaying && *scrubbingWasPlaying) playerState = State::playing;
    scrubbingWasPlaying.reset();
  }
  bool hasPlayedThisRecord() const override { return played; }
  // A stretch sounds only while a record is loaded, as in the program's player.
  void playMoment(double start, double end) override {
    if (!loaded) return;
    moment = std::pair{start, end};
    moments.push_back(*moment);
  }
  void stopMoment() override {
    // Counts only the stops that end a stretch; a stop with none set leaves the count alone.
    if (moment) ++momentStops;
    moment.reset();
  }
  bool playsMoment() const override { return moment.has_value(); }
  base::Observation observe(std::function<void()> observer) override {
    // Numbers are not used twice, so ending an old observation cannot remove an observer added
    // later.
    const int key = ++observerKeys;
    observers[key] = std::move(observer);
    // The callback reaches back into this player, so it must not run after the player is gone.
    return base::Observation([this, key] { observers.erase(key); });
  }
  // Tells the observers, as the program's player does after each beat and change.
  void tell() {
    // Walks a copy, because an observer may add or end observations while it is told, which could
    // break a walk over the map itself. One that is removed during the round is still told in that
    // round.
    auto now = observers;
    for (auto& [key, observer] : now) observer();
  }
  // Moves the playhead as a beat of playback does, and tells.
  void beat(double position) {
    // Works without a loaded record too: before the first open the length is 0, so the playhead
    // lands on 0.
    at = std::clamp(position, 0.0, length);
    tell();
  }

  bool played = false;
  std::optional<std::pair<double, double>> moment;
  std::vector<std::pair<double, double>> moments;
  int momentStops = 0;
  // Holds a value only between the first scrub and endScrub.
  std::optional<bool> scrubbingWasPlaying;
  std::vector<double> scrubs;
  std::map<int, std::function<void()>> observers;
  int observerKeys = 0;
};

// Answers the model from the public fields below. With hasStore false, received names, people,
// links and searches come back empty, as if there were no store to read. The main queue is held by
// reference and must outlive this object.
struct FixtureLibraryApp final : LibraryApp {
  struct Timer {
    std::chrono::seconds delay;
    std::function<void()> action;
  };

  FixtureLibraryApp(AppEnvironment env, base::MainQueue& main) : env(std::move(env)), main(main) {}

  const AppEnvironment& environment() const override { return env; }
  base::MainQueue& mainQueue() const override { return main; }
  void later(std::chrono::seconds delay, std::function<void()> action) override {
    // Nothing waits for the delay: a test looks at it and runs the action itself, as often and in
    // whatever order it needs.
    timers.push_back({delay, std::move(action)});
  }
  const RecordStoreSnapshot& storeSnapshot() const override { return snapshot; }
  std::int64_t storeSnapshotVersion() const override { return snapshotVersion; }
  AppModelStoreState storeState() const override { return state; }
  bool hasRecordStore() const override { return hasStore; }
  std::map<base::UUID, std::string> receivedNames() override {
    // Counted before the store is looked at, so a read without a store shows up as well.
    ++receivedReads;
    return hasStore ? received : std::map<base::UUID, std::string>{};
  }
  void clearStoreNotice() override {
    if (hasStore) ++noticeClears;
  }
  void searchTranscripts(const std::string& text, TranscriptsAnswered answered) override {
    searched.push_back(text);
    // The answer is settled at the moment of asking: a change to hits afterwards does not reach a
    // search already held or posted. An unknown text and a lacking store both give an empty list,
    // and the callback still gets its answer.
    auto found = hits.find(text);
    auto records = !hasStore || found == hits.end() ? std::vector<base::UUID>{} : found->second;
    if (holdsSearches)
      heldSearches.push_back({text, [answered, records] { answered(records); }});
    else
      main.post([answered, records] { answered(records); });
  }
  // Hands the held search of that text its answer through the main queue, as the store's
  // searches' thread does when it has read it.
  void answerHeld(const std::string& text) {
    // When the same text is held twice, the one asked first is answered and the other stays held.
    auto held = std::ranges::find(heldSearches, text, &HeldSearch::text);
    // A failed ASSERT returns from this function, so the end iterator is not used below.
    ASSERT_NE(held, heldSearches.end()) << "no search of \"" << text << "\" is held";
    // Only posts the answer; it arrives when the test next drains the main queue.
    main.post(std::move(held->answer));
    heldSearches.erase(held);
  }
  RecordingActivity recording() const override { return activity; }
  std::optional<base::UUID> runningRecordingID() const override { return running; }
  const std::map<base::UUID, double>& scannedMaximums() const override { return maximums; }
  std::optional<base::UUID> transcriptionActive() const override { return transcribing; }
  std::optional<TranscriptionProgress> transcriptionProgress() const override { return progress; }
  std::set<base::UUID> saveFailures() const override { return failures; }
  std::optional<base::UUID> importActive() const override { return importing; }
  double importProgress() const override { return importFraction; }
  std::int64_t addImports(const std::vector<std::filesystem::path>& files,
                          std::function<void(const base::UUID&)> onFirstRecord) override {
    // The files of one call form one entry. The number returned is importsTaken, which the test
    // sets, whatever the count of files, and the callback is kept for the test to call.
    importsAdded.push_back(files);
    firstImported = std::move(onFirstRecord);
    return importsTaken;
  }
  bool allowanceHeld() const override { return allowance; }
  bool transcriptionCanRun() const override { return canTranscribe; }
  std::optional<UsedAllowance> usedAllowance() const override { return allowanceTold; }
  void askAllowance() override { ++allowanceAsked; }
  bool onOwnService() const override { return ownService; }
  bool syncsRecords() const override { return syncOn; }
  TranscriptionEngine engine() const override { return chosenEngine; }
  std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const override {
    // When a feature is listed more than once, the first entry counts.
    for (const auto& kill : killSwitches)
      if (kill.feature == feature) return kill;
    return std::nullopt;
  }
  LibraryPlayer& player() override { return fixturePlayer; }
  RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& path) override {
    held.push_back(path);
    // The hold's callback raises releases, so comparing that number with the size of held shows
    // how many holds have not been released.
    return {[this] { ++releases; }};
  }
  std::optional<Transcript> readTranscript(const std::filesystem::path& folder) const override {
    ++transcriptReads;
    // Looks in the map and not on disk. The key is the path as written, so a test must file a
    // transcript under the same spelling as the row's folder.
    auto found = transcripts.find(folder);
    return found == transcripts.end() ? std::nullopt : std::optional(found->second);
  }
  std::string collationLocale() const override { return "en_US"; }
  void onFileWriter(std::function<void()> work) override { fileWriter.sync(std::move(work)); }
  void queueOnFileWriter(std::function<void()> work) override { fileWriter.async(std::move(work)); }
  void detailsWritten(const RecordingDetails& details, const std::filesystem::path& folder) override {
    handed.push_back({details, folder});
  }
  bool setTitle(const std::string& title, const base::UUID& recordID, const Timestamp&) override {
    // Noted even when titleWrites makes the write fail. The snapshot is not changed either, so a
    // test that wants the new title listed publishes it.
    titles.push_back({recordID, title});
    return titleWrites;
  }
  bool tombstone(const base::UUID& recordID, const Timestamp&) override {
    // The row stays in the snapshot after this; a test that needs it gone publishes a snapshot
    // without it.
    tombstoned.push_back(recordID);
    return tombstones;
  }
  std::vector<std::filesystem::path> recordingsFolders() const override { return recordings; }
  void stopWorkOn(const base::UUID& recordID) override { stopped.push_back(recordID); }
  void transcribeStoppedRecording(const base::UUID& recordID) override { transcribeAsked.push_back(recordID); }
  void retryTranscription(const base::UUID& recordID, RetrySource from) override {
    retried.push_back({recordID, from});
  }
  std::optional<std::filesystem::path> copyLocation(const RecordRow& row) const override {
    // Takes the title as it is and does not look at the state of the copy: Record 1 with the
    // folder Transcripts gives Transcripts/Record 1.md.
    return copyFolder ? std::optional(*copyFolder / (row.title + ".md")) : std::nullopt;
  }
  std::optional<std::string> copyFolderName(const RecordRow&) const override {
    return copyFolder ? std::optional(copyFolder->filename().string()) : std::nullopt;
  }
  std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) override {
    ++fileRowReads;
    std::vector<RecordingFileRow> rows;
    for (const auto& row : fileRows)
      if (row.recordID == recordID) rows.push_back(row);
    return rows;
  }
  std::int64_t recordingFilesVersion() const override { return fileRowsVersion; }
  std::optional<std::filesystem::path> downloadedCopy(const RecordingFileRow& row) const override {
    auto found = downloaded.find(row.id);
    return found == downloaded.end() ? std::nullopt : std::optional(found->second);
  }
  void markPlayed(const base::UUID& fileID, const Timestamp&) override { played.push_back(fileID); }
  // Transcripts are written as files (tests read them back) and kept as the ones read next.
  bool writeTranscript(const Transcript& transcript, const std::filesystem::path& folder) override {
    // Counts attempts, so a write that failTranscriptWrites turns down is included.
    ++transcriptWrites;
    if (failTranscriptWrites) return false;
    // The file comes first and the map after it: when the write fails, the map keeps the former
    // transcript and the next read gives that one. The lock is taken only for the map, not for the
    // time on disk.
    if (!marlowgate::VersionedFile::write(transcript, folder / "record-transcript.json", FileKinds::transcript(),
                                          env.identifiers.userID))
      return false;
    std::lock_guard guard(writtenLock);
    transcripts[folder] = transcript;
    return true;
  }
  void transcriptWritten(const Transcript& transcript, const std::filesystem::path& folder,
                         std::optional<RecordStore::Edit> edit) override {
    // Writes no file, unlike writeTranscript. It notes what the store was told, with the edit if
    // there was one.
    std::lock_guard guard(writtenLock);
    storeTold.push_back({transcript, folder, edit});
    transcripts[folder] = transcript;  // what the record's transcript reads as from now on
  }
  std::vector<PersonRow> people() override { return hasStore ? personRows : std::vector<PersonRow>{}; }
  std::vector<RecordPersonLink> links(const base::UUID& recordID) override {
    // Leaves out links that carry a deletedAt; allLinks() hands those over as well.
    std::vector<RecordPersonLink> found;
    for (const auto& link : personLinks)
      if (link.recordID == recordID && !link.deletedAt) found.push_back(link);
    return hasStore ? found : std::vector<RecordPersonLink>{};
  }
  std::vector<RecordPersonLink> allLinks() override { return hasStore ? personLinks : std::vector<RecordPersonLink>{}; }
  void transcriptFinal(const base::UUID& recordID) override { finals.push_back(recordID); }
  void countSpeakerReset() override { ++speakerResets; }
  void countExportWritten(bool withRecording) override {
    ++exportsCompleted;
    if (withRecording) ++recordingsIncluded;
  }
  void countExportFailed() override { ++exportsFailed; }
  void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) override {
    // A call without a number keeps the former one: 12 and then none still reads 12.
    if (recordsWritten) lastWholeExportRecords = recordsWritten;
    if (stopped) ++wholeExportsStopped;
  }
  MergeHost* merges() override { return mergeHost; }
  std::shared_ptr<ExportLibrary> exportLibrary() override { return exports; }
  std::shared_ptr<RecordingFetch> recordingFetch() override { return fetch; }

  // Publishes a snapshot, as the application model does after every store write.
  void publish(RecordStoreSnapshot next) {
    // Snapshot and version change together, so a reader that compares versions sees each publish;
    // the first one takes the version from 1 to 2. No notice is sent from here.
    snapshot = std::move(next);
    ++snapshotVersion;
  }

  AppEnvironment env;
  base::MainQueue& main;
  std::vector<Timer> timers;
  RecordStoreSnapshot snapshot;
  std::int64_t snapshotVersion = 1;
  AppModelStoreState state = AppModelStoreState::ok;
  bool hasStore = true;
  std::map<base::UUID, std::string> received;
  int receivedReads = 0;
  int noticeClears = 0;
  std::map<std::string, std::vector<base::UUID>> hits;  // the records the full-text index finds for a text
  std::vector<std::string> searched;
  // Searches wait in `heldSearches` until `answerHeld`; otherwise each is answered at the next drain.
  bool holdsSearches = false;
  struct HeldSearch {
    std::string text;
    std::function<void()> answer;
  };
  std::vector<HeldSearch> heldSearches;
  RecordingActivity activity;
  std::optional<base::UUID> running;
  std::map<base::UUID, double> maximums;
  std::optional<base::UUID> transcribing;
  std::optional<TranscriptionProgress> progress;
  std::set<base::UUID> failures;
  std::optional<base::UUID> importing;
  double importFraction = 0;
  std::vector<std::vector<std::filesystem::path>> importsAdded;
  // Empty until addImports has been called; calling it before that would throw.
  std::function<void(const base::UUID&)> firstImported;
  std::int64_t importsTaken = 0;
  bool allowance = false;
  bool canTranscribe = true;
  std::optional<UsedAllowance> allowanceTold;
  int allowanceAsked = 0;
  bool syncOn = false;
  bool ownService = false;
  TranscriptionEngine chosenEngine = TranscriptionEngine::openAI;
  std::vector<KillSwitch> killSwitches;
  FixturePlayer fixturePlayer;
  std::map<std::filesystem::path, Transcript> transcripts;
  // Mutable because readTranscript is const and still counts.
  mutable int transcriptReads = 0;
  std::vector<std::filesystem::path> held;
  int releases = 0;
  base::SerialQueue fileWriter{"app.tallowmere.transcript-writer"};
  std::vector<std::pair<RecordingDetails, std::filesystem::path>> handed;
  std::vector<std::pair<base::UUID, std::string>> titles;
  bool titleWrites = true;
  std::vector<base::UUID> tombstoned;
  bool tombstones = true;
  std::vector<std::filesystem::path> recordings;
  std::vector<base::UUID> stopped;
  std::vector<base::UUID> transcribeAsked;
  std::vector<std::pair<base::UUID, RetrySource>> retried;
  // Where Markdown copies go; none: the folder cannot be named.
  std::optional<std::filesystem::path> copyFolder;
  std::vector<RecordingFileRow> fileRows;
  // Not raised by publish(): a test that changes fileRows raises this number itself when the
  // change should be seen.
  std::int64_t fileRowsVersion = 0;
  int fileRowReads = 0;
  std::map<base::UUID, std::filesystem::path> downloaded;
  std::vector<base::UUID> played;
  struct StoreTold {
    Transcript transcript;
    std::filesystem::path folder;
    std::optional<RecordStore::Edit> edit;
  };
  std::mutex writtenLock;  // the writer queue writes what the test thread reads
  std::vector<StoreTold> storeTold;
  int transcriptWrites = 0;
  bool failTranscriptWrites = false;
  std::vector<PersonRow> personRows;
  std::vector<RecordPersonLink> personLinks;
  std::vector<base::UUID> finals;
  int speakerResets = 0;
  // The export counters, as the application model keeps them.
  std::int64_t exportsCompleted = 0;
  std::int64_t exportsFailed = 0;
  std::int64_t recordingsIncluded = 0;
  std::optional<std::int64_t> lastWholeExportRecords;
  std::int64_t wholeExportsStopped = 0;
  MergeHost* mergeHost = nullptr;          // none: merges are not offered
  std::shared_ptr<ExportLibrary> exports;  // none: no record store to export from
  std::shared_ptr<RecordingFetch> fetch;
};

// SetUp makes only the folder; app and model are empty until make() is called. A test may call
// make() again for another case: app and model are replaced, while the folder and the settings
// store carry over.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name keeps tests that run at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("library-" + base::UUID::random().text());
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    // The fixture lets go of the model before the work still posted is run, while the app stays,
    // since that work may use it.
    model.reset();
    main.drain();
    // Writes still queued (details, the kept log's lines) land before the folder goes, or the
    // removal meets a file that appears under it.
    if (app) {
      // Queued work uses members of the app that are declared after the queue, such as
      // writtenLock, and would be destroyed before it. The queue is therefore shut down while the
      // app is whole.
      app->fileWriter.shutdown();
      if (app->env.log) app->env.log->flush();
      if (app->env.events) app->env.events->flush();
    }
    std::filesystem::remove_all(root);
  }

  // Makes the model; settings written to `settingsStore` before this are the stored view settings.
  LibraryModel& make() {
    auto env = AppEnvironment::make(root / "data", settingsStore, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false);
    // Deleted records go to a trash of the test's own, never the person's.
    env.files.trash = std::make_shared<SystemTrash>(root / "home" / "Trash");
    env.events->removeAll();  // the queue file outlives a model; each case looks at its own events
    // The environment is moved into the app here, so the trash and the emptied event queue have to
    // be settled above.
    app = std::make_shared<FixtureLibraryApp>(std::move(env), main);
    // Only named here; a test that needs the folder on disk creates it.
    app->recordings = {root / "Recordings"};
    model = LibraryModel::make(app);
    // Kept in a member so that the counting goes on after make() returns.
    observation = model->changeNotifier().observe([this] { ++notifications; });
    return *model;
  }

  // Observers are told on the main queue; runs it and answers how many notices came since the last call.
  int notices() {
    main.drain();
    // Reads the count and sets it to 0 in one step: after three notices the first call gives 3 and
    // the next 0. Calling it just before an action drops the notices that came earlier.
    return std::exchange(notifications, 0);
  }

  std::vector<SeenEvent> events() const { return seen(app->env.events->queued()); }

  std::filesystem::path root;
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> settingsStore = std::make_shared<MemoryStore>();
  std::shared_ptr<FixtureLibraryApp> app;
  std::shared_ptr<LibraryModel> model;
  base::Observation observation;
  int notifications = 0;
};

}  // namespace tallowmere::library
