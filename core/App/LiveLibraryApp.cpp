/*
 * Answers the library's questions and carries out its actions by handing each to the part of the
 * application model that owns it, such as records, transcriptions, imports, setup or sync. The
 * object shares ownership of the model, so `app_` stays valid while it lives. The record store may
 * be absent: methods that use it directly check first, and without it answer empty, zero, false or
 * null, or do nothing. Work that ends on another queue comes back through `mainQueue_`, which is
 * captured by reference and so must outlive that work.
 */
#include "core/App/LiveLibraryApp.hpp"

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/StoreExportLibrary.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

LiveLibraryApp::LiveLibraryApp(std::shared_ptr<AppModel> app, base::MainQueue& mainQueue,
                               std::shared_ptr<LibraryPlayer> player)
    : app_(std::move(app)), mainQueue_(mainQueue), player_(std::move(player)) {}

LiveLibraryApp::~LiveLibraryApp() { timers_.shutdown(); }

const AppEnvironment& LiveLibraryApp::environment() const { return app_->environment(); }

// The wait runs on the timer queue, the action on the main queue. The job captures that queue and
// the action but not this object, so whatever the action refers to must guard its own lifetime.
void LiveLibraryApp::later(std::chrono::seconds delay, std::function<void()> action) {
  // The queue's steady clock stands still while the computer sleeps, so a wait that spans a
  // sleep ends late; a message that lingers a little longer after a wake is harmless.
  timers_.asyncAfter(delay, [&queue = mainQueue_, action = std::move(action)] { queue.post(action); });
}

const RecordStoreSnapshot& LiveLibraryApp::storeSnapshot() const { return app_->records().storeSnapshot(); }

std::int64_t LiveLibraryApp::storeSnapshotVersion() const { return app_->records().storeSnapshotVersion(); }

AppModelStoreState LiveLibraryApp::storeState() const { return app_->state().storeState; }

bool LiveLibraryApp::hasRecordStore() const { return app_->records().recordStore() != nullptr; }

std::map<base::UUID, std::string> LiveLibraryApp::receivedNames() {
  // From the snapshot: asked of the store, the list's first rows would wait behind whatever the
  // store's queue runs, a first launch's batch of adoptions among them.
  return app_->records().storeSnapshot().receivedNames;
}

void LiveLibraryApp::searchTranscripts(const std::string& text, TranscriptsAnswered answered) {
  const auto& store = app_->records().recordStore();
  // Without a store the empty answer is still posted rather than given on the spot, so `answered`
  // runs from the main queue in both cases.
  if (!store) {
    mainQueue_.post([answered = std::move(answered)] { answered({}); });
    return;
  }
  // The main queue outlives the store, whose searches' thread answers here.
  store->index().recordsSayingLatest(
      text, [&queue = mainQueue_, answered = std::move(answered)](std::vector<base::UUID> found) {
        queue.post([answered, found = std::move(found)]() mutable { answered(std::move(found)); });
      });
}

void LiveLibraryApp::transcriptFinal(const base::UUID& recordID) {
  // The naming that made it final is still on its way to the file and the store: the file
  // writer's queue is behind it, and the pass waits for the store's writes before it reads who
  // spoke.
  std::weak_ptr<AppModel> weak = app_;
  // The weak pointer keeps a job that waits in either queue from holding the model alive, and
  // quitting is checked on arrival since it may begin between the two hops.
  app_->records().fileWriter().async([weak, recordID, &queue = mainQueue_] {
    queue.post([weak, recordID] {
      if (auto app = weak.lock(); app && !app->lifecycle().isQuitting()) app->transcriptFinal(recordID);
    });
  });
}

void LiveLibraryApp::clearStoreNotice() {
  // The band stays closed for this run whatever the write's outcome.
  if (const auto& store = app_->records().recordStore()) (void)store->clearNotice();
}

RecordingActivity LiveLibraryApp::recording() const { return app_->state().recording; }

std::optional<base::UUID> LiveLibraryApp::runningRecordingID() const { return app_->recording().runningRecordingID(); }

const std::map<base::UUID, double>& LiveLibraryApp::scannedMaximums() const {
  return app_->records().scannedMaximums();
}

std::optional<base::UUID> LiveLibraryApp::transcriptionActive() const { return app_->transcriptions().active(); }

std::optional<TranscriptionProgress> LiveLibraryApp::transcriptionProgress() const {
  return app_->transcriptions().progress();
}

std::set<base::UUID> LiveLibraryApp::saveFailures() const { return app_->transcriptions().saveFailures(); }

