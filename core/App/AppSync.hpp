#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/Locked.hpp"
#include "base/UUID.hpp"

namespace base {
class SerialQueue;
}  // namespace base

namespace tallowmere {

class AppModel;
class AppPartHost;
class DeletionLimiter;
class DownloadedRecordings;
class LibrarySharingApp;
class RecordingFetch;
class RecordingFileFetch;
class RecordingSync;
class SharesPass;
class SharingSeals;
class SyncEngine;
struct AccountKey;
struct AppModelSharingHold;
struct HeldDeletionQuestion;
struct SharingAgreement;
struct SyncSetup;

// What the signed-in account runs on this computer beside the account model: record sync while
// the sync switch is on, recording-file sync and the downloaded copies, the deletions from the
// service held for the person's answer, and the sharing pass while the account's records are
// open. One part of the application model (`AppModel::sync`), made with it and living as long;
// main thread only, except where a member says otherwise. Its callbacks hold the model weakly.
class AppSync {
  // What tests read of it (core/App/tests/AppProbes.hpp).
  friend class AppSyncProbe;

 public:
  AppSync(AppModel& model, AppPartHost& host);
  ~AppSync();
  AppSync(const AppSync&) = delete;
  AppSync& operator=(const AppSync&) = delete;

  // ---- record sync (AppSync.cpp)
  // Makes and, where the environment lets sync run on its own, starts the engine for the signed-in
  // account: only with an open record store and the account key at hand.
  void startSync();
  // Drops the engine; it stops and goes off the main thread.
  void stopSync();
  // The running engine, for the diagnostics read off the main thread.
  std::shared_ptr<SyncEngine> syncEngineHeld() const { return syncEngine_; }
  // Records a merge of records keeps out of recording-file sync while it runs or can be undone.
  // Shared with the sync engine's thread, which reads it without holding the model.
  const std::shared_ptr<base::Locked<std::set<base::UUID>>> syncHeldRecords =
      std::make_shared<base::Locked<std::set<base::UUID>>>();
  // Tells the person that their version of a record lost to another computer's and where it is.
  void tellEditKeptAside(const base::UUID& recordID, bool deletedElsewhere);
  // The person's "Sync Now": both loops look at once.
  void lookNow();
  // The network came back (the system says so, or a call got an answer): a loop waiting after a
  // failed pass runs at once.
  void networkReturned();
  // Set while record sync waits after a failed pass; shared with the threads that hear the service.
  const std::shared_ptr<std::atomic<bool>> awaitingNetwork = std::make_shared<std::atomic<bool>>(false);
  // The questions about deletions from the service held for the person's answer.
  std::vector<HeldDeletionQuestion> heldDeletionQuestions() const;
  // Keep (true) or move to the Trash (false); `done` hears on the main thread how many rows the
  // answer changed.
  void answerHeldDeletions(const HeldDeletionQuestion& question, bool keep,
                           std::function<void(std::int64_t)> done = {});
  // Whether to ask once if the recordings already here should sync too: signed in and open, sync
  // on, the terms accepted, and the question not answered yet.
  bool recordingsSheetWanted() const;
  // Yes keeps sync on and records the consent to sync; not now switches sync off. Either way the
  // question is not asked again.
  void answerRecordingsSync(bool yes);
  // The person switched sync on: the recordings' answer is yes from now on.
  void recordingsAnsweredYes();

  // ---- recording-file sync (AppSyncRecordings.cpp)
  RecordingSync* recordingSync() const { return recordingSync_.get(); }
  // The downloader of recording files made on another computer: only while sync is on.
  std::shared_ptr<RecordingFetch> recordingFetch() const;
  // The folder of downloaded copies; none without a record store.
  std::shared_ptr<DownloadedRecordings> downloadedRecordings() const;
  // Removes the least recently played copies, off the main thread, while the disk is short.
  void makeRoomForDownloads();
  // Waits for the room-making queued so far: while it runs it holds the record store, which
  // deleting everything is about to close. It never waits for the main thread.
  void finishDownloadsWork();
  // The same for a running recording, called on its queue before it reads its own free space.
  std::function<void()> makeRoomWhileRecording() const;
  // At sign-out: every downloaded copy goes and its row reads as on the service.
  void forgetDownloads();

