// The store writes of a download page: held while the page is open and stored together at its end
// (or before a row whose handling writes the store otherwise), one transaction for the page rather
// than one for every state and every applied file.
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncBatch.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The change that brings a record's row up to date with the document as it is on disk now; none
// when the file cannot be read (a later scan finds it).
std::optional<RecordFileChange> pageChangeOf(const SyncPageWrites::Document& document,
                                             const TranscriptStore* transcripts) {
  if (document.kind == SyncObjectKind::details) {
    if (auto details = DetailsStore::read(document.folder))
      return RecordFileChange{RecordFileChange::Details{*details, document.folder}};
    return std::nullopt;
  }
  if (!transcripts) return std::nullopt;
  if (auto transcript = transcripts->read(document.folder))
    return RecordFileChange{RecordFileChange::TranscriptFile{*transcript, document.folder}};
  return std::nullopt;
}

}  // namespace

std::optional<SyncObjectState> SyncEngine::stateOf(SyncObjectKind kind, const base::UUID& objectID) {
  if (const auto* pending = page_.state(kind, objectID)) return *pending;
  if (const auto* stored = page_.stored(kind, objectID)) return *stored;
  return setup_.store->sync().syncObject(kind, objectID);
}

void SyncEngine::putState(const SyncObjectState& state) {
  if (page_.isOpen())
    page_.put(state);
  else
    (void)setup_.store->sync().putSyncObject(state, setup_.now());
}

void SyncEngine::readPageStates(const std::vector<SyncObjectRow>& rows) {
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const auto& row : rows) keys.push_back(SyncObjectState{row.kind, row.objectID, {}, {}, 0, {}, {}, false}.key());
  // A failed read leaves the rows to read their states one by one.
  if (auto stored = setup_.store->sync().readSyncObjectsOf(keys)) page_.knowStored(keys, *stored);
}

std::optional<RecordingFileRow> SyncEngine::recordingFileOf(const base::UUID& fileID) {
  if (const auto* pending = page_.recordingFile(fileID)) return *pending;
  return setup_.store->sync().recordingFile(fileID);
}

void SyncEngine::putRecordingFile(const RecordingFileRow& file) {
  if (page_.isOpen())
    page_.put(file);
  else
    (void)setup_.store->sync().putRecordingFile(file, setup_.now());
}

SyncResult<void> SyncEngine::writeDocument(base::ByteView data, const std::filesystem::path& target) {
  if (!page_.isOpen()) return SyncFileWrites::writeAtomically(data, target, *setup_.log);
  if (!page_.write(target, data)) {
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncRefused);
    return std::unexpected(SyncStop::writeRefused);
  }
  return {};
}

void SyncEngine::documentWritten(const SyncPageWrites::Document& document) {
  if (!setup_.applier) return;
  if (page_.isOpen()) {
    page_.applied(document);
    return;
  }
  if (auto change = pageChangeOf(document, setup_.transcripts.get()))
    setup_.applier->applyFileWritten(*change, std::nullopt);
}

SyncResult<void> SyncEngine::settlePage(std::optional<std::int64_t> revision) {
  // A quiet page writes nothing unless the cursor moves, so that an idle pass leaves the store's
  // write mark where it was.
  if (!page_.isOpen() || page_.empty()) {
    if (revision) (void)setup_.store->sync().setSyncRevision(*revision);
    return {};
  }
  // The files first: a state stored over a version a power cut could still take would never
  // bring its row again.
  if (!page_.flush()) {
    page_.clear();
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncRefused);
    return std::unexpected(SyncStop::writeRefused);
  }
  SyncBatch batch{page_.states(), {}, revision, page_.recordingFiles()};
  for (const auto& document : page_.documents())
    if (auto change = pageChangeOf(document, setup_.transcripts.get())) batch.files.push_back(std::move(*change));
  page_.clear();
  const auto stored = setup_.applier ? setup_.applier->applySyncBatch(batch, setup_.now())
                                     : setup_.store->sync().writeSyncBatch(batch, setup_.now());
  // Nothing of the page is stored: its rows come again with the next pass.
  if (stored != RecordStore::Outcome::done) return std::unexpected(SyncStop::writeRefused);
  return {};
}

}  // namespace tallowmere
