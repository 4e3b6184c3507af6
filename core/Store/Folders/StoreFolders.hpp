#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/Recordings/FolderStamp.hpp"
#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/StorePart.hpp"

namespace tallowmere {

// What the store keeps for bringing its rows into line with the recording folders: the folder
// stamps and the hold-offs (`store.folders()`).
class StoreFolders final : public StorePart {
 public:
  using StorePart::StorePart;

  // ---- folder stamps (RecordStoreFolderStamps.cpp)
  // The stamps of the folders whose documents the store holds all that is drawn from them: live,
  // present records that are transcribed or named, indexed from their transcript, not waiting on a
  // user-name rewrite and, while Markdown copies are on, with a copy state. A scan passes over
  // the transcript documents of these folders while their stamp, or else their contents, hold.
  std::map<base::UUID, FolderStamp::Known> settledFolderStamps(bool markdownCopyOn);
  // The same, read on the store queue by code already there.
  static std::map<base::UUID, FolderStamp::Known> settledFolderStamps(SQLiteConnection& db, bool markdownCopyOn);
  // Inside the caller's transaction: the stamp of the folder a record was just filled from, and
  // its documents' contents when they were taken (empty: not known).
  [[nodiscard]] static SQLResult<void> keepFolderStamp(SQLiteConnection& db, const base::UUID& recordID,
                                                       const std::string& stamp, const std::string& contents = {});

  // ---- hold-offs: records whose files other work rewrites, kept out of reconciliation
  // Waits for the queue, so every reconciliation run after it sees the hold.
  void holdOff(const std::vector<base::UUID>& ids);
  // Returns at once; the release runs on the queue and calls the hold-released handler when a
  // record passed over while held is free again. Every hold is matched by one release.
  void releaseHoldOff(const std::vector<base::UUID>& ids);
  // Read by a scan when it begins, from any thread.
  std::int64_t holdCount() const;
  // The bookkeeping itself, for code on the queue; hold its mutex for one step only.
  base::Locked<HoldOffs>& holdOffs() { return holdOffs_; }

 private:
  mutable base::Locked<HoldOffs> holdOffs_;
};

}  // namespace tallowmere
