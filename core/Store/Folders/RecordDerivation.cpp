/*
 * Builds one complete row from a folder's details, transcription state, saved transcript and
 * existing row. The transcription side is settled first into a Facts value: the details give a
 * starting state, which a transcript, a transcription result or an older saved transcript then
 * overrides. The row function copies those facts beside the details' own fields, lets
 * markdownColumns fill the copy's columns, and finally carries over what the existing row holds.
 * Nothing is written here; a caller has to store the returned row.
 */
#include "core/Store/Folders/RecordDerivation.hpp"

#include "core/Store/Folders/StateDocuments.hpp"

#include <algorithm>
#include <system_error>

#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere {

namespace {

using State = RecordRow::State;
using marlowgate::Timestamp;

// The part of a row that depends on transcription. The defaults stand for a folder with no
// transcription state: no engine, no times, zero voices.
struct Facts {
  State state = State::waiting;
  std::optional<TranscriptionEngine> engine;
  std::int64_t voices = 0;
  std::int64_t voicesNamed = 0;
  std::int64_t voicesNotParticipant = 0;
  std::optional<Timestamp> transcriptUpdatedAt;
  std::optional<std::string> failureCode;
};

// The state before any transcription is considered. A recording that stopped at its maximum and
// still awaits transcription gives stopped; other finished recordings give waiting.
State baseState(const RecordingDetails& details) {
  switch (details.state) {
    case RecordingDetails::State::recording:
      return State::recording;
    case RecordingDetails::State::importing:
      return State::importing;
    default:
      return details.isStoppedAtMaximumAwaitingTranscribe() ? State::stopped : State::waiting;
  }
}

// A named transcript decides the state by whether it was held back and whether every voice has
// a name since.
State stateOf(const Transcript& transcript) {
  if (!transcript.heldAt) return State::transcribed;
  return transcript.voicesNeedingNames().empty() ? State::named : State::held;
}

// Replaces state, time and all three voice counts together, so a count taken earlier from the
// result does not survive beside a transcript's counts. Here voices counts those needing
// attention, not all voices in the transcript.
void takeTranscript(Facts& facts, const Transcript& transcript) {
  facts.state = stateOf(transcript);
  facts.transcriptUpdatedAt = transcript.updatedAt;
  facts.voices = static_cast<std::int64_t>(transcript.voicesNeedingAttention().size());
  facts.voicesNamed = transcript.voicesNamed();
  facts.voicesNotParticipant = transcript.voicesNotParticipant();
}

// Leaves voices as it is: the caller has already set it from the transcription result, and only
// the named and not-participant counts come from the saved choices.
void takeSaved(Facts& facts, const SavedTranscript& old) {
  switch (old.state) {
    case SavedTranscript::State::held:
      facts.state = State::held;
      break;
    case SavedTranscript::State::waitingToSave:
      facts.state = State::transcribed;
      break;
    case SavedTranscript::State::saved:
      facts.state = State::named;
      break;
  }
  facts.transcriptUpdatedAt = old.updatedAt;
  facts.voicesNamed = 0;
  facts.voicesNotParticipant = 0;
  // The not-participant mark wins over a name, so a choice having both is counted once. Three
  // choices, one marked, one named and one blank, give one not-participant and one named.
  for (const auto& [voice, choice] : old.presentChoices()) {
    if (choice.notParticipant)
      ++facts.voicesNotParticipant;
    else if (!choice.name.empty())
      ++facts.voicesNamed;
  }
}

Facts transcriptionFacts(const RecordDerivation::Inputs& in, const TranscriptStore& transcripts) {
  Facts facts;
  facts.state = baseState(in.details);
  if (!in.state) return facts;
  const auto& value = in.state->value;
  // A transcript without a working result (received from a share, or the person's own copy
  // synced from another computer) speaks for itself; no engine is known.
  if (auto received = std::get_if<TranscriptionState::Received>(&value)) {
    takeTranscript(facts, received->transcript);
    return facts;
  }
  if (auto only = std::get_if<TranscriptionState::TranscriptOnly>(&value)) {
    takeTranscript(facts, only->transcript);
    return facts;
  }
  // Without a result the state from the details stands, and engine and voice count stay unset.
  const auto* result = StateDocuments::resultIn(*in.state);
  if (!result) return facts;
  facts.engine = result->engine;
  facts.voices = static_cast<std::int64_t>(TranscriptionState::voicesNeedingAttention(*result).size());
  if (std::holds_alternative<TranscriptionState::InProgress>(value)) {
    facts.state = State::transcribing;
  } else if (std::holds_alternative<TranscriptionState::Failed>(value)) {
    facts.state = State::failed;
    if (result->failure) facts.failureCode = result->failure->code;
    // The transcript in the folder lends only its time here. The state stays failed and the voice
    // counts stay those of the result.
    if (auto named = transcripts.read(in.folder)) facts.transcriptUpdatedAt = named->updatedAt;
  } else if (auto complete = std::get_if<TranscriptionState::Complete>(&value)) {
    // A transcript with gaps is incomplete and is not allowed to decide the state. The older saved
    // transcript is tried next, and after that the result alone, which gives transcribed.
    if (complete->transcript && complete->transcript->gaps.empty()) {
      takeTranscript(facts, *complete->transcript);
    } else if (in.old) {
      takeSaved(facts, *in.old);
    } else {
      facts.state = State::transcribed;
      facts.transcriptUpdatedAt = result->completedAt ? *result->completedAt : result->updatedAt;
    }
  }
  return facts;
}

// The Markdown copy's columns belong to the store once it has a state; before that, an older
// saved transcript may say where its copy went.
void markdownColumns(RecordRow& row, const RecordDerivation::Inputs& in) {
  if (in.existing) {
    row.markdownFileName = in.existing->markdownFileName;
    row.markdownFolderBookmark = in.existing->markdownFolderBookmark;
    row.markdownWrittenAt = in.existing->markdownWrittenAt;
    row.markdownState = in.existing->markdownState;
  }
  // A state already in the row ends the matter, so an old saved transcript cannot overwrite a
  // newer file name, bookmark or write time.
  if (row.markdownState || !in.old) return;
  switch (in.old->state) {
    case SavedTranscript::State::held:
      break;
    case SavedTranscript::State::waitingToSave:
      // With the copy turned off the state stays empty, so a later derivation can still set it
      // from the same saved transcript.
      if (in.markdownCopyOn) row.markdownState = RecordRow::CopyState::waiting;
      break;
    case SavedTranscript::State::saved:
      row.markdownFileName = in.old->fileName;
      row.markdownFolderBookmark = in.old->folderBookmark;
      row.markdownWrittenAt = in.old->savedAt ? *in.old->savedAt : in.old->updatedAt;
      row.markdownState = RecordRow::CopyState::written;
      break;
  }
}

}  // namespace

