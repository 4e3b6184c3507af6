// Telling the service of own recording files that are gone, under this account's deletion seal.
#include <algorithm>

#include "core/Account/DeletionSeal.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// A refusal the service gives for this row alone: any 4xx but a session's (401, 403) and a
// request to slow down (429), which concern every row.
bool refusesThisRow(const ServiceError& error) {
  // So 404 and 413 mark the row, while 429, 500 or an error without a status ends the step.
  const auto status = statusOf(error);
  return status && *status >= 400 && *status < 500 && *status != 401 && *status != 403 && *status != 429;
}

// A null `code` accepts any code with that status.
bool isRefused(const ServiceError& error, int status, const char* code) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && refused->status == status && (!code || refused->code == code);
}

}  // namespace

// Walks the rows of every file, not only the own ones: a deleted record takes its downloaded files
// along, while a live record gives up only own files its details no longer list.
SyncResult<void> RecordingSync::sendTombstones() {
  const auto& sync = setup_.syncSetup;
  auto rows = sync.store->sync().readAllRecordingFiles();
  // An unreadable store counts as success with nothing told; the next pass looks again.
  if (!rows) return {};
  for (const auto& row : *rows) {
    if (row.isDeleted) continue;
    if (cancelled()) return std::unexpected(SyncStop::cancelled);
    auto record = sync.store->record(row.recordID);
    if (!record) continue;
    if (!record->isDeleted()) {
      if (!row.isOwn()) continue;
      auto facts = sync.files->facts(record->folder() / "details.json", FileFacts::Role::details);
      // Details that cannot be read do not prove a file gone, so its row stays.
      if (!facts || !facts->readsAsDetails) continue;
      const bool listed = std::any_of(facts->recordingFiles.begin(), facts->recordingFiles.end(),
                                      [&](const auto& file) { return file.fileName == row.fileName; });
      if (listed) continue;
    }
    if (auto sent = tombstone(row); !sent) return sent;
  }
  return {};
}

// Gives up an open upload first, then removes a downloaded copy, then tells the service, and marks
// the row deleted last. Until that last write the stored row is not deleted, so a pass that fails
// midway comes back to it.
SyncResult<void> RecordingSync::tombstone(const RecordingFileRow& row) {
  const auto& sync = setup_.syncSetup;
  // A refusal for this row alone marks it and lets the next rows go on; it comes again next pass.
  auto markRefused = [&](const ServiceError& error) -> SyncResult<void> {
    if (!refusesThisRow(error)) return std::unexpected(SyncFailure(error));
    sync.log->error(LogCategories::cloudSync, ErrorCode::syncRefused);
    RecordingFileRow marked = row;
    marked.lastCode = std::string(toText(ErrorCode::syncRefused));
    writeColumns(marked, {Column::lastCode});
    return {};
  };
  if (row.uploadID) {
    auto aborted = signedInCallDone(sync.authorize, [&](const std::string& token) {
      return sync.service->recordings().abortUpload(token, *row.uploadID);
    });
    // A 404 means the upload is already gone, which is as good as aborted.
    if (!aborted && !isRefused(aborted.error(), 404, nullptr)) return markRefused(aborted.error());
  }
  // The changes go to a copy, as the request below still needs the revision the row came with.
  RecordingFileRow gone = row;
  gone.uploadID.reset();
  if (row.source == RecordingFileSource::downloaded) {
    DownloadedRecordings::remove(row, sync.downloadedRecordings);
    gone.source.reset();
    gone.downloadedAt.reset();
  }
  gone.isDeleted = true;
  auto write = [&] {
    writeColumns(gone, {Column::uploadID, Column::source, Column::downloadedAt, Column::revision, Column::isDeleted});
  };
  if (row.revision <= 0) {  // the service never had it
    write();
    return {};
  }
  // Taken once, so that the seal and the request carry the very same time.
  const auto deletedAt = sync.now().text();
  DeletionBinding binding{sync.accountID, row.recordID, std::string(base::toText(row.kind)), row.id, deletedAt};
  auto seal = DeletionSeal::seal(binding, sync.accountKey, AESGCM::randomNonce());
  if (!seal) return std::unexpected(SyncStop::writeRefused);
  auto revision = call<std::int64_t>([&](const std::string& token) {
    return sync.service->objects().tombstone(token, row.kind, row.id, row.recordID, row.revision, deletedAt, *seal, {});
  });
  if (revision) {
    // The revision the service gave the tombstone is written with the row.
    gone.revision = *revision;
  } else if (!isRefused(revision.error(), 409, "sync.conflict")) {
    // A conflict is let through: the row is marked deleted with the revision it had. Other
    // refusals leave it undeleted, to be tried again or to end the pass.
    return markRefused(revision.error());
  }
  write();
  return {};
}

}  // namespace tallowmere
