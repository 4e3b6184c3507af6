/*
 * Turns a working result into the transcript file of a recording's folder, for a complete result
 * and for one that failed part of the way. Both ways first read what the folder holds, then fill
 * its gaps or build a new transcript, and write the whole back. The keeper has no state of its
 * own: the store, the log, the name and the moment come in with the context.
 */
#include "core/TranscriptionQueue/TranscriptKeeper.hpp"

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

namespace {

// Writing only where a name is absent leaves a name already given to a voice as it is.
void writeUserName(Transcript& transcript, const RecordingDetails& details, const TranscriptKeeper::Context& context) {
  if (details.received || context.userName.empty()) return;
  transcript.writeUserName(context.userName, /*onlyWhereAbsent=*/true, context.now);
}

bool write(const Transcript& transcript, const std::filesystem::path& folder,
           const TranscriptKeeper::Context& context) {
  if (context.transcripts.write(transcript, folder, context.userID)) return true;
  context.log.error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
  return false;
}

// Takes the transcript after filling, so the count is of the gaps that remain: 0 means that the
// transcript is now whole.
void logGapFilled(const Transcript& transcript, const TranscriptKeeper::Context& context) {
  context.log.event(LogCategories::transcript, LogEvent::transcriptGapFilled,
                    {{"gaps", LogValue::count(static_cast<std::int64_t>(transcript.gaps.size()))}});
}

}  // namespace

TranscriptKeeper::Made TranscriptKeeper::make(const TranscriptionResult& result, const RecordingDetails& details,
                                              const std::optional<SavedTranscript>& older,
                                              const std::filesystem::path& folder, const Context& context) {
  // The transcript on disk now, not the one a scan saw: the person may have named voices since.
  auto current = context.transcripts.read(folder);
  Transcript transcript;
  if (current && current->hasGaps()) {
    transcript = TranscriptStore::fill(*current, result, context.now);
    logGapFilled(transcript, context);
  } else if (current) {
    // Nothing is written, but the transcript found is given back as if it were, so the caller goes
    // on with its notices.
    return Made{current, false};  // made meanwhile: nothing left to fill
  } else {
    transcript = TranscriptStore::make(result, older, context.now);
  }
  writeUserName(transcript, details, context);
  bool savedBefore = older && older->state == SavedTranscript::State::saved;
  // Judged after the name was written, so that the person's own voice is seen with its name. An
  // earlier `heldAt` keeps its moment, and a transcript that an older record gives as saved is not
  // held again.
  if (!transcript.voicesNeedingNames().empty() && !transcript.heldAt && !savedBefore) {
    transcript.heldAt = transcript.updatedAt;
  }
  if (!write(transcript, folder, context)) return Made{std::nullopt, true};
  return Made{transcript, false};
}

std::optional<Transcript> TranscriptKeeper::keepPartial(const TranscriptionResult& result,
                                                        const RecordingDetails& details,
                                                        const std::filesystem::path& folder, const Context& context) {
  auto current = context.transcripts.read(folder);
  Transcript transcript;
  // Only a partial transcript of this same result can be filled. With none in the folder, or one
  // from another result, a new partial one is built and written.
  if (current && current->resultID == result.id) {
    if (!current->hasGaps()) return std::nullopt;
    transcript = TranscriptStore::fill(*current, result, context.now);
    // A retry that failed again without hearing more changes nothing, for example two gaps before
    // and the same two after. Returning none spares the write and the notice to observers.
    if (transcript.turns == current->turns && transcript.gaps == current->gaps &&
        transcript.voices == current->voices) {
      return std::nullopt;
    }
    logGapFilled(transcript, context);
  } else {
    transcript = TranscriptStore::makePartial(result, context.now);
    writeUserName(transcript, details, context);
    context.log.event(LogCategories::transcript, LogEvent::transcriptPartial,
                      {{"parts_done", LogValue::count(result.doneParts())},
                       {"gaps", LogValue::count(static_cast<std::int64_t>(transcript.gaps.size()))}});
  }
  if (!write(transcript, folder, context)) return std::nullopt;
  return transcript;
}

}  // namespace tallowmere
