// Launch recovery of record merges: the record store is asked about sources and follows the files.
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Merge/MergeRecovery.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {
namespace {

// Answers the merge cleanup from the store's rows. It keeps a plain reference to the store, so it
// must not outlive it; `settleMerges` keeps it on its stack.
class StoreLedger final : public MergeLedger {
 public:
  StoreLedger(RecordStore& store, marlowgate::Timestamp now) : store_(store), now_(now) {}
  std::optional<bool> isRetired(const base::UUID& recordID) override {
    auto row = store_.record(recordID);
    // No row is a third answer, distinct from false: the store can't tell whether the record was
    // retired.
    if (!row) return std::nullopt;
    return row->isDeleted();
  }
  void retire(const std::vector<base::UUID>& recordIDs) override {
    (void)store_.edits().tombstoneMergedSources(recordIDs, now_);
  }

 private:
  RecordStore& store_;
  // Taken once per ledger, so all sources retired in one pass carry the same time.
  marlowgate::Timestamp now_;
};

}  // namespace

bool AppRecords::settleMerges(const Scan& scan) {
  std::vector<Path> folders;
  // Access stays held across the whole cleanup and ends in the loop below; a new return must come
  // after it.
  std::vector<RecordingStore::FolderAccessHold> holds;
  for (const auto& folder : scan.lookedIn) {
    folders.push_back(folder.url);
    holds.push_back(model_.holdAccess(folder.url));
  }
  // Without a store the cleanup still runs, with a null ledger.
  std::optional<StoreLedger> ledger;
  if (recordStore_) ledger.emplace(*recordStore_, host_.now());
  bool found = cleanUpMerges(folders, ledger ? &*ledger : nullptr, *host_.partEnvironment().files.trash);
  for (auto& hold : holds) {
    if (hold.release) hold.release();
  }
  return found;
}

}  // namespace tallowmere
