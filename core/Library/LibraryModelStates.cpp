/*
 * Works out the one state the library shows for a row, from what the store holds and what the
 * running app knows. The order of the checks is the rule: availability first, then importing, then
 * live transcription, then save failures, and the stored state last. It also tells how many
 * seconds a failed record's transcript lacks, kept in missingRead so that the file is not read on
 * each call.
 */
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

namespace {

// A missing code and one that errorCodeFromText does not know both give other.
TranscriptionFailureReason reasonOf(const std::optional<std::string>& failureCode) {
  if (!failureCode) return TranscriptionFailureReason::other;
  auto code = errorCodeFromText(*failureCode);
  return code ? transcriptionFailureReason(*code) : TranscriptionFailureReason::other;
}

}  // namespace

LibraryRowState LibraryModel::state(const RecordRow& row) const {
  using State = LibraryRowState;
  using Availability = RecordRow::Availability;
  if (row.availability == Availability::missing) return {State::Missing{}};
  if (row.availability == Availability::unreachable) return {State::Unreachable{}};
  if (row.state == RecordRow::State::importing) {
    // Progress belongs to the one active import. Other importing rows show the state without it.
    if (app_->importActive() == row.id) return {State::Importing{app_->importProgress()}};
    return {State::Importing{}};
  }
  // The queue's own word wins over what the store last heard.
  if (app_->transcriptionActive() == row.id) return {State::Transcribing{app_->transcriptionProgress()}};
  if (app_->saveFailures().contains(row.id)) return {State::Failed{TranscriptionFailureReason::saveFailed}};
  switch (row.state) {
    case RecordRow::State::recording:
      return {State::Waiting{}};
    case RecordRow::State::waiting:
      if (app_->allowanceHeld()) return {State::AllowanceUsed{}};
      return {State::Waiting{}};
    case RecordRow::State::transcribing:
      if (app_->allowanceHeld()) return {State::AllowanceUsed{}};
      return {State::Transcribing{}};
    case RecordRow::State::failed:
      return {State::Failed{reasonOf(row.failureCode)}};
    case RecordRow::State::stopped: {
      const auto& maximums = app_->scannedMaximums();
      auto found = maximums.find(row.id);
      return {State::Stopped{found != maximums.end() ? found->second : row.length}};
    }
    case RecordRow::State::held:
      // With 5 voices, 2 named and 1 not a participant, 2 are left to name. The floor of 0 keeps
      // counts that do not add up from showing a negative number.
      return {State::VoicesToName{std::max<std::int64_t>(0, row.voices - row.voicesNamed - row.voicesNotParticipant)}};
    case RecordRow::State::transcribed:
    case RecordRow::State::named:
    // Importing rows have already returned above.
    case RecordRow::State::importing:
      break;
  }
  return {State::None{}};
}

double LibraryModel::missingSeconds(const RecordRow& row) {
  if (row.state != RecordRow::State::failed || row.availability != RecordRow::Availability::present ||
      !row.transcriptUpdatedAt)
    return 0;
  auto kept = missingRead.find(row.id);
  // The kept value holds as long as the transcript's update time is the same, so a newer
  // transcript is read again. One that cannot be read counts as 0.
  if (kept != missingRead.end() && kept->second.written == *row.transcriptUpdatedAt) return kept->second.seconds;
  auto access = app_->holdAccess(row.folder());
  auto transcript = app_->readTranscript(row.folder());
  double seconds = transcript ? transcript->missingSeconds() : 0;
  missingRead[row.id] = MissingRead{*row.transcriptUpdatedAt, seconds};
  if (access.release) access.release();
  return seconds;
}

}  // namespace tallowmere