std::filesystem::path RecordDerivation::standardised(const std::filesystem::path& folder) {
  auto path = folder.lexically_normal();
  // A trailing separator leaves the path without a file name, so /a/b/ becomes /a/b. The root is
  // kept as it is because its parent is itself.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path;
}

std::vector<RecordRow::StackedImage> RecordDerivation::stack(const RecordingDetails& details,
                                                             const std::filesystem::path& folder) {
  std::vector<const RecordingDetails::Image*> shown;
  for (const auto& image : details.images) {
    if (image.kind == RecordingDetails::Image::Kind::attendees) continue;
    std::error_code error;
    // The error_code overload does not throw; a file that cannot be checked counts as absent and
    // its image is skipped.
    if (!std::filesystem::exists(folder / "images" / image.fileName, error)) continue;
    shown.push_back(&image);
  }
  // Stable sorting keeps equal times in details order. Images made at 10, 40, 20 and 40 give the
  // first 40, the second 40, then 20, and the 10 falls outside the three.
  std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
    return a->createdAt.millisecondsSince1970 > b->createdAt.millisecondsSince1970;
  });
  std::vector<RecordRow::StackedImage> stack;
  for (const auto* image : shown) {
    if (stack.size() == 3) break;
    stack.push_back({image->id, image->fileName});
  }
  return stack;
}

RecordRow RecordDerivation::row(const Inputs& in, const TranscriptStore& transcripts) {
  const auto& details = in.details;
  const auto facts = transcriptionFacts(in, transcripts);
  RecordRow row;
  row.id = in.id;
  // The first sighting is kept across derivations; only a new row takes the creation time from the
  // details.
  row.createdAt = in.existing ? in.existing->createdAt : details.createdAt;
  row.updatedAt = in.now;
  // Deriving a tombstoned record leaves it tombstoned. Reviving it is up to the caller.
  row.deletedAt = in.existing ? in.existing->deletedAt : std::nullopt;
  row.deviceID = in.deviceID;
  row.folderPath = standardised(in.folder).string();
  row.title = details.title;
  row.startedAt = details.startedAt;
  row.length = details.length.value;
  row.state = facts.state;
  row.failureCode = facts.failureCode;
  row.availability = RecordRow::Availability::present;
  row.audioAvailable = in.audioPresent;
  row.engine = facts.engine;
  row.voices = facts.voices;
  row.voicesNamed = facts.voicesNamed;
  row.voicesNotParticipant = facts.voicesNotParticipant;
  row.detailsUpdatedAt = details.updatedAt;
  row.transcriptUpdatedAt = facts.transcriptUpdatedAt;
  markdownColumns(row, in);
  if (in.existing) {
    row.indexedAt = in.existing->indexedAt;
    row.seriesID = in.existing->seriesID;
    row.projectID = in.existing->projectID;
    row.markdownRenameDue = in.existing->markdownRenameDue;
  }
  // Once set, the making device stays, while deviceID above names whichever device derived the row
  // last.
  row.madeOnDeviceID = in.existing && in.existing->madeOnDeviceID ? in.existing->madeOnDeviceID : in.deviceID;
  row.hasVideo = details.screen && !details.screen->removedAt;
  row.source = details.source == RecordingDetails::Origin::file ? RecordOrigin::file : RecordOrigin::recorded;
  row.hasCameraVideo = details.camera && !details.camera->removedAt;
  // Counts all images in the details, including attendee screenshots and images whose file is
  // gone, so it can exceed what the stack was chosen from.
  row.imageCount = static_cast<std::int64_t>(details.images.size());
  row.imageStack = stack(details, in.folder);
  return row;
}

}  // namespace tallowmere
