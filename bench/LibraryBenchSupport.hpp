/*
 * Builds a fixed library in memory and puts it behind the interface that the library model talks
 * to, so a benchmark needs no record store. benchApp makes a run folder and an environment with
 * in-memory settings and secrets, then an app whose snapshot comes from library(). A model is
 * given the snapshot and its version number through that app. Answers a benchmark may want to
 * vary, such as search, transcripts and the player, sit in public members that it can replace.
 */
#pragma once

// A library of 10,000 records, 3,000 people and 30,000 links for the library benchmarks, served
// by a program that answers from that snapshot alone.
#include <cstdio>
#include <filesystem>

#include "base/MainQueue.hpp"
#include "bench/RunFolder.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace librarybench {

using namespace tallowmere;

constexpr int recordCount = 10'000;
constexpr int peopleCount = 3'000;

// The kind keeps ids apart: 1 for records, 2 for people, 4 to 6 for images. numbered(1, 17) gives
// 00000001-0000-4000-8000-000000000017, whose 36 characters fit the buffer with the ending zero.
// The same arguments give the same id, so links can name rows without looking them up.
inline base::UUID numbered(int kind, int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, n);
  return *base::UUID::fromText(text);
}

inline RecordStoreSnapshot library() {
  RecordStoreSnapshot snapshot;
  // Counts down so that the latest start comes first: records[0] is number 9999 and records[5000]
  // is number 4999. Neighbours start 25,000,000 ms apart, just under seven hours.
  for (int n = recordCount; n-- > 0;) {
    RecordRow row;
    row.id = numbered(1, n);
    row.folderPath = "/home/ada/Recordings/2026-06-09 Meeting " + std::to_string(n);
    row.title = "Weekly planning " + std::to_string(n);
    // Three or four records a day, some made abroad.
    row.startedAt = marlowgate::Timestamp{1'700'000'000'000 + n * 25'000'000LL, n % 7 == 0 ? -18000 : 3600};
    row.length = 1800.5;
    row.state = n % 50 == 0 ? RecordRow::State::held : RecordRow::State::named;
    row.voices = 4;
    row.voicesNamed = 3;
    row.audioAvailable = true;
    row.imageStack = {{numbered(4, n), "a.png"}, {numbered(5, n), "b.png"}, {numbered(6, n), "c.png"}};
    snapshot.records.push_back(std::move(row));
  }
  for (int n = 0; n < peopleCount; ++n) {
    PersonRow person;
    person.id = numbered(2, n);
    // Person 0 is the user, and the first entry of the link loop below ties every record to them.
    person.name = n == 0 ? "Ada" : "Person " + std::to_string(n);
    person.isUser = n == 0;
    snapshot.people.push_back(std::move(person));
  }
  for (int n = 0; n < recordCount; ++n)
    for (int who : {0, (n * 7) % peopleCount, (n * 13 + 5) % peopleCount}) {
      // Record 1 links people 0, 7 and 18. Record 0 links 0, 0 and 5, so the same person can
      // appear twice on one record.
      RecordPersonLink link;
      link.recordID = numbered(1, n);
      link.personID = numbered(2, who);
      snapshot.links.push_back(link);
    }
  return snapshot;
}

