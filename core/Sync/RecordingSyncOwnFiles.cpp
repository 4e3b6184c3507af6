// The rows of this computer's own recording files, made when a file first appears.

#include <map>
#include <set>

#include "core/Account/RecordingFileID.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/RegularFileSize.hpp"

namespace tallowmere {

// Joins the store's reads by id in memory, then walks the records and the files their details
// list, taking the row each file has or making one.
std::optional<std::vector<RecordingFileRow>> RecordingSync::ownFiles() {
  const auto& sync = setup_.syncSetup;
  auto& store = *sync.store;
  // Every read the step rests on must have worked: an empty answer would look like files never
  // seen (their rows rewritten as new) or like no deletion held (their files sent).
  auto rows = store.sync().readAllRecordingFiles();
  auto holds = store.sync().readHeldDeletions();
  auto records = store.sync().readRecordsForSync(false);
  auto objects = store.sync().readAllSyncObjects();
  if (!rows || !holds || !records || !objects) return std::nullopt;

  std::map<base::UUID, RecordingFileRow> byID;
  for (auto& row : *rows) byID.emplace(row.id, std::move(row));
  std::set<base::UUID> held;
  for (const auto& hold : *holds) held.insert(hold.recordID);
  std::map<base::UUID, SyncObjectState> details;
  for (auto& state : *objects)
    if (state.kind == SyncObjectKind::details) details.emplace(state.objectID, std::move(state));

  const std::string unproved(toText(ErrorCode::syncDeletionUnproved));
  std::vector<RecordingFileRow> own;
  for (const auto& record : *records) {
    // A record still being recorded is passed over, as its files may yet grow; a later pass takes
    // it up.
    if (record.availability != RecordRow::Availability::present || record.state == RecordRow::State::recording ||
        record.isDeleted())
      continue;
    const auto folder = record.folder();
    auto facts = sync.files->facts(folder / "details.json", FileFacts::Role::details);
    // Without details that read properly there is no list of files to go by.
    if (!facts || !facts->readsAsDetails) continue;
    auto state = details.find(record.id);
    // A revision below 1 means the details have not reached the service, and a tombstone means
    // they are gone from it.
    if (state == details.end() || state->second.revision < 1 || state->second.isTombstone) continue;
    // A held or unproved deletion leaves the record's fate open, so its files wait.
    if (held.contains(record.id) || state->second.lastCode == unproved) continue;

    for (const auto& file : facts->recordingFiles) {
      const auto id = RecordingFileID::make(record.id, base::toText(file.kind), file.fileName);
      if (auto found = byID.find(id); found != byID.end()) {
        // A known row is used as stored, which keeps its upload id and state; one that is not this
        // computer's own, such as a download, is neither sent nor replaced.
        if (found->second.isOwn()) own.push_back(found->second);
        continue;
      }
      auto size = regularFileSize(folder / file.fileName);
      // A listed file that is not there yet gets no row and is looked for again next pass.
      if (!size) continue;
      RecordingFileRow row;
      row.id = id;
      row.recordID = record.id;
      row.kind = file.kind;
      row.fileName = file.fileName;
      row.source = facts->isImported ? RecordingFileSource::imported : RecordingFileSource::recorded;
      row.size = *size;
      row.state = RecordingFileState::waiting;
      row.accountID = sync.accountID;
      (void)store.sync().putRecordingFile(row, sync.now());
      // Listed even if the row could not be stored: the id is derived, so a later pass makes the
      // same one.
      own.push_back(std::move(row));
    }
  }
  return own;
}

}  // namespace tallowmere
