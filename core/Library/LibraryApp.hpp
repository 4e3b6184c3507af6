#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Configuration/TallowmereFeature.hpp"
#include "core/Environment/AppModelStoreState.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/UsedAllowance.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Search/SearchHit.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcription/TranscriptionProgress.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class AppEnvironment;
class ExportLibrary;
class LibraryPlayer;
class MergeHost;
class RecordingFetch;

// Everything the library model reads of, and asks of, the rest of the program: the application
// model's store snapshot and state, the transcription queue, the audio imports, the setup, the
// record player and the folders. `LiveLibraryApp` answers over the application model; tests
// answer from fixtures. Main thread only.
class LibraryApp {
 public:
  virtual ~LibraryApp() = default;

  virtual const AppEnvironment& environment() const = 0;
  virtual base::MainQueue& mainQueue() const = 0;
  // Runs `action` on the main thread once `delay` has passed on a clock that goes on counting
  // while the computer sleeps.
  virtual void later(std::chrono::seconds delay, std::function<void()> action) = 0;

  // The record store, as its latest snapshot and state.
  virtual const RecordStoreSnapshot& storeSnapshot() const = 0;
  virtual std::int64_t storeSnapshotVersion() const = 0;
  virtual AppModelStoreState storeState() const = 0;
  virtual bool hasRecordStore() const = 0;
  // Record id to sender name, for every record received from another account; empty without a
  // store or when the query fails. Waits for the store's queue.
  virtual std::map<base::UUID, std::string> receivedNames() = 0;
  // Removes the store's notice that it was rebuilt; waits until written. Does nothing without a store.
  virtual void clearStoreNotice() = 0;
  // Every live record with a transcript line holding every word of the text, once, from the
  // store's full-text index, the latest recordings first and however many lines match; empty
  // without a store. Waits for the store's queue.
  virtual std::vector<base::UUID> searchTranscripts(const std::string& text) = 0;

  // The recording under way.
  virtual RecordingActivity recording() const = 0;
  virtual std::optional<base::UUID> runningRecordingID() const = 0;
  // The maximum length the folder scan found for records that stopped at it.
  virtual const std::map<base::UUID, double>& scannedMaximums() const = 0;

  // The transcription queue.
  virtual std::optional<base::UUID> transcriptionActive() const = 0;
  virtual std::optional<TranscriptionProgress> transcriptionProgress() const = 0;
  virtual std::set<base::UUID> saveFailures() const = 0;

  // The audio imports.
  virtual std::optional<base::UUID> importActive() const = 0;
  virtual double importProgress() const = 0;
  // Hands files to the audio imports, which take each accepted file that stages and refuse the
  // rest; calls `onFirstRecord` once, on the main thread, with the first taken file's record once
  // it exists. The number of files taken.
  virtual std::int64_t addImports(const std::vector<std::filesystem::path>& files,
                                  std::function<void(const base::UUID&)> onFirstRecord) = 0;

  // The setup.
  virtual bool allowanceHeld() const = 0;
  // The used-up allowance's amount and renewal day, once the allowance call has answered; none
  // before (nothing is made up meanwhile). `askAllowance` makes that call.
  virtual std::optional<UsedAllowance> usedAllowance() const { return std::nullopt; }
  virtual void askAllowance() {}
  virtual TranscriptionEngine engine() const = 0;
  virtual std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const = 0;

