#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/Folders/ReconcileOutcome.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/StoreLog.hpp"

namespace tallowmere {

class TranscriptStore;

// Brings the store's records rows into line with a folder scan, in batches of records, each in a
// transaction that is rolled back whole on any error (a library of a few hundred changed records
// is one batch). New folders become rows, found rows are derived again (keeping what
// only the store knows), rows whose folder is gone become missing or unreachable, a tombstoned
// record found again is revived with exactly the links tombstoned with it, and only a recording
// discarded while it ran is tombstoned. No row is ever deleted. The recording in progress and
// records held off by other work are left alone, and so are the rows of folders the scan found
// unchanged since the store was filled from them; the stamp of every other folder is kept.
class Reconciler final {
 public:
  using Outcome = ReconcileOutcome;

  Reconciler(std::shared_ptr<RecordStore> store, std::shared_ptr<StoreLog> log,
             std::shared_ptr<const base::Clock> clock, const TranscriptStore& transcripts);

  // A run that reads and indexes at least this many records itself (a first launch) writes with
  // the store's small writing cache and has the store pack its file afterwards.
  std::int64_t packAfterRecords = 256;
  // A run writes in batches, each in a transaction of its own: the first of this many derived
  // records, each next one twice as large, none larger than the largest. Records left alone
  // (unchanged folders) do not count. A failed batch ends the run; the batches before it stay.
  std::int64_t firstBatchRecords = 32;
  std::int64_t largestBatchRecords = 256;
  // A batch publishes the library so far when it is the first or the last of its run, or when the
  // records written since the last publishing batch make up at least one part in this many of
  // the records the store then held; never while no row the windows show has changed since. Each snapshot reads the
  // whole library: published after every batch, a library adopted whole costs snapshots of its growing self, more a
  // record the larger it is; published as it grows by a share of itself, it costs a few snapshots of its final size.
  std::int64_t publishOnGrowthOfOnePartIn = 4;
  // A run that writes a library lists it before writing its rows of which records say which words
  // (RecordWords::defer); they are written after the run, this many records a step.
  std::int64_t deferredWordsAStep = 256;
  // Then the full-text tables' merging held back while the library went in
  // (RecordStoreIndex::holdMerges), about this many pages a step. A search waits for a step's
  // commit to put its pages into the file: 25-53 ms at 2,048 pages a step.
  std::int64_t mergedPagesAStep = 512;

  // Waits for the store queue; never call it from a store handler. Destroy the reconciler off
  // the store queue too: it waits for the runs it queued.
  ~Reconciler();
  Outcome reconcile(const RecordingStore::Scan& scan, const std::optional<base::UUID>& active,
                    const std::string& userName, bool markdownCopyOn);
  // Ends the runs under way, and every later one, before their next batch: the batches committed
  // stay whole, and the run's outcome says it stopped. For a program that is quitting, which
  // reconciles again at its next launch. From any thread.
  void stop();
  // The same run, queued: returns at once and hands the outcome to `done` on the store queue.
  void reconcileLater(RecordingStore::Scan scan, std::optional<base::UUID> active, std::string userName,
                      bool markdownCopyOn, std::function<void(const Outcome&)> done);

  // Hold-offs: every hold is matched by exactly one release of the same records.
  void holdOff(const std::vector<base::UUID>& ids);
  // Calls the store's hold-released handler when a record passed over while held is free again.
  void releaseHoldOff(const std::vector<base::UUID>& ids);
  // Read by the scan when it begins, from any thread.
  std::int64_t holdCount() const;

  // A folder as every comparison of this class sees it: standardised, symbolic links resolved.
  static std::string canonicalPath(const std::filesystem::path& folder);

 private:
  struct Run;
  // One record's index entries, built inside a run and written after it.
  struct IndexWork {
    base::UUID id;
    std::vector<RecordStoreIndex::Turn> turns;
    marlowgate::Timestamp transcriptUpdatedAt;
  };
  void queueIndexing(std::vector<IndexWork> work);
  // Queues the writing of the rows a run deferred, if any, and then the packing of the file.
  void writeDeferredWordsLater(bool packAfterwards);
  // Runs a step on the store queue: waiting for it there, or at once when already on it.
  using OnQueue = std::function<void(const std::function<void()>&)>;
  Outcome inBatches(const RecordingStore::Scan& scan, const std::optional<base::UUID>& active,
                    const std::string& userName, bool markdownCopyOn, const OnQueue& onQueue);
  std::int64_t batchRecords(std::int64_t batch) const;
  bool publishesBatch(const Run& run, bool first, bool last) const;
  // On the store queue: the run's next batch in one transaction; the last one also settles the
  // rows no folder was found for.
  void takeBatch(Run& run);
  Outcome finish(Run& run, base::Clock::Duration started);

  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<StoreLog> log_;
  std::shared_ptr<const base::Clock> clock_;
  const TranscriptStore& transcripts_;
  base::Locked<std::set<base::UUID>> reportedDuplicates_;  // logged once for the life of this object
  std::atomic<bool> stopping_ = false;
};

}  // namespace tallowmere
