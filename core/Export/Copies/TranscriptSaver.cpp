/*
 * Puts one transcription result into a Markdown file in the chosen folder and keeps a record of
 * its progress beside the recording. `hold` and `save` both start from `record`, which picks up
 * the stored record of the same result or makes a fresh one in memory, and both store their
 * changes through the private `write`. `save` stores the record before it resolves the target
 * folder and again once the file exists, so an interrupted save leaves a record the next call
 * continues from. `location` goes the other way, from a saved record back to the file's path.
 */
#include "core/Export/Copies/TranscriptSaver.hpp"

#include "core/Capture/SessionClock.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

Timestamp TranscriptSaver::now() const { return Timestamp::inLocalZone(parts_.clock->wallTime()); }

SavedTranscript TranscriptSaver::record(const TranscriptionResult& result, const std::filesystem::path& folder) const {
  // A stored record of another result is passed over, so a new transcription starts at
  // `waitingToSave`. Nothing is written here: until a caller stores it, each call makes a record
  // with a different random ID.
  if (auto found = SavedTranscriptFile::read(folder); found && found->resultID == result.id) return *found;
  SavedTranscript made;
  made.id = base::UUID::random();
  made.createdAt = made.updatedAt = now();
  made.recordingID = result.recordingID;
  made.resultID = result.id;
  made.state = SavedTranscript::State::waitingToSave;
  return made;
}

bool TranscriptSaver::write(const SavedTranscript& record, const std::filesystem::path& folder) const {
  if (!SavedTranscriptFile::write(record, folder, parts_.userID)) return false;
  // The callback may be empty, and it hears of a record after that record is on disk.
  if (parts_.recordWritten) parts_.recordWritten(record, folder);
  return true;
}

std::optional<SavedTranscript> TranscriptSaver::hold(const TranscriptionResult& result,
                                                     const std::filesystem::path& folder) const {
  auto held = record(result, folder);
  // A second hold keeps the first `heldAt`, and a saved transcript does not go back to held.
  if (held.state == SavedTranscript::State::saved || held.heldAt) return held;
  held.state = SavedTranscript::State::held;
  held.heldAt = held.updatedAt = now();
  if (!write(held, folder)) {
    parts_.log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    return std::nullopt;
  }
  return held;
}

TranscriptSaver::SaveTiming TranscriptSaver::timing(const SavedTranscript& record) {
  // `save` leaves `heldAt` in place, so a transcript held first and saved later still counts as
  // held.
  return record.heldAt ? SaveTiming::held : SaveTiming::immediate;
}

TranscriptSaver::Outcome TranscriptSaver::save(const TranscriptionResult& result, const RecordingDetails& details,
                                               const std::string& userName, const std::filesystem::path& folder,
                                               const std::optional<base::Bytes>& folderBookmark) const {
  auto saving = record(result, folder);
  if (saving.state == SavedTranscript::State::saved) return Saved{saving};
  auto failed = [&] {
    parts_.log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    return Outcome{WriteFailed{}};
  };
  // Stored before the folder is looked up, so a `FolderUnreachable` outcome still leaves a record
  // to pick up later.
  if (!write(saving, folder)) return failed();
  auto target = folderBookmark ? parts_.folders->resolve(*folderBookmark) : std::nullopt;
  if (!target) {
    parts_.log->error(LogCategories::transcript, ErrorCode::transcriptFolderUnreachable);
    return FolderUnreachable{};
  }

  std::set<base::UUID> notParticipants;
  for (const auto& [voiceID, name] : saving.presentChoices()) {
    if (name.notParticipant) notParticipants.insert(voiceID);
  }
  std::vector<std::string> attendees;
  for (const auto& attendee : details.presentAttendees()) attendees.push_back(attendee.name);
  auto input = TranscriptInput::fromResult(result, saving.presentNames(), notParticipants, userName, details.startedAt,
                                           details.title, attendees, details.cuts, details.length.value);

  bool started = parts_.folders->startAccess(*target);
  // The work sits in a lambda so that each of its returns passes the `stopAccess` below.
  auto outcome = [&]() -> Outcome {
    auto base = TranscriptFile::base(details.startedAt, details.title);
    auto written = TranscriptFile::write(
        *target, base, [&](const std::string& stem) { return TranscriptRenderer::render(input, stem); });
    if (!written) return failed();
    Timestamp at = now();
    SavedTranscript saved = saving;
    saved.state = SavedTranscript::State::saved;
    saved.savedAt = saved.updatedAt = at;
    saved.fileName = *written;
    // When no new bookmark can be made, the one just resolved is kept, because `location` answers
    // nothing without a bookmark.
    auto kept = parts_.folders->makeBookmark(*target);
    saved.folderBookmark = kept ? kept : folderBookmark;
    // If the record cannot be stored, the new file is taken away again. Otherwise the stored
    // record would still be unsaved and the next save would write a second copy.
    if (!write(saved, folder)) {
      std::error_code ignored;
      std::filesystem::remove(*target / *written, ignored);
      return failed();
    }
    marlowgate::LogToken engine = result.engine == TranscriptionEngine::openAI ? marlowgate::LogToken("openai")
                                                                               : marlowgate::LogToken("on_this_mac");
    parts_.log->event(LogCategories::transcript, LogEvent::transcriptSaved,
                      {{"engine", LogValue::token(engine)}, {"immediate", LogValue::flag(!saved.heldAt)}});
    return Saved{saved};
  }();
  if (started) parts_.folders->stopAccess(*target);
  return outcome;
}

std::optional<std::filesystem::path> TranscriptSaver::location(const SavedTranscript& record) const {
  // The folder is resolved, but the file itself is not looked for, so the path may name a file
  // that has since gone.
  if (record.state != SavedTranscript::State::saved || !record.fileName || !record.folderBookmark) return std::nullopt;
  if (!isPlainFileName(*record.fileName)) return std::nullopt;  // read from a document: one plain name only
  auto folder = parts_.folders->resolve(*record.folderBookmark);
  if (!folder) return std::nullopt;
  return *folder / *record.fileName;
}

}  // namespace tallowmere
