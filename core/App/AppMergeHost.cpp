#include "core/App/AppMergeHost.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

// Transcription keeps away from the records too: a merge may take records waiting on a route
// that comes back while the merge runs.
void AppMergeHost::holdOff(const std::vector<base::UUID>& ids) {
  if (auto& store = app_->records().recordStore()) store->folders().holdOff(ids);
  app_->transcriptions().holdOff(ids);
}

void AppMergeHost::releaseHoldOff(const std::vector<base::UUID>& ids) {
  if (auto& store = app_->records().recordStore()) store->folders().releaseHoldOff(ids);
  app_->transcriptions().releaseHoldOff(ids);
}

std::optional<MergeMemento> AppMergeHost::mergeMemento(const std::vector<base::UUID>& ids) {
  auto& store = app_->records().recordStore();
  return store ? store->edits().mergeMemento(ids) : std::nullopt;
}

bool AppMergeHost::tombstoneMergedSources(const std::vector<base::UUID>& ids, const Timestamp& moment) {
  auto& store = app_->records().recordStore();
  return store && store->edits().tombstoneMergedSources(ids, moment) != RecordStore::Outcome::failed;
}

void AppMergeHost::undoMerge(const MergeMemento& memento, const base::UUID& mergedID, const Timestamp& moment) {
  if (auto& store = app_->records().recordStore()) (void)store->edits().undoMerge(memento, mergedID, moment);
}

void AppMergeHost::holdFromSync(const std::set<base::UUID>& ids) { app_->sync().syncHeldRecords->set(ids); }

void AppMergeHost::awaitCopy(const base::UUID& id) { app_->records().recordsAwaitingCopy.insert(id); }

// The main thread goes on at once: the store publishes the merged rows once it has reconciled
// the folders, and the windows follow that change (a large library takes seconds to reconcile).
void AppMergeHost::filesChanged() { app_->records().recordFilesChanged(); }

void AppMergeHost::countMerge(bool committed) { app_->records().countMerge(committed); }

}  // namespace tallowmere
