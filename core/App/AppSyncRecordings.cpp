// Recording-file sync inside the application: made beside the record sync engine on the same
// setup, the downloader of recording files for the library and the export, and the folder of
// downloaded copies kept within the disk's room.
#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Sync/RecordingFileFetch.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace tallowmere {

namespace {

// Usage events from the sync's threads are recorded on the main thread, if the model is still there.
std::function<void(const TallowmereEvent&)> recordingSyncEvents(std::weak_ptr<const AppModel> weak,
                                                                base::MainQueue& main) {
  return [weak, &main](const TallowmereEvent& event) {
    main.post([weak, event] {
      if (auto model = weak.lock()) model->environment().record(event);
    });
  };
}

}  // namespace

void AppSync::startRecordingSync(const SyncSetup& setup) {
  if (recordingSync_) return;
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  // Read on the sync's thread: copies the main thread keeps current.
  recordingsAnswerYes_ = std::make_shared<std::atomic<bool>>(
      host_.partEnvironment().settings.account().recordingsSyncAnswer() == RecordingsSyncAnswer::yes);
  auto on = std::make_shared<std::atomic<bool>>(model_.account().sync().syncOn());
  RecordingSyncSetup recordings;
  recordings.syncSetup = setup;
  recordings.syncSetup.record = recordingSyncEvents(weak, host_.mainQueue());
  recordings.allowed = [on, yes = recordingsAnswerYes_] { return on->load() && yes->load(); };
  recordings.partSize = RecordingCipher::partSize;
  recordingSync_ = std::make_shared<RecordingSync>(std::move(recordings));

  auto downloads = downloadedRecordings();
  recordingFetch_ = std::make_shared<RecordingFileFetch>(recordingSync_->setup().syncSetup, *downloads);
  // Partial downloads of an earlier run go, off the main thread, before anyone fetches.
  syncWork_->async([fetch = recordingFetch_] { fetch->sweep(); });
  if (host_.partEnvironment().account.syncRunsOnItsOwn) recordingSync_->start();
}

void AppSync::stopRecordingSync() {
  recordingFetch_.reset();
  if (!recordingSync_) return;
  auto sync = std::move(recordingSync_);
  sync->stop();
  syncWork_->async([sync = std::move(sync)]() mutable { sync.reset(); });
}

void AppSync::nudgeRecordingSync() {
  if (recordingSync_) recordingSync_->nudge();
}

std::shared_ptr<RecordingFetch> AppSync::recordingFetch() const { return recordingFetch_; }

std::shared_ptr<DownloadedRecordings> AppSync::downloadedRecordings() const {
  if (!model_.records().recordStore()) return nullptr;
  auto downloads = std::make_shared<DownloadedRecordings>(
      model_.records().recordStore(), DownloadedRecordings::root(host_.partEnvironment().dataFolder),
      host_.partEnvironment().files.disk, host_.clock(),
      recordingSyncEvents(model_.weak_from_this(), host_.mainQueue()));
  if (model_.player()) downloads->keepPlayed(model_.player()->played());
  return downloads;
}

std::function<void()> AppSync::makeRoomWhileRecording() const { return roomMaker(); }

std::function<void()> AppSync::roomMaker() const {
  if (!model_.records().recordStore() || !host_.partEnvironment().files.disk) return [] {};
  // Whoever keeps this (a recording's queue, a job waiting to run) must not keep the store open: the
  // folder's value is made anew on each call while the store is still there.
  return
      [store = std::weak_ptr(model_.records().recordStore()),
       root = DownloadedRecordings::root(host_.partEnvironment().dataFolder), disk = host_.partEnvironment().files.disk,
       clock = host_.clock(), record = recordingSyncEvents(model_.weak_from_this(), host_.mainQueue()),
       played = model_.player() ? model_.player()->played() : nullptr] {
        auto open = store.lock();
        if (!open) return;
        DownloadedRecordings downloads(std::move(open), root, disk, clock, record);
        downloads.keepPlayed(played);
        (void)downloads.makeRoom({});
      };
}

void AppSync::makeRoomForDownloads() {
  if (!model_.records().recordStore() || !host_.partEnvironment().files.disk) return;
  if (!downloadsWork_) downloadsWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.downloads-room");
  downloadsWork_->async(roomMaker());
}

void AppSync::finishDownloadsWork() {
  if (downloadsWork_) downloadsWork_->sync([] {});
}

void AppSync::forgetDownloads() {
  if (!syncWork_) syncWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.sync-work");
  // The queue holds the store only while the job runs: deleting everything closes it meanwhile.
  syncWork_->async([root = DownloadedRecordings::root(host_.partEnvironment().dataFolder),
                    store = std::weak_ptr(model_.records().recordStore())] {
    DownloadedRecordings::removeAll(root, store.lock().get());
  });
}

}  // namespace tallowmere
