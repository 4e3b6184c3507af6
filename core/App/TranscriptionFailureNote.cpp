/*
 * Works out whether a transcription result changes the failure note in a recording's details, and
 * if so returns an edited copy; the details passed in are left as they are.
 */
#include "core/App/TranscriptionFailureNote.hpp"

#include "core/Formats/EditStamp.hpp"

namespace tallowmere::TranscriptionFailureNote {

std::optional<RecordingDetails> after(const RecordingDetails& details, const TranscriptionResult& result,
                                      const ThisComputer& here, const marlowgate::Timestamp& now) {
  // Stays empty unless the result failed, and storing the empty value is what clears an older
  // note.
  std::optional<RecordingDetails::TranscriptionFailure> note;
  if (result.state == TranscriptionResult::State::failed)
    note = RecordingDetails::TranscriptionFailure{result.failure ? result.failure->code : std::string(), here.device,
                                                  here.name, now};
  // No note before and none now counts as unchanged too, so an ordinary success makes no edit.
  const auto& held = details.transcriptionFailure;
  // The same failure again (a retry that failed the same way) leaves the note and its moment.
  if (held.has_value() == note.has_value() &&
      (!held || (held->code == note->code && held->device == note->device && held->computer == note->computer)))
    return std::nullopt;
  RecordingDetails changed = details;
  changed.transcriptionFailure = note;
  changed.updatedAt = editStamp(details.updatedAt, now);
  return changed;
}

}  // namespace tallowmere::TranscriptionFailureNote