std::optional<base::UUID> LiveLibraryApp::importActive() const { return app_->imports().active(); }

double LiveLibraryApp::importProgress() const { return app_->imports().progress(); }

std::int64_t LiveLibraryApp::addImports(const std::vector<std::filesystem::path>& files,
                                        std::function<void(const base::UUID&)> onFirstRecord) {
  return app_->imports().add(files, std::move(onFirstRecord));
}

// Both are told, whichever has the record: the import's answer is ignored, so a record that is not
// being imported still reaches the transcriptions.
void LiveLibraryApp::stopWorkOn(const base::UUID& recordID) {
  (void)app_->imports().stop(recordID);
  app_->transcriptions().stopWorkOn(recordID);
}

bool LiveLibraryApp::allowanceHeld() const { return app_->setup().allowanceHeld(); }

// Both conditions count: a ready setup still cannot run while the allowance is held back.
bool LiveLibraryApp::transcriptionCanRun() const {
  const auto& setup = app_->setup();
  return setup.readiness().isReady() && !setup.allowanceHeld();
}

// None while no allowance is known or no renewal date can be named. With capSeconds 36000 and no
// date in `allowanceUsedUntil` it answers 36000 and `monthEndsAt`; a date in `allowanceUsedUntil`
// wins over the month's end. A value here does not mean that the allowance is held;
// `allowanceHeld` answers that.
std::optional<UsedAllowance> LiveLibraryApp::usedAllowance() const {
  const auto& setup = app_->setup();
  const auto& allowance = setup.allowance();
  if (!allowance) return std::nullopt;
  // The day the setup holds transcription back until, else the month's end the call gave.
  const auto renews = setup.allowanceUsedUntil() ? setup.allowanceUsedUntil() : allowance->monthEndsAt;
  if (!renews) return std::nullopt;
  return UsedAllowance{allowance->capSeconds, *renews};
}

void LiveLibraryApp::askAllowance() { app_->setup().refreshAllowance(); }

bool LiveLibraryApp::onOwnService() const {
  return app_->environment().account.serviceInUse.kind == ServiceInUse::Kind::own;
}

// The switch alone is not enough: with sync on but no session the answer is false.
bool LiveLibraryApp::syncsRecords() const {
  return app_->account().sync().syncOn() && app_->account().session().has_value();
}

TranscriptionEngine LiveLibraryApp::engine() const { return app_->setup().engine(); }

std::optional<KillSwitch> LiveLibraryApp::killSwitch(TallowmereFeature feature) const {
  return app_->setup().killSwitch(feature);
}

RecordingStore::FolderAccessHold LiveLibraryApp::holdAccess(const std::filesystem::path& path) {
  return app_->holdAccess(path);
}

std::optional<Transcript> LiveLibraryApp::readTranscript(const std::filesystem::path& folder) const {
  return app_->transcriptStore().read(folder);
}

// Blocks the caller until the work has run, behind what the file writer had queued before;
// `queueOnFileWriter` is the one that does not wait. Both use the same writer, so work handed over
// either way keeps its order with the file writes.
void LiveLibraryApp::onFileWriter(std::function<void()> work) { app_->records().fileWriter().sync(work); }

void LiveLibraryApp::queueOnFileWriter(std::function<void()> work) {
  app_->records().fileWriter().async(std::move(work));
}

// No edit goes along, unlike in `transcriptWritten`, where the caller may pass one.
void LiveLibraryApp::detailsWritten(const RecordingDetails& details, const std::filesystem::path& folder) {
  app_->records().recordFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
}

// False covers two cases, no store and an edit the store did not report as done, and the caller
// cannot tell them apart. `moment` comes from the caller, so several edits of one action can carry
// the same time.
bool LiveLibraryApp::setTitle(const std::string& title, const base::UUID& recordID, const Timestamp& moment) {
  const auto& store = app_->records().recordStore();
  return store && store->edits().setTitle(title, recordID, moment) == RecordStore::Outcome::done;
}

// Goes to the store's edits alone: this method itself removes no folder. The answer follows the
// rule of `setTitle`.
bool LiveLibraryApp::tombstone(const base::UUID& recordID, const Timestamp& moment) {
  const auto& store = app_->records().recordStore();
  return store && store->edits().tombstone(recordID, moment) == RecordStore::Outcome::done;
}

std::vector<std::filesystem::path> LiveLibraryApp::recordingsFolders() const {
  return app_->store().recordingsFolders();
}

void LiveLibraryApp::retryTranscription(const base::UUID& recordID, RetrySource from) {
  app_->retryTranscription(recordID, from);
}

