#pragma once

#include <memory>

#include "base/SerialQueue.hpp"
#include "core/App/AppMergeHost.hpp"
#include "core/Library/LibraryApp.hpp"

namespace tallowmere {

class AppModel;

// The library's view of the running program: the application model, and the record player the
// shell made.
class LiveLibraryApp final : public LibraryApp {
 public:
  LiveLibraryApp(std::shared_ptr<AppModel> app, base::MainQueue& mainQueue, std::shared_ptr<LibraryPlayer> player);
  ~LiveLibraryApp() override;

  const AppEnvironment& environment() const override;
  base::MainQueue& mainQueue() const override { return mainQueue_; }
  void later(std::chrono::seconds delay, std::function<void()> action) override;

  const RecordStoreSnapshot& storeSnapshot() const override;
  std::int64_t storeSnapshotVersion() const override;
  AppModelStoreState storeState() const override;
  bool hasRecordStore() const override;
  std::map<base::UUID, std::string> receivedNames() override;
  void clearStoreNotice() override;
  void searchTranscripts(const std::string& text, TranscriptsAnswered answered) override;

  RecordingActivity recording() const override;
  std::optional<base::UUID> runningRecordingID() const override;
  const std::map<base::UUID, double>& scannedMaximums() const override;

  std::optional<base::UUID> transcriptionActive() const override;
  std::optional<TranscriptionProgress> transcriptionProgress() const override;
  std::set<base::UUID> saveFailures() const override;

  std::optional<base::UUID> importActive() const override;
  double importProgress() const override;
  std::int64_t addImports(const std::vector<std::filesystem::path>& files,
                          std::function<void(const base::UUID&)> onFirstRecord) override;
  MergeHost* merges() override { return &mergeHost_; }
  bool syncsRecords() const override;

  bool allowanceHeld() const override;
  bool transcriptionCanRun() const override;
  std::optional<UsedAllowance> usedAllowance() const override;
  void askAllowance() override;
  bool onOwnService() const override;
  TranscriptionEngine engine() const override;
  std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const override;

  LibraryPlayer& player() override { return *player_; }
  RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& path) override;
  std::optional<Transcript> readTranscript(const std::filesystem::path& folder) const override;
  std::string collationLocale() const override { return ""; }

  void onFileWriter(std::function<void()> work) override;
  void queueOnFileWriter(std::function<void()> work) override;
  void detailsWritten(const RecordingDetails& details, const std::filesystem::path& folder) override;
  bool setTitle(const std::string& title, const base::UUID& recordID, const Timestamp& moment) override;
  bool tombstone(const base::UUID& recordID, const Timestamp& moment) override;
  std::vector<std::filesystem::path> recordingsFolders() const override;
  // Stops the record's import. The transcription engine cannot be interrupted: a deletion goes
  // ahead while it runs, and its writes into the moved folder are lost with it.
  void stopWorkOn(const base::UUID& recordID) override;
  void retryTranscription(const base::UUID& recordID, RetrySource from) override;
  std::optional<std::filesystem::path> copyLocation(const RecordRow& row) const override;
  std::optional<std::string> copyFolderName(const RecordRow& row) const override;
  void transcribeStoppedRecording(const base::UUID& recordID) override;
  std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) override;
  std::int64_t recordingFilesVersion() const override;
  // Under the data folder's "Downloaded Recordings".
  std::optional<std::filesystem::path> downloadedCopy(const RecordingFileRow& row) const override;
  void markPlayed(const base::UUID& fileID, const Timestamp& moment) override;

  bool writeTranscript(const Transcript& transcript, const std::filesystem::path& folder) override;
  void transcriptWritten(const Transcript& transcript, const std::filesystem::path& folder,
                         std::optional<RecordStore::Edit> edit) override;
  std::vector<PersonRow> people() override;
  std::vector<RecordPersonLink> links(const base::UUID& recordID) override;
  std::vector<RecordPersonLink> allLinks() override;
  void countSpeakerReset() override;
  // The last voice of a held transcript was named here: the every-meeting partners among its
  // speakers get the record, as after a transcription that needed no names.
  void transcriptFinal(const base::UUID& recordID) override;
  void countExportWritten(bool withRecording) override;
  void countExportFailed() override;
  void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) override;
  std::shared_ptr<ExportLibrary> exportLibrary() override;
  std::shared_ptr<RecordingFetch> recordingFetch() override;

 private:
  std::shared_ptr<AppModel> app_;
  AppMergeHost mergeHost_{app_};
  base::MainQueue& mainQueue_;
  std::shared_ptr<LibraryPlayer> player_;
  // Waits out the delays of `later`; the actions themselves run on the main queue.
  base::SerialQueue timers_{"app.tallowmere.library-timers"};
};

}  // namespace tallowmere