class BenchLibraryApp final : public LibraryApp {
 public:
  // The queue is held by reference and must outlive the app.
  BenchLibraryApp(AppEnvironment env, base::MainQueue& main) : env_(std::move(env)), main_(main) {}
  const AppEnvironment& environment() const override { return env_; }
  base::MainQueue& mainQueue() const override { return main_; }
  // Drops the work: nothing put off through this call ever runs.
  void later(std::chrono::seconds, std::function<void()>) override {}
  const RecordStoreSnapshot& storeSnapshot() const override { return snapshot; }
  // Nothing in this class raises the number when the snapshot is edited, so a benchmark that
  // changes a row must raise it too, as a store's write would.
  std::int64_t storeSnapshotVersion() const override { return version; }
  AppModelStoreState storeState() const override { return AppModelStoreState::ok; }
  bool hasRecordStore() const override { return true; }
  bool transcriptionCanRun() const override { return true; }
  std::map<base::UUID, std::string> receivedNames() override { return {{numbered(1, 17), "Grace"}}; }
  void clearStoreNotice() override {}
  void searchTranscripts(const std::string& text, TranscriptsAnswered answered) override {
    // The search runs at once, inside this call, and its result is carried to the main queue,
    // where the answer is given. An unset search answers with an empty list.
    main_.post([answered, found = search ? search(text) : std::vector<base::UUID>{}] { answered(found); });
  }
  RecordingActivity recording() const override { return {}; }
  std::optional<base::UUID> runningRecordingID() const override { return std::nullopt; }
  const std::map<base::UUID, double>& scannedMaximums() const override { return maximums_; }
  std::optional<base::UUID> transcriptionActive() const override { return std::nullopt; }
  std::optional<TranscriptionProgress> transcriptionProgress() const override { return std::nullopt; }
  std::set<base::UUID> saveFailures() const override { return {}; }
  std::optional<base::UUID> importActive() const override { return std::nullopt; }
  double importProgress() const override { return 0; }
  std::int64_t addImports(const std::vector<std::filesystem::path>&, std::function<void(const base::UUID&)>) override {
    return 0;
  }
  bool allowanceHeld() const override { return false; }
  TranscriptionEngine engine() const override { return TranscriptionEngine::openAI; }
  std::optional<KillSwitch> killSwitch(TallowmereFeature) const override { return std::nullopt; }
  // playerInUse may be replaced but must not be null, since it is dereferenced here.
  LibraryPlayer& player() override { return *playerInUse; }
  RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path&) override { return {}; }
  std::optional<Transcript> readTranscript(const std::filesystem::path& folder) const override {
    return transcriptAt ? transcriptAt(folder) : std::nullopt;
  }
  std::string collationLocale() const override { return "en_US"; }
  // The list alone is measured: record acts write nothing and refuse what would need a store.
  void onFileWriter(std::function<void()> work) override { work(); }
  // Runs the work on the calling thread before returning, just as onFileWriter does, so nothing is
  // left waiting when a timed round ends.
  void queueOnFileWriter(std::function<void()> work) override { work(); }
  void detailsWritten(const RecordingDetails&, const std::filesystem::path&) override {}
  bool setTitle(const std::string&, const base::UUID&, const Timestamp&) override { return false; }
  bool tombstone(const base::UUID&, const Timestamp&) override { return false; }
  std::vector<std::filesystem::path> recordingsFolders() const override { return {}; }
  void stopWorkOn(const base::UUID&) override {}
  void transcribeStoppedRecording(const base::UUID&) override {}
  void retryTranscription(const base::UUID&, RetrySource) override {}
  std::optional<std::filesystem::path> copyLocation(const RecordRow&) const override { return std::nullopt; }
  std::optional<std::string> copyFolderName(const RecordRow&) const override { return std::nullopt; }
  std::vector<RecordingFileRow> recordingFiles(const base::UUID&) override { return {}; }
  std::int64_t recordingFilesVersion() const override { return 0; }
  std::optional<std::filesystem::path> downloadedCopy(const RecordingFileRow&) const override { return std::nullopt; }
  void markPlayed(const base::UUID&, const Timestamp&) override {}
  bool writeTranscript(const Transcript&, const std::filesystem::path&) override { return false; }
  void transcriptWritten(const Transcript&, const std::filesystem::path&, std::optional<RecordStore::Edit>) override {}
  // Empty although the snapshot holds 3,000 people, and the same goes for the two link queries
  // below: people and links are found in the snapshot alone.
  std::vector<PersonRow> people() override { return {}; }
  std::vector<RecordPersonLink> links(const base::UUID&) override { return {}; }
  std::vector<RecordPersonLink> allLinks() override { return {}; }
  void countSpeakerReset() override {}
  void countExportWritten(bool) override {}
  void countExportFailed() override {}
  void countWholeExport(std::optional<std::int64_t>, bool) override {}
  void transcriptFinal(const base::UUID&) override {}

  // Built anew with each app, so edits made by one benchmark don't reach another's. That costs
  // 10,000 rows and 30,000 links, a reason to make the app outside the timed loop.
  RecordStoreSnapshot snapshot = library();
  std::int64_t version = 1;
  // What the full-text index answers; none: nothing found.
  std::function<std::vector<base::UUID>(const std::string&)> search;
  // How a record folder's transcript is read; none: no record has one.
  std::function<std::optional<Transcript>(const std::filesystem::path&)> transcriptAt;
  // Benchmarks of playback put a player of their own here.
  std::shared_ptr<LibraryPlayer> playerInUse = std::make_shared<NoLibraryPlayer>();

 private:
  AppEnvironment env_;
  base::MainQueue& main_;
  std::map<base::UUID, double> maximums_;
};

inline std::shared_ptr<BenchLibraryApp> benchApp(base::MainQueue& main) {
  auto folder = bench::runFolder("tallowmere-library-bench");
  auto env = AppEnvironment::make(folder, std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                                  std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{}, false);
  return std::make_shared<BenchLibraryApp>(std::move(env), main);
}

}  // namespace librarybench