  virtual LibraryPlayer& player() = 0;
  virtual RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& path) = 0;
  // The folder's transcript; absent when there is none or it cannot be read.
  virtual std::optional<Transcript> readTranscript(const std::filesystem::path& folder) const = 0;
  // The locale whose collation puts names in order; "" for the program's default locale.
  virtual std::string collationLocale() const = 0;

  // ---- acts on records
  // Runs `work` on the queue on which every read-modify-write of a record file runs, and returns
  // once it ran: after every write queued before it, and before any queued after. Never waits for
  // a folder scan.
  virtual void onFileWriter(std::function<void()> work) = 0;
  // Queues `work` on that same queue and returns at once.
  virtual void queueOnFileWriter(std::function<void()> work) = 0;
  // Hands details the library wrote to the record store; returns at once.
  virtual void detailsWritten(const RecordingDetails& details, const std::filesystem::path& folder) = 0;
  // Sets a record's title in the store and waits for it; false when the write failed. Only
  // called while `hasRecordStore()`.
  virtual bool setTitle(const std::string& title, const base::UUID& recordID, const Timestamp& moment) = 0;
  // Marks a record deleted in the store and waits for it; false when the write failed. Only
  // called while `hasRecordStore()`.
  virtual bool tombstone(const base::UUID& recordID, const Timestamp& moment) = 0;
  // The folders that hold records: the program's own and every recordings folder the person
  // added. Nothing outside them is ever moved to the Trash.
  virtual std::vector<std::filesystem::path> recordingsFolders() const = 0;
  // Ends any import or transcription of the record and returns once it has let go of the
  // record's folder.
  virtual void stopWorkOn(const base::UUID& recordID) = 0;
  // Puts the record's failed transcription back in progress, recording where it was asked for.
  virtual void retryTranscription(const base::UUID& recordID, RetrySource from) = 0;
  // Where the record's Markdown copy lies and the name of its folder, as far as they are known.
  virtual std::optional<std::filesystem::path> copyLocation(const RecordRow& row) const = 0;
  virtual std::optional<std::string> copyFolderName(const RecordRow& row) const = 0;
  // Marks a record stopped at the maximum length as asked to be transcribed, and starts the queue.
  virtual void transcribeStoppedRecording(const base::UUID& recordID) = 0;

  // ---- recording files
  // The store's rows of a record's recording files; empty without a store. Waits for the store.
  virtual std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) = 0;
  // Raised by every write of recording-file rows.
  virtual std::int64_t recordingFilesVersion() const = 0;
  // Where the downloaded copy of a recording file lies, when one was downloaded to this computer.
  virtual std::optional<std::filesystem::path> downloadedCopy(const RecordingFileRow& row) const = 0;
  // Stamps a downloaded copy as played at that moment; waits for the store.
  virtual void markPlayed(const base::UUID& fileID, const Timestamp& moment) = 0;

  // ---- speaker naming
  // Writes a record's named transcript into its folder at once; called on the file-writer queue.
  // False when the write failed.
  virtual bool writeTranscript(const Transcript& transcript, const std::filesystem::path& folder) = 0;
  // Hands a named transcript the library wrote to the record store (its row, the speaker links
  // of its people and its search entries); from any thread, returns at once.
  virtual void transcriptWritten(const Transcript& transcript, const std::filesystem::path& folder,
                                 std::optional<RecordStore::Edit> edit) = 0;
  // The store's live people, a record's live links, and every link (tombstoned ones too); empty
  // without a store or when the read fails. Each waits for the store.
  virtual std::vector<PersonRow> people() = 0;
  virtual std::vector<RecordPersonLink> links(const base::UUID& recordID) = 0;
  virtual std::vector<RecordPersonLink> allLinks() = 0;
  // Counts a speaker reset of a record in the program's diagnostics.
  virtual void countSpeakerReset() = 0;
  // Every voice of the record has been named: its transcript is final.
  virtual void transcriptFinal(const base::UUID& recordID) = 0;

  // ---- merging records
  // What a merge asks of the program; none where merges are not offered.
  virtual MergeHost* merges() { return nullptr; }
  // ---- exports
  // Count, in the program's diagnostics, an export of the open record that was written (a folder
  // export includes the recording) or that failed.
  virtual void countExportWritten(bool withRecording) = 0;
  virtual void countExportFailed() = 0;
  // Counts, in the program's diagnostics, a whole-library export that ended: the records it wrote
  // (none when it was refused for lack of space before it began) and whether it stopped before
  // the end.
  virtual void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) = 0;
  // What an export of the whole library reads of it; none without a record store.
  virtual std::shared_ptr<ExportLibrary> exportLibrary() { return nullptr; }
  // The downloader of recording files only the service has; none while the person is not signed
  // in (and until recording-file sync exists).
  virtual std::shared_ptr<RecordingFetch> recordingFetch() { return nullptr; }
  // Whether record sync is on for the signed-in account, so that a deletion here reaches the
  // person's other computers too.
  virtual bool syncsRecords() const { return false; }
};

}  // namespace tallowmere
