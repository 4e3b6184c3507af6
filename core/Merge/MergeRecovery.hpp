#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/UUID.hpp"

namespace tallowmere {

class Trash;

// What launch recovery asks of the record store about the sources of a merge.
class MergeLedger {
 public:
  virtual ~MergeLedger() = default;
  // Whether the store has retired the record; none when it holds no row of it.
  virtual std::optional<bool> isRetired(const base::UUID& recordID) = 0;
  // Retires the sources of a merge that is final on disk, so the store follows the files.
  virtual void retire(const std::vector<base::UUID>& recordIDs) = 0;
};

// Settles, once at launch, every merge an earlier run left in a ".merged-sources" folder of these
// recordings folders. A merge is final when its manifest says it was committed, or when the store
// has retired every source: its sources go to the Trash and the merged record stays. Any other
// merge is rolled back: its sources go home where their names are free, and its merged folder
// goes to the Trash once no source of it is left aside anywhere. Without a store (`ledger` null)
// only the manifest tells. True when something was found, so the folders should be scanned again.
bool cleanUpMerges(const std::vector<std::filesystem::path>& recordingsFolders, MergeLedger* ledger, Trash& trash);

}  // namespace tallowmere
