#pragma once

#include <memory>

#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/RecoveryKeyClipboard.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace tallowmere {

// What tests read of the application model's parts that the program never asks for. Each part names
// its probe its friend, so that its public face is what the program uses; `probeOf(part)` reaches it.

class AppRecordsProbe {
 public:
  explicit AppRecordsProbe(const AppRecords& records) : records_(records) {}
  // The rebuild of the store not yet told, if any.
  const auto& pendingRebuildEvent() const { return records_.pendingRebuildEvent_; }
  // The folders last handed to the folder watch as being written now.
  const auto& busyFolders() const { return records_.busyFolders_; }
  const FolderWatch* folderWatch() const { return records_.folderWatch_.get(); }
  // The queue the reconciliations of the scans run on, one after another.
  base::SerialQueue& reconciling() const { return *records_.reconciling_; }

 private:
  const AppRecords& records_;
};

class AppSendersProbe {
 public:
  explicit AppSendersProbe(const AppSenders& senders) : senders_(senders) {}
  // The program's sender of crash, hang and stall reports; none without a report store or a
  // network path.
  const std::shared_ptr<CrashReportSender>& crashReportSender() const { return senders_.crashReports_; }

 private:
  const AppSenders& senders_;
};

class AppSyncProbe {
 public:
  explicit AppSyncProbe(const AppSync& sync) : sync_(sync) {}
  // The running engine; none while sync is off.
  SyncEngine* syncEngine() const { return sync_.syncEngine_.get(); }
  // The running engine, held as one of its own passes holds it: past the end of sync.
  std::shared_ptr<SyncEngine> heldSyncEngine() const { return sync_.syncEngine_; }

 private:
  const AppSync& sync_;
};

class RecoveryKeyClipboardProbe {
 public:
  explicit RecoveryKeyClipboardProbe(const RecoveryKeyClipboard& clipboard) : clipboard_(clipboard) {}
  // True from a copy until `clear` or the timed clear, even when someone else copied since.
  bool holdsKey() const { return clipboard_.heldCount_.has_value(); }

 private:
  const RecoveryKeyClipboard& clipboard_;
};

class SetupModelProbe {
 public:
  explicit SetupModelProbe(const SetupModel& setup) : setup_(setup) {}
  // Whether the service answered that it offers no transcription to this account.
  bool serviceSaidNotOffered() const { return setup_.serviceSaidNotOffered_; }

 private:
  const SetupModel& setup_;
};

inline AppRecordsProbe probeOf(const AppRecords& records) { return AppRecordsProbe(records); }
inline AppSendersProbe probeOf(const AppSenders& senders) { return AppSendersProbe(senders); }
inline AppSyncProbe probeOf(const AppSync& sync) { return AppSyncProbe(sync); }
inline RecoveryKeyClipboardProbe probeOf(const RecoveryKeyClipboard& clipboard) {
  return RecoveryKeyClipboardProbe(clipboard);
}
inline SetupModelProbe probeOf(const SetupModel& setup) { return SetupModelProbe(setup); }

}  // namespace tallowmere