  // ---- the sharing pass (AppSyncSharing.cpp)
  // Made with the account: the hold of what the pass hands over, and the account's deletion seals.
  void makeSharing();
  // Makes the pass of the signed-in account whose records are open here (with a record store and
  // the account key) and, where background work runs on its own, starts its loop once the last
  // account's pass has ended. Called whenever the records open.
  void startSharesPass();
  // At sign-out and at the quit: what the pass handed over goes, its signed-in calls are refused
  // from now on, and it stops off the main thread.
  void stopSharesPass();
  // The running pass; none while signed out. Its operations block: call them off the main thread.
  std::shared_ptr<SharesPass> sharesPass() const;
  // What the pass last handed over: the agreements as this side shows them, and the sender of
  // each received record. Empty while signed out.
  const std::vector<SharingAgreement>& sharingAgreements() const;
  const std::map<base::UUID, base::UUID>& receivedFrom() const;
  // The people with whom every meeting is shared, as of the agreements the sharing pass last
  // handed over; 0 while signed out.
  std::int64_t peopleSharingCount() const { return peopleSharingCount_; }
  // The library's view of sharing, with the link to the running pass (AppSyncSharingLibrary.cpp).
  std::shared_ptr<LibrarySharingApp> librarySharing();
  // The standing shares of a record whose transcript became final, off the main thread.
  void sendStandingShares(const base::UUID& recordID);

  // ---- deleting everything (AppSyncEnding.cpp)
  // Once the account has ended here: waits, at most `bound`, for the ends of record sync,
  // recording-file sync and the sharing pass, each of which holds the record store until it is
  // done; true when they all ended. They end on their own queues, and a pass's signed-in call may
  // step onto the main thread on its way out, so the main thread cannot wait for them unbounded.
  bool waitForAccountWork(std::chrono::milliseconds bound);

  // ---- the model's end
  // At quit and as the model goes, once sync stopped: the queue where stopped engines end and
  // held deletions are carried out finishes what it holds.
  void shutDownWork();
  // As the model goes: the account's queue is closed, so the pass's last step ends before the
  // stores go.
  void endSharing();

 private:
  // Record sync's deletion seals of the account: the sharing side's sealer, made afresh for each
  // use; it holds the account model weakly and never the application model.
  std::function<std::shared_ptr<SharingSeals>()> sharingSeals(const base::UUID& accountID, const AccountKey& key) const;
  void startRecordingSync(const SyncSetup& setup);
  void stopRecordingSync();
  void nudgeRecordingSync();
  // Makes room among the downloaded copies when called, with the store taken only for the call.
  std::function<void()> roomMaker() const;

  AppModel& model_;
  AppPartHost& host_;
  // Record sync: the engine while sync runs, the one hourly deletion limit of the process, and
  // the queue where stopped engines end and held deletions are carried out.
  std::shared_ptr<SyncEngine> syncEngine_;
  std::shared_ptr<DeletionLimiter> deletionLimiter_;
  std::unique_ptr<base::SerialQueue> syncWork_;
  // Where the launch makes room among the downloaded copies: nothing on it waits for the main
  // thread, so deleting everything can wait for it.
  std::unique_ptr<base::SerialQueue> downloadsWork_;
  // The sharing pass and what it handed over; made with the account.
  std::shared_ptr<AppModelSharingHold> sharing_;
  std::int64_t peopleSharingCount_ = 0;
  bool syncNudgesInstalled_ = false;
  std::shared_ptr<RecordingSync> recordingSync_;
  std::shared_ptr<RecordingFileFetch> recordingFetch_;
  std::shared_ptr<std::atomic<bool>> recordingsAnswerYes_;
};

}  // namespace tallowmere
