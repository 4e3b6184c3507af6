// Resetting a record's speakers: the named transcript rebuilt from the working result, with undo.
#include "base/Files.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Rebuilds a record's named transcript from its working result and lets the user undo and redo
// that. The exact file bytes from before and after the rebuild are kept in the undo step, and
// `putBackTranscript` writes one or the other back. Both directions finish in `settleReset`, which
// drops the context and reopens the record. File writes run as blocks on the file-writer queue,
// and folder access is held from before the first read or write until the work ends, so an exit
// after `holdAccess` has to call `release`.
std::optional<std::string> readBytes(const std::filesystem::path& file) {
  auto bytes = base::files::readFile(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The hold may carry no release function, so it is tested before the call.
void release(RecordingStore::FolderAccessHold& hold) {
  if (hold.release) hold.release();
}

}  // namespace

// Says whether a reset can be offered: the record must be listed and present, and not be
// recording, transcribing, waiting, missing or unreachable.
bool LibraryNaming::canResetSpeakers(const base::UUID& recordID) {
  const auto& records = model_.app().storeSnapshot().records;
  auto row = std::find_if(records.begin(), records.end(), [&](const RecordRow& r) { return r.id == recordID; });
  if (row == records.end() || row->availability != RecordRow::Availability::present) return false;
  if (model_.records().isRecordingNow(*row, model_.app().runningRecordingID())) return false;
  const LibraryRowState shown = model_.records().state(*row);
  if (shown.is<LibraryRowState::Transcribing>() || shown.is<LibraryRowState::Waiting>() ||
      shown.is<LibraryRowState::Missing>() || shown.is<LibraryRowState::Unreachable>())
    return false;
  // The open record is judged from memory, where the result must be the one its transcript was
  // made from. The context's id is compared as well as the selection, so a context of another
  // record cannot answer for this one.
  if (*model_.openRecord().selection == recordID && context_ && context_->recordID == recordID)
    return context_->result && context_->result->id == context_->transcript.resultID;
  auto held = model_.app().holdAccess(row->folder());
  // Other records get the cheaper test that both files exist. Their contents are not read here, so
  // `resetSpeakers` can still fail after this returned true.
  const bool both = base::files::exists(row->folder() / TranscriptStore::fileName) &&
                    base::files::exists(row->folder() / "transcription.json");
  release(held);
  return both;
}

LibraryNaming::SpeakersResetOutcome LibraryNaming::resetSpeakers(const base::UUID& recordID) {
  if (!canResetSpeakers(recordID)) return SpeakersResetOutcome::unreadable;
  const auto row = model_.records().listedRecord(recordID);
  if (!row) return SpeakersResetOutcome::unreadable;
  // The record is selected first because the later steps act on the open record: `settleReset`
  // reopens it and sets the selected voice.
  if (*model_.openRecord().selection != recordID) model_.openRecord().select(recordID);
  const Path folder = row->folder();
  auto held = model_.app().holdAccess(folder);
  const AppEnvironment& env = model_.app().environment();
  // Shared exit for failures before anything is written. It logs, counts the error and releases
  // the folder, so the early returns below need no release of their own.
  auto failed = [&] {
    env.log->error(LogCategories::transcript, ErrorCode::transcriptResetFailed);
    env.record(LibraryUsageEvents::errorShown(ErrorCode::transcriptResetFailed));
    release(held);
    return SpeakersResetOutcome::unreadable;
  };

  // An empty block waits its turn on the queue, so writes queued earlier are on disk before the
  // bytes for undo are read.
  model_.app().onFileWriter([] {});
  // Undo keeps the raw bytes and not a transcript encoded again, so the file comes back exactly as
  // it was.
  const auto before = readBytes(folder / TranscriptStore::fileName);
  if (!before) return failed();
  const auto old = model_.app().readTranscript(folder);
  if (!old) return failed();
  const auto rebuilt = TranscriptStore::remade(*old, folder, host_.now(), true);
  if (!rebuilt) return failed();
  // The field is emptied without naming anyone, since its draft belongs to a voice of the old
  // transcript. It happens after the rebuild has succeeded, so an earlier failure leaves the draft
  // alone.
  model_.namingField().editingVoice.set(std::nullopt);
  model_.namingField().draft.set("");

  // Written and read back in one block of the writer queue, so the bytes kept for redo are the
  // rebuilt file's. A write that fails leaves the old file, says so and registers no undo.
  bool written = false;
  std::optional<std::string> after;
  model_.app().onFileWriter([&] {
    written = model_.app().writeTranscript(*rebuilt, folder);
    if (!written) return;
    model_.app().transcriptWritten(*rebuilt, folder, RecordStore::Edit::speakersReset);
    after = readBytes(folder / TranscriptStore::fileName);
  });
  if (!written) {
    env.log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
    release(held);
    return SpeakersResetOutcome::unreadable;
  }
  if (!after) {
    release(held);
    return SpeakersResetOutcome::unreadable;
  }
  env.record(NamingUsageEvents::speakersReset(SpeakerLines::speakerCount(*old), SpeakerLines::speakerCount(*rebuilt)));
  model_.app().countSpeakerReset();
  settleReset(*rebuilt);
  model_.registerUndo(model_.undoActionName(LibraryUndoAction::resetSpeakers),
                      [recordID, folder, bytes = *before, redo = *after](LibraryModel& model) {
                        model.naming().putBackTranscript(recordID, folder, bytes, redo);
                      },
                      {recordID});
  release(held);
  return SpeakersResetOutcome::reset;
}

// Writes `bytes` back and registers the same step with the two swapped. With old file O and
// rebuilt file N, undo is called with (O, N), writes O and registers (N, O); redo then writes N
// and registers (O, N).
void LibraryNaming::putBackTranscript(const base::UUID& recordID, const Path& folder, const std::string& bytes,
                                      const std::string& redo) {
  // Decoded before anything else changes: bytes that cannot be read end the step with the file and
  // the selection as they were. The decoded record is also what the store and `settleReset` are
  // given.
  auto decoded = marlowgate::VersionedFile::decode(bytes, FileKinds::transcript());
  if (!decoded) return;
  selectForUndo(recordID);
  auto held = model_.app().holdAccess(folder);
  bool written = false;
  // The store is told within the same block as the write, and just when the write succeeded, so no
  // other queued write comes between the two.
  model_.app().onFileWriter([&] {
    written = base::files::writeAtomically(folder / TranscriptStore::fileName, std::string_view(bytes)).has_value();
    if (written) model_.app().transcriptWritten(decoded->record, folder, RecordStore::Edit::speakersReset);
  });
  if (!written) {
    model_.app().environment().log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
    release(held);
    return;
  }
  model_.namingField().editingVoice.set(std::nullopt);
  model_.namingField().draft.set("");
  settleReset(decoded->record);
  model_.registerUndo(model_.undoActionName(LibraryUndoAction::resetSpeakers),
                      [recordID, folder, bytes, redo](LibraryModel& model) {
                        model.naming().putBackTranscript(recordID, folder, redo, bytes);
                      },
                      {recordID});
  release(held);
}

// Common end of reset, undo and redo. The old selection is cleared first, as its voice may not
// exist in the transcript now on disk.
void LibraryNaming::settleReset(const Transcript& transcript) {
  selectedVoice.set(std::nullopt);
  // The rebuilt record reads its transcript afresh: the context is that of a record opened anew.
  context_.reset();
  model_.openRecord().reopen();
  const auto needing = transcript.voicesNeedingNames();
  // For a transcript with `heldAt` set, the first voice still needing a name is selected and the
  // speakers pane chosen. Otherwise the selection stays empty and the pane view is left alone.
  if (transcript.heldAt && !needing.empty()) {
    selectedVoice.set(needing.front().id);
    model_.setFactsPaneView(FactsPaneView::speakers);
  }
}

}  // namespace tallowmere
