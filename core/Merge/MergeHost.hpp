#pragma once

#include <optional>
#include <set>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Edits/MergeMemento.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class VideoJoiner;

// What a merge of records asks of the running program besides files: the record store's part of
// a merge, holding records from sync, and the program's counts. Main thread only.
class MergeHost {
 public:
  virtual ~MergeHost() = default;

  // Reconciliation leaves these records alone until released; waits for the store.
  virtual void holdOff(const std::vector<base::UUID>& ids) = 0;
  virtual void releaseHoldOff(const std::vector<base::UUID>& ids) = 0;
  // The sources' rows and live links as they are; none when a row is missing or unreadable.
  virtual std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>& ids) = 0;
  // False when the store could not retire them.
  virtual bool tombstoneMergedSources(const std::vector<base::UUID>& ids, const Timestamp& moment) = 0;
  virtual void undoMerge(const MergeMemento& memento, const base::UUID& mergedID, const Timestamp& moment) = 0;

  // Exactly these records are kept out of recording-file sync.
  virtual void holdFromSync(const std::set<base::UUID>& ids) = 0;
  // The merged record's Markdown copy is written once the store has its row.
  virtual void awaitCopy(const base::UUID& id) = 0;
  // The record folders changed: a scan is asked for, and the store's rows follow once it has been
  // reconciled. Returns at once; a record selected meanwhile opens when its row comes in.
  virtual void filesChanged() = 0;
  virtual void countMerge(bool committed) = 0;
  virtual VideoJoiner& videos() = 0;
};

}  // namespace tallowmere
