#pragma once

#include "core/Library/LibraryOutput.hpp"
#include "core/Library/RecordExportFlow.hpp"

namespace tallowmere {

// What tests read of the library's exports that the program never asks for. Each class names its
// probe its friend, so that its public face is what the program uses; `probeOf(it)` reaches it.

class LibraryOutputProbe {
 public:
  explicit LibraryOutputProbe(const LibraryOutput& output) : output_(output) {}
  bool folderExportRunning() const { return output_.folderExport_ != nullptr; }

 private:
  const LibraryOutput& output_;
};

class RecordExportFlowProbe {
 public:
  explicit RecordExportFlowProbe(const RecordExportFlow& flow) : flow_(flow) {}
  // The last export the flow ran, if any.
  const auto& lastAttempt() const { return flow_.lastAttempt_; }

 private:
  const RecordExportFlow& flow_;
};

inline LibraryOutputProbe probeOf(const LibraryOutput& output) { return LibraryOutputProbe(output); }
inline RecordExportFlowProbe probeOf(const RecordExportFlow& flow) { return RecordExportFlowProbe(flow); }

}  // namespace tallowmere
