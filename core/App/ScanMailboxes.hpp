#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Recordings/FolderWatch.hpp"
#include "core/Recordings/RecordingScan.hpp"
#include "core/Store/Folders/ReconcileOutcome.hpp"

namespace tallowmere {

// What the launch does next with a scan of its own (see `AppModel::appDidLaunch`); other scans
// are applied.
enum class ScanLaunchStep { settleMerges, removeAbandonedImports, apply };

// A scan on its way to the main thread, with the launch step it belongs to. Shared with the
// reconciliation that takes it, so that a scan of a whole library is held once.
struct DeliveredScan {
  std::shared_ptr<const RecordingScan> scan;
  std::optional<ScanLaunchStep> launch;
  // `RecordingScan::attendeeNames`, read on the thread that delivers: keying every attendee's
  // name is a pass over every record, which the main thread is spared.
  std::vector<std::string> attendeeNames;
};

// Where the scans of other threads wait for the main thread, so that a burst is taken in one go
// and in arrival order.
struct ScanMailbox {
  std::mutex lock;
  std::vector<DeliveredScan> kept;
  // Set when the model goes: a scan that finishes later must not reach a main queue that may be gone.
  bool closed = false;
};

// The same for the outcomes of reconciliations, with the folders each looked in.
struct ReconciledMailbox {
  std::mutex lock;
  std::vector<std::pair<ReconcileOutcome, std::vector<FolderWatch::Folder>>> kept;
};

}  // namespace tallowmere
