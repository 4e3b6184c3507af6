#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Store/Edits/MergeMemento.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/StorePart.hpp"

namespace tallowmere {

// Edits to records and merges of records, each in a transaction of its own (`store.edits()`).
class StoreEdits final : public StorePart {
 public:
  using StorePart::StorePart;

  // ---- record edits that bring the store forward before the next scan confirms them
  // Calls the edit handler (on the queue, before the commit) when the title changed.
  Outcome setTitle(const std::string& title, const base::UUID& recordID, const marlowgate::Timestamp& moment);
  // The state is always replaced; the file name, bookmark and written time only when given.
  Outcome setCopy(const base::UUID& recordID, RecordRow::CopyState state, const std::optional<std::string>& fileName,
                  const std::optional<base::Bytes>& folderBookmark,
                  const std::optional<marlowgate::Timestamp>& writtenAt, const marlowgate::Timestamp& moment);
  // Publishes nothing: the change handlers learn of it with the next write that publishes.
  Outcome setCopyRenameDue(bool due, const base::UUID& recordID, const marlowgate::Timestamp& moment);
  // The record and its live links share one tombstone; the first tombstone wins.
  Outcome tombstone(const base::UUID& recordID, const marlowgate::Timestamp& moment);

  // ---- merges of records: save the sources, retire them, and put them back on undo
  // Nothing when a source has no row or a read fails.
  std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>& recordIDs);
  Outcome tombstoneMergedSources(const std::vector<base::UUID>& recordIDs, const marlowgate::Timestamp& moment);
  // Tombstones the merged record and writes the saved rows and links back whole.
  Outcome undoMerge(const MergeMemento& memento, const base::UUID& mergedID, const marlowgate::Timestamp& moment);
};

}  // namespace tallowmere
