#pragma once

#include "base/UUID.hpp"
#include "core/Merge/MergePlacement.hpp"
#include "core/Store/Edits/MergeMemento.hpp"

namespace tallowmere {

// A merge of records that is committed and can still be undone: its sources wait aside until the
// window closes. In memory only; after a restart the holding folders are all that is left of it.
struct PendingMerge {
  base::UUID mergeID;
  base::UUID mergedID;
  PlacedMerge placed;
  MergeMemento memento;
};

}  // namespace tallowmere
