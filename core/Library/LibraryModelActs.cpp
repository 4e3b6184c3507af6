// Acts on whole records: renaming with undo, transcribing a stopped recording.
#include "core/App/AppEnvironment.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryUsageEvents.hpp"

namespace tallowmere {

namespace {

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
  if (open() && open()->id == id) return renameRecord(title);
  // A record that is not open is renamed only while its folder can be reached (`rename` checks).
  rename(id, trimmed(title), undoActionName(LibraryUndoAction::renameRecord));
}

void LibraryModel::rename(const base::UUID& id, const std::string& title, const std::string& actionName) {
  const auto row = listedRecord(id);
  if (!row || row->availability != RecordRow::Availability::present) return;
  const Path folder = row->folder();
  std::string oldTitle;
  const auto written = editDetailsFile(id, folder, [&](RecordingDetails& details) {
    if (details.title == title) return false;
    oldTitle = details.title;
    details.title = title;
    return true;
  });
  if (!written) return;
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
  if (!undoManager_.isUndoing() && !undoManager_.isRedoing())
    app_->environment().record(LibraryUsageEvents::recordRenamed());
  // Undoing brings the record into view first; the inverse it registers in turn is the redo.
  registerUndo(actionName, [id, oldTitle, actionName](LibraryModel& model) {
    if (*model.selection != id) model.select(id);
    model.rename(id, oldTitle, actionName);
  });
}

void LibraryModel::transcribeStoppedRecording() {
  if (!open() || !open()->canTranscribe()) return;
  app_->transcribeStoppedRecording(open()->id);
}

}  // namespace tallowmere
