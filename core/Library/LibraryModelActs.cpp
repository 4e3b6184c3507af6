// Acts on whole records: renaming with undo, transcribing a stopped recording, retrying a
// transcription, and the state of a record's Markdown copy.
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibraryUsageEvents.hpp"

namespace tallowmere {

namespace {

// Cuts by first and last non-space index. For "  Weekly sync\n" these are 2 and 12, so 12 - 2 + 1
// = 11 characters are kept. Text of whitespace alone has no first index and becomes an empty
// string.
std::string trimmed(const std::string& text) {
  constexpr const char* space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

void LibraryModel::renameRecord(const std::string& title) {
  if (!open() || !open()->canEdit()) return;
  rename(open()->id, trimmed(title), undoActionName(LibraryUndoAction::renameRecord));
}

void LibraryModel::renameRecord(const base::UUID& id, const std::string& title) {
  // Going through the overload above keeps its `canEdit` check in force for the open record, since
  // `rename` itself looks only at availability.
  if (open() && open()->id == id) return renameRecord(title);
  // A record that is not open is renamed only while its folder can be reached (`rename` checks).
  rename(id, trimmed(title), undoActionName(LibraryUndoAction::renameRecord));
}

// The details file decides: if nothing was written to it, the store, the open record, the usage
// event and the undo step are all left alone.
void LibraryModel::rename(const base::UUID& id, const std::string& title, const std::string& actionName) {
  const auto row = records().listedRecord(id);
  if (!row || row->availability != RecordRow::Availability::present) return;
  const Path folder = row->folder();
  std::string oldTitle;
  const auto written = editDetailsFile(id, folder, [&](RecordingDetails& details) {
    // An equal title answers false before `oldTitle` is taken, so `oldTitle` is filled in only
    // when the title really changes.
    if (details.title == title) return false;
    oldTitle = details.title;
    details.title = title;
    return true;
  });
  if (!written) return;
  // The store's title gets the time written in the details file, so both carry the same moment.
  const Timestamp moment = written->updatedAt;

  if (app_->hasRecordStore()) {
    app_->detailsWritten(*written, folder);
    // The list shows the new title at once, not only once the written details were taken in.
    if (!app_->setTitle(title, id, moment)) {
      app_->environment().record(LibraryUsageEvents::errorShown(ErrorCode::storageStoreWriteFailed));
      show(LibraryMessage{LibraryMessage::WriteFailed{}});
    }
  }
  if (open() && open()->id == id) {
    OpenRecord record = *open();
    record.title = title;
    setOpen(std::move(record));
  }
  // Undo and redo come through this method too and must not count as further renames.
  if (!undoManager_.isUndoing() && !undoManager_.isRedoing())
    app_->environment().record(LibraryUsageEvents::recordRenamed());
  // Undoing brings the record into view first; the inverse it registers in turn is the redo.
  registerUndo(actionName, [id, oldTitle, actionName](LibraryModel& model) {
    // Selecting the record that is already selected would still reduce a selection of several rows
    // to one and refresh the open record, hence the check.
    if (*model.selection != id) model.select(id);
    // Calls `rename` without `trimmed`, so the old title comes back exactly as it was stored.
    // After "A" became "B", undo passes "A", reads "B" as the old title and registers a step back
    // to "B", which is the redo.
    model.rename(id, oldTitle, actionName);
  }, {id});
}

void LibraryModel::transcribeStoppedRecording() {
  if (!open() || !open()->canTranscribe()) return;
  app_->transcribeStoppedRecording(open()->id);
}

void LibraryModel::retryTranscription(const base::UUID& id, RetrySource from) {
  if (!records().listedRecord(id)) return;
  app_->retryTranscription(id, from);
}

std::vector<ConflictCopy> LibraryModel::conflictCopies() const {
  const auto& shown = open();
  if (!shown || shown->folder.empty()) return {};
  return ConflictCopies::in(shown->folder, app_->environment().identifiers.deviceID);
}

std::optional<CopyLine> LibraryModel::copyLine() {
  using CopyState = RecordRow::CopyState;
  if (!*selection) return std::nullopt;
  const auto row = records().listedRecord(**selection);
  if (!row) return std::nullopt;
  const auto folder = app_->copyFolderName(*row);
  const bool copiesOn = settings().markdownCopyOn();
  // Tested before the copy's own state, so a failed record with missing seconds shows this line
  // whatever `markdownState` holds, even nothing.
  if (row->state == RecordRow::State::failed && copiesOn && records().missingSeconds(*row) > 0)
    return CopyLine{CopyLine::WaitingForGaps{}};
  if (!row->markdownState) return std::nullopt;
  switch (*row->markdownState) {
    // A written copy keeps its line after copies are turned off in the settings, while a waiting
    // one loses it, as the next case shows. In both, a missing folder name means the copy's folder
    // is unreachable.
    case CopyState::written:
      if (folder) return CopyLine{CopyLine::Written{*folder}};
      return CopyLine{CopyLine::Unreachable{}};
    case CopyState::waiting:
      if (!copiesOn) return std::nullopt;
      if (folder) return CopyLine{CopyLine::Waiting{}};
      return CopyLine{CopyLine::Unreachable{}};
    case CopyState::moved:
      return CopyLine{CopyLine::Moved{}};
  }
  return std::nullopt;
}

std::optional<LibraryModel::Path> LibraryModel::copyLocation(std::optional<base::UUID> id) const {
  if (!id) id = *selection;
  if (!id) return std::nullopt;
  const auto row = records().listedRecord(*id);
  return row ? app_->copyLocation(*row) : std::nullopt;
}

std::optional<std::string> LibraryModel::copyFolderName(const base::UUID& id) const {
  const auto row = records().listedRecord(id);
  // A waiting copy gives no folder name here, unlike in `copyLine`, where the folder still decides
  // between waiting and unreachable.
  if (!row || !row->markdownState || *row->markdownState == RecordRow::CopyState::waiting) return std::nullopt;
  return app_->copyFolderName(*row);
}

}  // namespace tallowmere