// `copier()` may be null, which reads the same to the caller as a record without a copy: none.
std::optional<std::filesystem::path> LiveLibraryApp::copyLocation(const RecordRow& row) const {
  const auto* copier = app_->copier();
  return copier ? copier->location(row) : std::nullopt;
}

std::optional<std::string> LiveLibraryApp::copyFolderName(const RecordRow& row) const {
  const auto* copier = app_->copier();
  return copier ? copier->folderName(row) : std::nullopt;
}

void LiveLibraryApp::transcribeStoppedRecording(const base::UUID& recordID) {
  app_->recording().transcribeStoppedRecording(recordID);
}

std::vector<RecordingFileRow> LiveLibraryApp::recordingFiles(const base::UUID& recordID) {
  const auto& store = app_->records().recordStore();
  return store ? store->sync().recordingFiles(recordID) : std::vector<RecordingFileRow>{};
}

// 0 without a store, matching the empty list that `recordingFiles` then gives.
std::int64_t LiveLibraryApp::recordingFilesVersion() const {
  const auto& store = app_->records().recordStore();
  return store ? store->sync().recordingFilesVersion() : 0;
}

void LiveLibraryApp::markPlayed(const base::UUID& fileID, const Timestamp& moment) {
  // A stamp that fails to be written only makes the copy look less recently played.
  if (const auto& store = app_->records().recordStore()) (void)store->sync().markPlayed(fileID, moment);
}

// True only if the write gave a value; the reason for a failure is dropped here. This method does
// not tell the records about the file: that takes a call of `transcriptWritten`.
bool LiveLibraryApp::writeTranscript(const Transcript& transcript, const std::filesystem::path& folder) {
  return app_->transcriptStore().write(transcript, folder, app_->environment().identifiers.userID).has_value();
}

// Tells the records of a transcript file and writes none itself; `edit` is passed on as given,
// none included.
void LiveLibraryApp::transcriptWritten(const Transcript& transcript, const std::filesystem::path& folder,
                                       std::optional<RecordStore::Edit> edit) {
  app_->records().recordFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}}, edit);
}

// Asks the store itself, not the snapshot as `receivedNames` does, so the call may wait behind the
// store's other work.
std::vector<PersonRow> LiveLibraryApp::people() {
  const auto& store = app_->records().recordStore();
  return store ? store->people() : std::vector<PersonRow>{};
}

std::vector<RecordPersonLink> LiveLibraryApp::links(const base::UUID& recordID) {
  const auto& store = app_->records().recordStore();
  return store ? store->links(recordID) : std::vector<RecordPersonLink>{};
}

std::vector<RecordPersonLink> LiveLibraryApp::allLinks() {
  const auto& store = app_->records().recordStore();
  return store ? store->allLinks() : std::vector<RecordPersonLink>{};
}

void LiveLibraryApp::countSpeakerReset() { app_->records().countSpeakerReset(); }

void LiveLibraryApp::countExportWritten(bool withRecording) { app_->records().countExportWritten(withRecording); }

void LiveLibraryApp::countExportFailed() { app_->records().countExportFailed(); }

void LiveLibraryApp::countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) {
  app_->records().countWholeExport(recordsWritten, stopped);
}

std::shared_ptr<ExportLibrary> LiveLibraryApp::exportLibrary() {
  // Null without a store, so the caller must check before it starts an export.
  if (!app_->records().recordStore()) return nullptr;
  // The export takes part in owning the model, through the access callback and the transcripts
  // pointer, so one still running when this object goes keeps the model and its transcript store
  // alive. The transcripts pointer shares the model's count while pointing at the store inside it;
  // a separate shared_ptr made from that address would try to delete a part of the model.
  std::shared_ptr<AppModel> app = app_;
  // The transcript store lives as long as the application model, which the export keeps.
  std::shared_ptr<const TranscriptStore> transcripts(app, &app->transcriptStore());
  return std::make_shared<StoreExportLibrary>(
      app->records().recordStore(), [app](const std::filesystem::path& folder) { return app->holdAccess(folder); },
      std::move(transcripts));
}

std::optional<std::filesystem::path> LiveLibraryApp::downloadedCopy(const RecordingFileRow& row) const {
  return DownloadedRecordings::place(row, DownloadedRecordings::root(app_->environment().dataFolder));
}

std::shared_ptr<RecordingFetch> LiveLibraryApp::recordingFetch() { return app_->sync().recordingFetch(); }

}  // namespace tallowmere
