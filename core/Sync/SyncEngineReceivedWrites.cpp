// Writing received documents into record folders without ever losing a version: the newer of
// the two becomes the document, the other is kept beside it as a conflict copy.
#include <algorithm>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

std::int64_t receivedMoment(std::string_view text) {
  auto moment = marlowgate::Timestamp::fromText(text);
  return moment ? moment->millisecondsSince1970 : 0;
}

// Whether the received version wins over a local document of the given moment: the later moment
// wins; at equal moments the device whose lower-case id sorts later, so both computers agree.
bool receivedWins(const SyncObjectRow& row, const std::string& localUpdatedAt, const base::UUID& thisDevice) {
  const auto local = receivedMoment(localUpdatedAt);
  const auto received = receivedMoment(row.updatedAt);
  if (received != local) return received > local;
  return lowerIDText(row.deviceID) >= lowerIDText(thisDevice);
}

std::int64_t knownVersion(SyncObjectKind kind) {
  return kind == SyncObjectKind::details ? FileKinds::recordingDetails().currentVersion
                                         : FileKinds::transcript().currentVersion;
}

std::string documentBaseName(SyncObjectKind kind) {
  auto name = SyncEngine::documentFileName(kind);
  return name.substr(0, name.size() - 5);
}

}  // namespace

void SyncEngine::keptConflict(SyncPassOutcome& outcome) {
  ++outcome.conflictsKept;
  counter_.change([](SyncCounts& counts) { ++counts.conflictsKept; });
  setup_.log->error(LogCategories::cloudSync, ErrorCode::syncConflictKept);
}

void SyncEngine::wonOver(SyncObjectKind kind, const base::UUID& recordID, const SyncObjectRow& lost) {
  // A version of this computer's own, sent before, needs no word: this computer keeps it beside.
  if (lost.deviceID == setup_.deviceID) return;
  wonOver_.insert_or_assign({kind, recordID}, ReplacedEdit{lost.deviceID, lost.updatedAt});
}

bool SyncEngine::replacesThisComputersEdit(const SyncObjectRow& row, const std::string& localUpdatedAt) const {
  const auto found = replacedHere_.find({row.kind, row.objectID, row.updatedAt});
  return found != replacedHere_.end() && receivedMoment(found->second) == receivedMoment(localUpdatedAt) &&
         receivedMoment(localUpdatedAt) != 0;
}

SyncResult<bool> SyncEngine::writeReceived(const SyncObjectRow& row, base::ByteView data,
                                           const std::filesystem::path& folder, bool keepingTheLocalBeside,
                                           SyncPassOutcome& outcome) {
  const auto target = folder / documentFileName(row.kind);
  const auto baseName = documentBaseName(row.kind);
  auto keepBeside = [&](base::ByteView bytes, const base::UUID& device) -> SyncResult<void> {
    auto kept = SyncFileWrites::writeConflictCopy(bytes, folder, baseName, device, setup_.clock->now(), *setup_.log);
    if (!kept) return std::unexpected(kept.error());
    keptConflict(outcome);
    return {};
  };

  auto local = FileHead::readLocal(target);
  if (std::holds_alternative<FileHead::Unreadable>(local)) return std::unexpected(SyncStop::localUnreadable);
  if (const auto* foreign = std::get_if<FileHead::NotTheApps>(&local)) {
    if (auto kept = keepBeside(foreign->data, setup_.deviceID); !kept) return std::unexpected(kept.error());
  } else if (const auto* head = std::get_if<FileHead>(&local);
             head && !std::ranges::equal(head->data, data)) {  // the same bytes: nothing to keep
    if (!receivedWins(row, head->updatedAt, setup_.deviceID)) {
      if (auto kept = keepBeside(data, row.deviceID); !kept) return std::unexpected(kept.error());
      auto state = stateOf(row.kind, row.objectID);
      if (!state)
        state =
            SyncObjectState{row.kind, row.objectID, row.recordID, std::nullopt, 0, std::nullopt, std::nullopt, false};
      state->revision = std::max(state->revision, row.revision);
      putState(*state);
      return false;
    }
    // This computer's edit went out before the other one met it there and won: it is kept beside
    // here too, where the person who made it can take it back.
    if (keepingTheLocalBeside || replacesThisComputersEdit(row, head->updatedAt)) {
      if (auto kept = keepBeside(head->data, setup_.deviceID); !kept) return std::unexpected(kept.error());
      setup_.editKeptAside(row.recordID, false);
    }
  }

  // The received version becomes the document. The file goes first and its state after, so that
  // a failed write leaves the row to come again rather than a state that names a version never
  // written.
  if (auto made = base::files::makeFolders(folder); !made) return std::unexpected(made.error());
  if (setup_.ownWrites) setup_.ownWrites->note(target);
  if (auto written = writeDocument(data, target); !written) return std::unexpected(written.error());
  const std::int64_t received = row.formatVersion.value_or(0);
  const bool newer = received > knownVersion(row.kind);
  SyncObjectState state{
      row.kind,
      row.objectID,
      row.recordID,
      row.updatedAt,
      row.revision,
      std::nullopt,
      newer ? std::optional<std::string>(std::string(toText(ErrorCode::formatNewerVersion))) : std::nullopt,
      false};
  putState(state);
  if (newer) {
    // Kept on disk for a later version of the program; the store is not filled from it.
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncNewerFormat);
    return true;
  }
  documentWritten({row.kind == SyncObjectKind::details ? SyncObjectKind::details : SyncObjectKind::transcript,
                   row.recordID, folder});
  return true;
}

std::filesystem::path SyncEngine::newFolder(base::ByteView details) const {
  const std::string_view text = base::textViewOf(details);
  auto decoded = marlowgate::VersionedFile::decode(text, FileKinds::recordingDetails());
  const auto start = decoded ? decoded->record.startedAt : setup_.now();
  const auto& parent = setup_.newRecordsFolder;
  const auto id = decoded ? std::optional(decoded->record.id) : std::nullopt;
  return parent / RecordingFolderName::freeName(start, [&](const std::string& name) {
           std::error_code error;
           if (!std::filesystem::exists(std::filesystem::symlink_status(parent / name, error))) return false;
           // A folder of this very record, left by a page whose store write never happened (a
           // crash, a refused commit), is taken again rather than doubled.
           auto there = DetailsStore::read(parent / name);
           return !(id && there && there->id == *id);
         });
}

}  // namespace tallowmere
