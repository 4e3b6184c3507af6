#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"
#include "core/Sync/FileFactsCache.hpp"

namespace tallowmere {

// What an upload pass reads from the store (held deletions, object states, record rows) with the
// look-ups it needs made once: states by kind and id and the live ones by record, the present
// records newest first with their documents' paths and states. Kept from one pass to the next
// while the store's write mark stands, so that an idle pass over a large library only stats its
// documents. Never changed once read, but for the facts each pass last had of the documents.
class UploadBasis {
 public:
  // A present, live record, the paths of its two documents and what the pass looks up for it,
  // found once here: its documents' states and its live states.
  struct Documents {
    const RecordRow* row;
    std::filesystem::path folder;
    std::filesystem::path details;
    std::filesystem::path transcript;
    const SyncObjectState* detailsState = nullptr;
    const SyncObjectState* transcriptState = nullptr;
    const std::vector<const SyncObjectState*>* live = nullptr;
    // The facts cache's last answers for the two documents: the one thing a pass changes here.
    mutable FileFactsCache::Seen detailsSeen;
    mutable FileFactsCache::Seen transcriptSeen;
  };

  // Reads everything after `mark` was taken, so a write after the mark moves it past this basis.
  static SQLResult<std::unique_ptr<const UploadBasis>> read(RecordStore& store, const StoreSync::WriteMark& mark);
  UploadBasis(const UploadBasis&) = delete;
  UploadBasis& operator=(const UploadBasis&) = delete;

  const StoreSync::WriteMark& mark() const { return mark_; }
  bool holdsDeletion(const base::UUID& recordID) const { return heldDeletions_.contains(recordID); }
  const SyncObjectState* state(SyncObjectKind kind, const base::UUID& objectID) const;
  // The record's states that are not deleted on the service, in the store's order.
  const std::vector<const SyncObjectState*>& liveOf(const base::UUID& recordID) const;
  // Every record row, deleted ones included.
  const std::vector<RecordRow>& rows() const { return rows_; }
  const std::vector<Documents>& present() const { return present_; }
  // The paths of every document in `present`, for the facts cache to keep.
  const std::unordered_set<std::string>& documentPaths() const { return documentPaths_; }

 private:
  struct Key {
    SyncObjectKind kind;
    base::UUID id;
    bool operator==(const Key&) const = default;
  };
  struct IDHash {
    std::size_t operator()(const base::UUID& id) const;
    std::size_t operator()(const Key& key) const;
  };

  UploadBasis() = default;

  StoreSync::WriteMark mark_;
  std::unordered_set<base::UUID, IDHash> heldDeletions_;
  std::vector<SyncObjectState> states_;
  std::vector<RecordRow> rows_;
  std::unordered_map<Key, const SyncObjectState*, IDHash> byObject_;
  std::unordered_map<base::UUID, std::vector<const SyncObjectState*>, IDHash> liveByRecord_;
  std::vector<Documents> present_;
  std::unordered_set<std::string> documentPaths_;
};

}  // namespace tallowmere
