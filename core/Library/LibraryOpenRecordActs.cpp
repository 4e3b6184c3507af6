// Acts on whole records: renaming with undo, transcribing a stopped recording, retrying a
// transcription, and the state of a record's Markdown copy.
#include "core/Library/LibraryOpenRecord.hpp"

#include "base/Text.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/LibrarySettings.hpp"

namespace tallowmere {

// Leaves without a word when no record is open or the open one refuses edits. The `canEdit` test
// is made here and not in `rename`, so a new caller of `rename` has to decide for itself whether
// it applies.
void LibraryOpenRecord::renameRecord(const std::string& title) {
  if (!model_.open() || !model_.open()->canEdit()) return;
  rename(model_.open()->id, std::string(base::trimmed(title, base::asciiWhiteSpace)),
         model_.undoActionName(LibraryUndoAction::renameRecord));
}

void LibraryOpenRecord::renameRecord(const base::UUID& id, const std::string& title) {
  // The open record goes through the overload above so that its `canEdit` test applies to a title
  // draft too.
  if (model_.open() && model_.open()->id == id) return renameRecord(title);
  // A record that is not open is renamed only while its folder can be reached (`rename` checks).
  rename(id, std::string(base::trimmed(title, base::asciiWhiteSpace)),
         model_.undoActionName(LibraryUndoAction::renameRecord));
}

// Shared by both overloads above and by the undo step. Expects a title already trimmed. The
// details file is written first; the store row, the open record and the undo step follow only from
// a write that succeeded.
void LibraryOpenRecord::rename(const base::UUID& id, const std::string& title, const std::string& actionName) {
  const auto row = model_.records().listedRecord(id);
  if (!row || row->availability != RecordRow::Availability::present) return;
  const Path folder = row->folder();
  std::string oldTitle;
  // The block has run by the time `editDetailsFile` returns, so `oldTitle` can be filled by
  // reference. It takes the title found in the file, not the one in the list, and that is what
  // undo restores. An equal title returns false: no write, no usage event and no undo step.
  const auto written = editDetailsFile(id, folder, [&](RecordingDetails& details) {
    if (details.title == title) return false;
    oldTitle = details.title;
    details.title = title;
    return true;
  });
  // Empty for an unchanged title, unreadable details or a failed write. The failed write has been
  // shown already, so nothing is told here.
  if (!written) return;
  // The stamp the file was written with; the store's title gets the same one, so row and file
  // agree on when the edit was made.
  const Timestamp moment = written->updatedAt;

  if (model_.app().hasRecordStore()) {
    model_.app().detailsWritten(*written, folder);
    // The list shows the new title at once, not only once the written details were taken in.
    if (!model_.app().setTitle(title, id, moment)) {
      model_.app().environment().record(LibraryUsageEvents::errorShown(ErrorCode::storageStoreWriteFailed));
      model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
    }
  }
  // Changes the title in the record held in memory, which spares the full rebuild from files that
  // `reopen` would do here.
  if (model_.open() && model_.open()->id == id) {
    OpenRecord record = *model_.open();
    record.title = title;
    model_.setOpen(std::move(record));
  }
  // Undo and redo run through this method as well; without this test each of them would count as
  // another rename.
  if (!model_.undoManager().isUndoing() && !model_.undoManager().isRedoing())
    model_.app().environment().record(LibraryUsageEvents::recordRenamed());
  // Undoing brings the record into view first; the inverse it registers in turn is the redo.
  model_.registerUndo(actionName,
                      [id, oldTitle, actionName](LibraryModel& model) {
                        // With A renamed to B, undo runs `rename` with A, which finds B in the
                        // file and registers B as the next step back.
                        if (*model.openRecord().selection != id) model.openRecord().select(id);
                        model.openRecord().rename(id, oldTitle, actionName);
                      },
                      {id});
}

void LibraryOpenRecord::transcribeStoppedRecording() {
  if (!model_.open() || !model_.open()->canTranscribe()) return;
  model_.app().transcribeStoppedRecording(model_.open()->id);
}

void LibraryOpenRecord::retryTranscription(const base::UUID& id, RetrySource from) {
  if (!model_.records().listedRecord(id)) return;
  model_.app().retryTranscription(id, from);
}

std::vector<ConflictCopy> LibraryOpenRecord::conflictCopies() const {
  // `folder.empty()` asks whether the path is blank, not whether the directory holds no files.
  const auto& shown = model_.open();
  if (!shown || shown->folder.empty()) return {};
  return ConflictCopies::in(shown->folder, model_.app().environment().identifiers.deviceID);
}

std::optional<CopyLine> LibraryOpenRecord::copyLine() {
  using CopyState = RecordRow::CopyState;
  if (!*selection) return std::nullopt;
  const auto row = model_.records().listedRecord(**selection);
  if (!row) return std::nullopt;
  const auto folder = model_.app().copyFolderName(*row);
  const bool copiesOn = host_.settings().library().markdownCopyOn();
  // Tested before the copy's own state, so it outranks it: a failed record with 90 seconds missing
  // tells of its gaps even when `markdownState` is `written`. With copies turned off the same
  // record falls through to the switch.
  if (row->state == RecordRow::State::failed && copiesOn && model_.records().missingSeconds(*row) > 0)
    return CopyLine{CopyLine::WaitingForGaps{}};
  if (!row->markdownState) return std::nullopt;
  // A copy `written` or `waiting` needs a folder name to be told as such and is otherwise
  // `Unreachable`; `moved` is told without regard to the folder.
  switch (*row->markdownState) {
    case CopyState::written:
      if (folder) return CopyLine{CopyLine::Written{*folder}};
      return CopyLine{CopyLine::Unreachable{}};
    case CopyState::waiting:
      // A copy still to be written is not worth telling once copies are off, while one already
      // written is still told.
      if (!copiesOn) return std::nullopt;
      if (folder) return CopyLine{CopyLine::Waiting{}};
      return CopyLine{CopyLine::Unreachable{}};
    case CopyState::moved:
      return CopyLine{CopyLine::Moved{}};
  }
  return std::nullopt;
}

std::optional<LibraryOpenRecord::Path> LibraryOpenRecord::copyLocation(std::optional<base::UUID> id) const {
  if (!id) id = *selection;
  if (!id) return std::nullopt;
  const auto row = model_.records().listedRecord(*id);
  return row ? model_.app().copyLocation(*row) : std::nullopt;
}

std::optional<std::string> LibraryOpenRecord::copyFolderName(const base::UUID& id) const {
  const auto row = model_.records().listedRecord(id);
  // A waiting copy counts as not written yet, so no folder is named for it, though `copyLine` may
  // still have a line to show.
  if (!row || !row->markdownState || *row->markdownState == RecordRow::CopyState::waiting) return std::nullopt;
  return model_.app().copyFolderName(*row);
}

}  // namespace tallowmere
