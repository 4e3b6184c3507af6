// Deleting records: their folders go to the Trash, their rows are marked deleted.
#include "core/Library/LibraryRecords.hpp"

#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Recordings/Trash.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Whether the folder lies below one of the roots (links resolved), never one of the roots itself:
// a path from the store must not make the program trash anything but a record folder of its own.
bool liesInside(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& roots) {
  std::error_code error;
  const auto resolved = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  for (const auto& root : roots) {
    const auto base = std::filesystem::weakly_canonical(root, error);
    if (error) continue;
    auto [rootEnd, at] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (rootEnd == base.end() && at != resolved.end() && !at->empty()) return true;
  }
  return false;
}

}  // namespace

std::set<base::UUID> LibraryRecords::deletable(const std::set<base::UUID>& ids) const {
  const auto recordingID =
      model_.app().recording().isRecordingOrPaused() ? model_.app().runningRecordingID() : std::nullopt;
  std::set<base::UUID> chosen;
  for (const auto& row : listedRecords())
    if (ids.contains(row.id) && !isRecordingNow(row, recordingID) &&
        row.availability != RecordRow::Availability::unreachable)
      chosen.insert(row.id);
  return chosen;
}

bool LibraryRecords::deletionsSync() const { return model_.app().syncsRecords(); }

void LibraryRecords::deleteRecords(const std::set<base::UUID>& ids) {
  const auto recordingID =
      model_.app().recording().isRecordingOrPaused() ? model_.app().runningRecordingID() : std::nullopt;
  if (recordingID && ids.contains(*recordingID)) model_.show(LibraryMessage{LibraryMessage::RecordingKept{}});
  const auto chosen = deletable(ids);
  if (chosen.empty()) return;
  const std::vector<LibraryRow> shown = rows();
  auto isChosen = [&](const LibraryRow& row) { return chosen.contains(row.id); };
  std::optional<base::UUID> next;
  auto lastChosen = std::find_if(shown.rbegin(), shown.rend(), isChosen);
  if (lastChosen != shown.rend()) {
    auto after = std::find_if_not(lastChosen.base(), shown.end(), isChosen);
    if (after != shown.end()) next = after->id;
  }
  const bool selectedAmong = std::any_of(chosen.begin(), chosen.end(), [&](const base::UUID& id) {
    return model_.openRecord().selectedRecords->contains(id);
  });

  std::int64_t count = 0;
  std::optional<base::UUID> failed;
  for (const auto& row : shown) {
    if (!isChosen(row)) continue;
    if (!trash(row.id)) {
      failed = row.id;
      break;
    }
    ++count;
  }
  if (count == 0) return;
  model_.app().environment().record(LibraryUsageEvents::recordingDeleted(count));
  model_.app().environment().record(LibraryUsageEvents::recordDeleted());
  // The shares pass passes the deletions on to whoever the records were shared with.
  if (auto pass = model_.sharing().sharesPass()) pass->nudge();
  if (!selectedAmong) return;
  if (failed && model_.openRecord().selectedRecords->contains(*failed)) {
    // The record that could not be moved stays in view with the message that says why.
    model_.openRecord().select(*failed);
    return;
  }
  model_.openRecord().selection.set(std::nullopt);
  if (!next && count == 1 && chosen.size() == 1) {
    auto before = std::find_if_not(shown.rbegin(), shown.rend(), isChosen);
    if (before != shown.rend()) next = before->id;
  }
  model_.openRecord().select(next);
  // With nothing left to show, the deleted record must not stay in view: selecting none over a
  // selection already none only refreshes, which leaves `open` alone.
  if (!next) model_.openRecord().close();
}

bool LibraryRecords::trash(const base::UUID& id) {
  const auto row = listedRecord(id);
  if (!row) return false;
  const auto recordingID =
      model_.app().recording().isRecordingOrPaused() ? model_.app().runningRecordingID() : std::nullopt;
  if (isRecordingNow(*row, recordingID) || row->availability == RecordRow::Availability::unreachable) return false;
  const std::filesystem::path folder = row->folder();
  // Nothing may still read or write the folder: its import or transcription ends first, the
  // open record lets go of it, the player closes.
  model_.app().stopWorkOn(id);
  if (*model_.openRecord().selection == id)
    if (auto released = std::exchange(model_.openRecord().hold, std::nullopt); released && released->release)
      released->release();
  LibraryPlayer& player = model_.app().player();
  if (player.loadedRecordID() == id) player.close();
  model_.lines().playheads.erase(id);

  if (row->availability == RecordRow::Availability::present) {
    const AppEnvironment& environment = model_.app().environment();
    std::optional<int> refused;
    if (!liesInside(folder, model_.app().recordingsFolders())) {
      refused = 0;
    } else if (auto moved = environment.files.trash->trash(folder); !moved) {
      refused = moved.error().code;
    }
    if (refused) {
      environment.log->error(LogCategories::storage, ErrorCode::storageDeleteFailed);
      model_.show(LibraryMessage{LibraryMessage::DeleteFailed{row->title, *refused}});
      if (*model_.openRecord().selection == id) model_.openRecord().reopen();
      return false;
    }
  }
  if (model_.app().hasRecordStore() && !model_.app().tombstone(id, host_.now())) {
    model_.app().environment().record(LibraryUsageEvents::errorShown(ErrorCode::storageStoreWriteFailed));
    model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
  }
  host_.forgetDeleted(id);
  return true;
}

}  // namespace tallowmere
