// The small answers the status item, the panel and the library read, and the commands that pass
// straight to the component that owns the work.
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

void AppModel::readLoginItem() {
  set(state_.opensAtLogin, environment_.loginItem->isOn());
  set(state_.loginItemCanSwitchOn, environment_.loginItem->canSwitchOn());
}

RecordingStore::FolderAccessHold AppModel::holdAccess(const Path& url) { return store_->holdAccess(url); }

void AppModel::chooseEngine(TranscriptionEngine engine) { setup_->chooseEngine(engine); }

bool AppModel::webAvailable(const base::UUID& recordID) const {
  if (!account_ || !account_->web().canOpenWeb() || !account_->sync().syncOn()) return false;
  const auto& store = records_->recordStore();
  if (!store) return false;
  const auto row = store->sync().syncObject(SyncObjectKind::details, recordID);
  return row && row->revision >= 1 && !row->isTombstone;
}

}  // namespace tallowmere
