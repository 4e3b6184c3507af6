#include "core/Sync/SyncEngine.hpp"

#include "core/Logging/ErrorCode.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

SyncEngine::SyncEngine(SyncSetup setup) : setup_(std::move(setup)) { setup_.fillDefaults(); }

SyncEngine::~SyncEngine() { queue_.shutdown(); }

std::string SyncEngine::documentFileName(SyncObjectKind kind) {
  return kind == SyncObjectKind::details ? "details.json" : "record-transcript.json";
}

std::optional<RecordRow> SyncEngine::localRecord(const base::UUID& recordID) const {
  auto row = setup_.store->record(recordID);
  if (!row || row->deletedAt || row->availability != RecordRow::Availability::present) return std::nullopt;
  return row;
}

void SyncEngine::moveRevision(const SyncObjectRow& row, std::optional<ErrorCode> code) {
  auto state = setup_.store->syncObject(row.kind, row.objectID);
  if (!state) state = SyncObjectState{row.kind, row.objectID, row.recordID, std::nullopt, 0, std::nullopt,
                                      std::nullopt, false};
  state->revision = row.revision;
  if (code) state->lastCode = std::string(toText(*code));
  // A failed write leaves the old state, and the row comes again.
  (void)setup_.store->putSyncObject(*state, setup_.now());
}

}  // namespace tallowmere
