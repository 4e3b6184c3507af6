// The state each record row shows, and the seconds a failed transcript lacks.
#include "core/Library/LibraryRecords.hpp"

#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

namespace {

// A missing code and a code `errorCodeFromText` does not know both end as `other`, so a failure
// has a reason to show whatever text was stored.
TranscriptionFailureReason reasonOf(const std::optional<std::string>& failureCode) {
  if (!failureCode) return TranscriptionFailureReason::other;
  auto code = errorCodeFromText(*failureCode);
  return code ? transcriptionFailureReason(*code) : TranscriptionFailureReason::other;
}

}  // namespace

// The first match returns, so the order is the rule: the folder's availability, then an import,
// then what the app reports live, and the stored state last. A failed record whose folder is
// missing shows Missing, not Failed.
LibraryRowState LibraryRecords::state(const RecordRow& row) const {
  using State = LibraryRowState;
  using Availability = RecordRow::Availability;
  if (row.availability == Availability::missing) return {State::Missing{}};
  if (row.availability == Availability::unreachable) return {State::Unreachable{}};
  if (row.state == RecordRow::State::importing) {
    // Only the active import has progress to give; other importing rows carry no fraction.
    if (model_.app().importActive() == row.id) return {State::Importing{model_.app().importProgress()}};
    return {State::Importing{}};
  }
  // The queue's own word wins over what the store last heard.
  if (model_.app().transcriptionActive() == row.id) return {State::Transcribing{model_.app().transcriptionProgress()}};
  // Tested after the active transcription, so a record being transcribed again shows its progress
  // and not the earlier save failure.
  if (model_.app().saveFailures().contains(row.id)) return {State::Failed{TranscriptionFailureReason::saveFailed}};
  switch (row.state) {
    case RecordRow::State::recording:
      return {State::Waiting{}};
    case RecordRow::State::waiting:
      // Its audio on another computer of the account: the queue here never picks it, so saying it
      // waits here would be untrue; and when it failed there, that is what this computer says.
      if (!row.audioAvailable) {
        if (auto failed = failedElsewhere(row)) {
          // Changes only the returned copy. `failureRead` keeps the plain reason, so a change of
          // service needs no new read of the folder.
          if (model_.app().onOwnService()) failed->reason = onOwnService(failed->reason);
          return {State::Waiting{true, std::move(failed)}};
        }
        if (recordedElsewhere(row.id)) return {State::Waiting{true}};
      }
      if (model_.app().allowanceHeld()) return {State::AllowanceUsed{}};
      return {State::Waiting{}};
    case RecordRow::State::transcribing:
      if (model_.app().allowanceHeld()) return {State::AllowanceUsed{}};
      return {State::Transcribing{}};
    case RecordRow::State::failed: {
      const auto reason = reasonOf(row.failureCode);
      return {State::Failed{model_.app().onOwnService() ? onOwnService(reason) : reason}};
    }
    case RecordRow::State::stopped: {
      // Without a scanned maximum for the record, its own length stands in.
      const auto& maximums = model_.app().scannedMaximums();
      auto found = maximums.find(row.id);
      return {State::Stopped{found != maximums.end() ? found->second : row.length}};
    }
    case RecordRow::State::held:
      // With 5 voices, 2 named and 1 not a participant, 2 are left to name. Counts that add up to
      // more than the voices give 0, not a negative number.
      return {State::VoicesToName{std::max<std::int64_t>(0, row.voices - row.voicesNamed - row.voicesNotParticipant)}};
    case RecordRow::State::transcribed:
    case RecordRow::State::named:
    case RecordRow::State::importing:
      break;
  }
  return {State::None{}};
}

// One downloaded file is enough; a record with no files gives false.
bool LibraryRecords::recordedElsewhere(const base::UUID& recordID) const {
  const auto files = model_.app().recordingFiles(recordID);
  return std::any_of(files.begin(), files.end(),
                     [](const RecordingFileRow& file) { return file.source == RecordingFileSource::downloaded; });
}

// An absent folder returns before anything is kept, so the details are read once the folder is
// present again.
std::optional<LibraryRowState::FailedThere> LibraryRecords::failedElsewhere(const RecordRow& row) const {
  if (row.availability != RecordRow::Availability::present) return std::nullopt;
  auto kept = failureRead.find(row.id);
  // "No failure" is kept as well, so the details are read from disk once per `updatedAt`, not at
  // each call.
  if (kept != failureRead.end() && kept->second.rowUpdatedAt == row.updatedAt) return kept->second.failed;
  auto access = model_.app().holdAccess(row.folder());
  const auto details = DetailsStore::read(row.folder());
  // A hold may come without a release, hence the test before the call.
  if (access.release) access.release();
  std::optional<LibraryRowState::FailedThere> failed;
  // This computer's own note says nothing here: its own failure has its own state.
  if (details && details->transcriptionFailure &&
      details->transcriptionFailure->device != model_.app().environment().identifiers.deviceID)
    failed = LibraryRowState::FailedThere{reasonOf(details->transcriptionFailure->code),
                                          details->transcriptionFailure->computer};
  failureRead[row.id] = FailureRead{row.updatedAt, failed};
  return failed;
}

double LibraryRecords::missingSeconds(const RecordRow& row) {
  if (row.state != RecordRow::State::failed || row.availability != RecordRow::Availability::present ||
      !row.transcriptUpdatedAt)
    return 0;
  auto kept = missingRead.find(row.id);
  // Keyed by the transcript's own time, so other changes to the row do not read the transcript
  // again.
  if (kept != missingRead.end() && kept->second.written == *row.transcriptUpdatedAt) return kept->second.seconds;
  auto access = model_.app().holdAccess(row.folder());
  auto transcript = model_.app().readTranscript(row.folder());
  // No readable transcript counts as 0 seconds, and that 0 is kept until `transcriptUpdatedAt`
  // changes.
  double seconds = transcript ? transcript->missingSeconds() : 0;
  missingRead[row.id] = MissingRead{*row.transcriptUpdatedAt, seconds};
  if (access.release) access.release();
  return seconds;
}

}  // namespace tallowmere
