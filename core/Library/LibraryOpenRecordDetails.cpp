// Editing a record's details file: one read-modify-write on the record-file writer queue.
#include "core/Library/LibraryOpenRecord.hpp"

#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/EditStamp.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

void LibraryOpenRecord::writeFailed() {
  model_.app().environment().log->error(LogCategories::storage, ErrorCode::storageStoreWriteFailed);
  model_.app().environment().record(LibraryUsageEvents::errorShown(ErrorCode::storageStoreWriteFailed));
  model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
}

bool LibraryOpenRecord::changeDetails(const base::UUID& id, const std::function<void(RecordingDetails&)>& change) {
  const auto& records = model_.app().storeSnapshot().records;
  auto row =
      std::find_if(records.begin(), records.end(), [&](const RecordRow& candidate) { return candidate.id == id; });
  if (row == records.end() || row->availability != RecordRow::Availability::present) return false;
  const Path folder = row->folder();
  const auto written = editDetailsFile(id, folder, [&](RecordingDetails& details) {
    change(details);
    return true;
  });
  if (!written) return false;
  if (model_.app().hasRecordStore()) model_.app().detailsWritten(*written, folder);
  if (*selection == id) reopen();
  return true;
}

std::optional<RecordingDetails> LibraryOpenRecord::editDetailsFile(
    const base::UUID& id, const Path& folder, const std::function<bool(RecordingDetails&)>& change) {
  // The open record's folder is held already; any other is held for this edit alone.
  std::optional<RecordingStore::FolderAccessHold> ownHold;
  if (!hold || *selection != id) ownHold = model_.app().holdAccess(folder);

  bool failed = false;
  std::optional<RecordingDetails> written;
  const Timestamp moment = host_.now();
  const base::UUID userID = model_.app().environment().identifiers.userID;
  // Read, change and write in one block of the queue every writer of record files goes through,
  // so a write queued by another part of the program lands before the read or after the write,
  // never between them. The main thread waits meanwhile, so `change` may touch what it owns.
  model_.app().onFileWriter([&] {
    auto details = DetailsStore::read(folder);
    if (!details) return;
    const auto edited = details->updatedAt;
    if (!change(*details)) return;
    details->updatedAt = editStamp(edited, moment);
    if (!DetailsStore::write(*details, folder, userID)) {
      failed = true;
      return;
    }
    written = std::move(*details);
  });
  if (ownHold && ownHold->release) ownHold->release();
  if (failed) writeFailed();
  return written;
}

}  // namespace tallowmere
