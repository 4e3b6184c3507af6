// Resetting a record's speakers: the named transcript rebuilt from the working result, with undo.
#include "base/Files.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Returns the raw bytes, undecoded, so that undo can write back exactly what was there. An empty
// file gives an empty string, which differs from the nullopt of a failed read.
std::optional<std::string> readBytes(const std::filesystem::path& file) {
  auto bytes = base::files::readFile(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// A hold may carry no release function, so it is tested before the call.
void release(RecordingStore::FolderAccessHold& hold) {
  if (hold.release) hold.release();
}

}  // namespace

// Refuses a record that is not present, is being recorded or transcribed, or waits for it. The
// open record is judged from memory: its working result must be the one its transcript was made
// from. For other records, only the presence of both files is checked.
bool LibraryModel::canResetSpeakers(const base::UUID& recordID) {
  const auto& records = app_->storeSnapshot().records;
  auto row = std::find_if(records.begin(), records.end(), [&](const RecordRow& r) { return r.id == recordID; });
  if (row == records.end() || row->availability != RecordRow::Availability::present) return false;
  if (isRecordingNow(*row, app_->runningRecordingID())) return false;
  const LibraryRowState shown = state(*row);
  if (shown.is<LibraryRowState::Transcribing>() || shown.is<LibraryRowState::Waiting>() ||
      shown.is<LibraryRowState::Missing>() || shown.is<LibraryRowState::Unreachable>())
    return false;
  if (*selection == recordID && naming_ && naming_->recordID == recordID)
    return naming_->result && naming_->result->id == naming_->transcript.resultID;
  auto held = app_->holdAccess(row->folder());
  // The answer is stored first so that the folder access can be released whatever it is.
  const bool both = base::files::exists(row->folder() / TranscriptStore::fileName) &&
                    base::files::exists(row->folder() / "transcription.json");
  release(held);
  return both;
}

// Reads the old file, rebuilds the transcript from it, writes the result and registers the undo.
// From the moment the folder access is taken, each way out has to release it.
LibraryModel::SpeakersResetOutcome LibraryModel::resetSpeakers(const base::UUID& recordID) {
  if (!canResetSpeakers(recordID)) return SpeakersResetOutcome::unreadable;
  const auto row = listedRecord(recordID);
  if (!row) return SpeakersResetOutcome::unreadable;
  // settleReset works on the selection and naming of the open record, so the record is selected
  // before anything is changed.
  if (*selection != recordID) select(recordID);
  const Path folder = row->folder();
  auto held = app_->holdAccess(folder);
  const AppEnvironment& env = app_->environment();
  // For failures before the write: it logs, records the shown error and releases the hold. The
  // file is still untouched then.
  auto failed = [&] {
    env.log->error(LogCategories::transcript, ErrorCode::transcriptResetFailed);
    env.record(LibraryUsageEvents::errorShown(ErrorCode::transcriptResetFailed));
    release(held);
    return SpeakersResetOutcome::unreadable;
  };

  // The empty block makes this call wait until writes queued earlier have run, so the bytes read
  // next include them.
  app_->onFileWriter([] {});
  const auto before = readBytes(folder / TranscriptStore::fileName);
  if (!before) return failed();
  const auto old = app_->readTranscript(folder);
  if (!old) return failed();
  const auto rebuilt = TranscriptStore::remade(*old, folder, now(), true);
  if (!rebuilt) return failed();
  // A name being typed is dropped only once the rebuild has succeeded, so the failures above leave
  // it in place.
  editingVoice.set(std::nullopt);
  draft.set("");

  // Written and read back in one block of the writer queue, so the bytes kept for redo are the
  // rebuilt file's. A write that fails leaves the old file, says so and registers no undo.
  bool written = false;
  std::optional<std::string> after;
  app_->onFileWriter([&] {
    written = app_->writeTranscript(*rebuilt, folder);
    if (!written) return;
    app_->transcriptWritten(*rebuilt, folder, RecordStore::Edit::speakersReset);
    after = readBytes(folder / TranscriptStore::fileName);
  });
  if (!written) {
    env.log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    show(LibraryMessage{LibraryMessage::WriteFailed{}});
    release(held);
    return SpeakersResetOutcome::unreadable;
  }
  if (!after) {
    release(held);
    return SpeakersResetOutcome::unreadable;
  }
  env.record(NamingUsageEvents::speakersReset(SpeakerLines::speakerCount(*old), SpeakerLines::speakerCount(*rebuilt)));
  app_->countSpeakerReset();
  settleReset(*rebuilt);
  // The closure keeps its own copies of both byte strings, so undo needs neither these locals nor
  // the working result.
  registerUndo(undoActionName(LibraryUndoAction::resetSpeakers),
               [recordID, folder, bytes = *before, redo = *after](LibraryModel& model) {
                 model.putBackTranscript(recordID, folder, bytes, redo);
               }, {recordID});
  release(held);
  return SpeakersResetOutcome::reset;
}

// Writes the first byte string and registers an undo with the two swapped. After a reset from A to
// B, undo writes A and registers B, redo writes B and registers A, and so on.
void LibraryModel::putBackTranscript(const base::UUID& recordID, const Path& folder, const std::string& bytes,
                                     const std::string& redo) {
  // Decoding comes first, so bytes that cannot be read change neither the selection nor the file.
  // The decoded record also serves to report the write and settle the view.
  auto decoded = marlowgate::VersionedFile::decode(bytes, FileKinds::transcript());
  if (!decoded) return;
  selectForUndo(recordID);
  auto held = app_->holdAccess(folder);
  bool written = false;
  // The write and its report share one block of the writer queue, so no other queued write comes
  // between them.
  app_->onFileWriter([&] {
    written = base::files::writeAtomically(folder / TranscriptStore::fileName, std::string_view(bytes)).has_value();
    if (written) app_->transcriptWritten(decoded->record, folder, RecordStore::Edit::speakersReset);
  });
  if (!written) {
    app_->environment().log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    show(LibraryMessage{LibraryMessage::WriteFailed{}});
    release(held);
    return;
  }
  editingVoice.set(std::nullopt);
  draft.set("");
  settleReset(decoded->record);
  registerUndo(undoActionName(LibraryUndoAction::resetSpeakers),
               [recordID, folder, bytes, redo](LibraryModel& model) {
                 model.putBackTranscript(recordID, folder, redo, bytes);
               }, {recordID});
  release(held);
}

// Clears the selected voice and the context before reopening, since both belong to the transcript
// that was replaced.
void LibraryModel::settleReset(const Transcript& transcript) {
  selectedVoice.set(std::nullopt);
  // The rebuilt record reads its transcript afresh: the context is that of a record opened anew.
  naming_.reset();
  reopen();
  const auto needing = transcript.voicesNeedingNames();
  // Only a transcript with heldAt set and a voice still needing a name gets a selection, namely
  // the first such voice. Otherwise none stays selected.
  if (transcript.heldAt && !needing.empty()) {
    selectedVoice.set(needing.front().id);
    setFactsPaneView(FactsPaneView::speakers);
  }
}

}  // namespace tallowmere
