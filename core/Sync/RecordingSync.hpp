#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "base/Locked.hpp"
#include "base/SerialQueue.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Sync/AskedAgainWhenCut.hpp"
#include "core/Sync/RecordingFileColumns.hpp"
#include "core/Sync/RecordingSyncCounts.hpp"
#include "core/Sync/RecordingSyncSetup.hpp"
#include "core/Sync/SignedInCall.hpp"
#include "core/Sync/SyncLoop.hpp"
#include "core/Sync/SyncStop.hpp"

namespace tallowmere {

// Keeps this computer's own recording files (the tracks, the screen and the camera movie of each
// record) on the service, sealed, and tells the service when one is gone. Each pass: the person's
// permission, the pass journal, the rows of this computer's own files (`ownFiles`), tombstones for
// the files that are gone, then the waiting files one at a time, audio first and older records
// first, each as a sealed upload in parts that survives a failed pass and a restart.
//
// An actor: every step runs on its queue "app.tallowmere.recording-sync", one at a time, paced by
// its own `SyncLoop`. `start`, `stop` and `nudge` never wait for a pass; `counts` reads a
// lock-guarded copy from any thread.
class RecordingSync {
 public:
  static constexpr double firstWait = 5;
  static constexpr double longestWait = 600;
  static constexpr std::int64_t addressBatch = 50;  // parts per address request
  static constexpr std::int64_t partsAtOnce = 2;    // part uploads in flight together
  // Parts whose bodies are held at once: those in flight and the next, sealed while they go.
  static constexpr std::int64_t partsHeld = partsAtOnce + 1;
  // Parts acknowledged between two writes of the row's count: the count is what the service took
  // (never more), written every few parts and before any way out, not after each one.
  static constexpr std::int64_t partsPerCountWrite = 8;
  // The service's refusal of an upload that would take the account past its storage quota.
  static constexpr const char* storageFullCode = "sync.quota_exceeded";

  explicit RecordingSync(RecordingSyncSetup setup);
  ~RecordingSync();
  RecordingSync(const RecordingSync&) = delete;
  RecordingSync& operator=(const RecordingSync&) = delete;

  const RecordingSyncSetup& setup() const { return setup_; }

  // ---- from any thread
  void start();
  void stop();
  void nudge();
  // A pass at once, cutting any wait short; and at once after a failed pass once the network is back.
  void lookNow();
  void networkBack();
  bool isRunning() const { return loop_->isRunning(); }
  // One pass, after any pass in progress; waits for it, so never from the main thread.
  SyncResult<void> pass();
  RecordingSyncCounts counts() const { return counter_.get(); }
  bool serviceIsOlder() const { return serviceIsOlder_.get(); }

  // Runs `work` on the actor's queue and answers its result; for callers off the queue.
  template <typename F>
  auto onQueue(F&& work) {
    return queue_.sync(std::forward<F>(work));
  }

  // ---- steps of a pass: on the queue only

  // The rows of this computer's own files of live records whose details reached the service;
  // files without a row get one, waiting. None when the store could not be read: then nothing may
  // be rewritten or sent on the strength of an empty answer.
  std::optional<std::vector<RecordingFileRow>> ownFiles();
  // Tells the service of own files that are gone: a record deleted, or details that no longer
  // list the file. A refusal tied to one row marks that row and the step goes on.
  SyncResult<void> sendTombstones();
  // Uploads one file in sealed parts, resuming the row's upload when the file is unchanged.
  // `files` counts this one and those after it; `later` is their bytes after this one.
  SyncResult<void> send(const RecordingFileRow& row, std::int64_t files, std::int64_t later);
  // A file the service would not take: logged, marked failed, its upload kept or dropped.
  void failed(RecordingFileRow& row, bool keepUpload);

  // A signed-in call, asked once more at once when its answer was cut, as the record loop asks:
  // the first answer after the network heals is often the one a dead connection cuts.
  template <typename T, typename Body>
  ServiceResult<T> call(Body&& body) {
    return askedAgainWhenCut([&] { return signedInCall<T>(setup_.syncSetup.authorize, body); }, stop_);
  }

  // A write re-reads the row and changes only the step's own columns, so what another step wrote
  // meanwhile (a deletion above all) stays.
  using Column = RecordingFileColumns::Column;
  void writeColumns(const RecordingFileRow& working, std::initializer_list<Column> columns);

 private:
  struct Upload;

  std::optional<double> turn(std::stop_token stop);
  SyncResult<void> passAlone();
  std::vector<RecordingFileRow> inSendingOrder(std::vector<RecordingFileRow> rows);
  void recount();
  void report(const std::optional<SyncStatus>& cell, const std::optional<SyncStatus>& status);
  // True when every part is on the service; false when a refusal ended them and marked the row.
  SyncResult<bool> sendParts(Upload& upload, RecordingFileRow& working, std::int64_t files, std::int64_t later);
  // The upload's commit, asked once more at once when its answer was cut.
  ServiceResult<std::int64_t> commit(const base::UUID& uploadID);
  // Part `part` of the file read and sealed into the body of `slot`; safe on any thread for slots
  // of their own.
  SyncResult<void> sealedBody(Upload& upload, std::int64_t part, std::size_t slot) const;
  SyncResult<void> sorted(const ServiceError& error, RecordingFileRow& working);
  SyncResult<void> tombstone(const RecordingFileRow& row);
  bool cancelled() const { return stop_.stop_requested(); }

  const RecordingSyncSetup setup_;
  base::Locked<RecordingSyncCounts> counter_;
  base::Locked<bool> serviceIsOlder_{false};
  // The rest belongs to the queue.
  double wait_ = firstWait;
  // A file of this pass was refused for the account's storage quota: the others would be too, so
  // the pass ends there saying so, and the files are tried again on a later pass.
  bool storageFull_ = false;
  std::stop_token stop_;
  std::uint64_t listening_ = 0;  // to the record loop's word that the service answered
  base::SerialQueue queue_{"app.tallowmere.recording-sync"};
  // Last, so that it goes first: its passes reach into everything above.
  std::unique_ptr<SyncLoop> loop_;
};

}  // namespace tallowmere
