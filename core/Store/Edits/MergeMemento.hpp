#pragma once

#include <vector>

#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/RecordRow.hpp"

namespace tallowmere {

// What a merge of records saves before it retires the sources: their rows, every column as it
// was, and their live person links, so that an undo writes them back whole.
struct MergeMemento {
  std::vector<RecordRow> records;       // one per source, in the order of the ids given
  std::vector<RecordPersonLink> links;  // grouped by source in the same order
  bool operator==(const MergeMemento&) const = default;
};

}  // namespace tallowmere
