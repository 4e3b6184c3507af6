/*
 * Runs one transcription job over a report's recording and joins its segments into one line of
 * text. The gates come first, from readiness to consent, so a job that can't run leaves nothing on
 * disk. The job then writes into a result store on the transcript folder, and the text is read
 * back from that store.
 */
#include "core/Reports/ReportTranscription.hpp"

#include <system_error>

#include "core/Formats/DetailsStore.hpp"
#include "core/Reports/ReportDraft.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcription/Transcriber.hpp"

namespace tallowmere {

std::optional<std::string> ReportTranscription::transcribe(const std::filesystem::path& audioFolder,
                                                           const std::filesystem::path& transcriptFolder,
                                                           const base::UUID& clientID, const std::string& supportID) {
  auto [ready, engine] = readiness_ ? readiness_() : std::pair{false, TranscriptionEngine::openAI};
  AppEnvironment copy = environment_;
  // Set on a copy and before the transcriber is built from it, so the support id marks this job
  // alone.
  copy.transcription.transcriptionShareReference = supportID;
  if (!ready || !copy.transcription.makeTranscriber) return std::nullopt;
  auto transcriber = copy.transcription.makeTranscriber(engine, copy);
  if (!transcriber) return std::nullopt;
  // Consent follows the engine the built transcriber reports, not the one readiness chose. A
  // missing consent callback counts as no consent.
  if (transcriber->engine() == TranscriptionEngine::openAI &&
      !(copy.transcription.consentToSend && copy.transcription.consentToSend()))
    return std::nullopt;
  auto details = DetailsStore::read(audioFolder);
  if (!details) return std::nullopt;
  std::error_code ignored;
  std::filesystem::create_directories(transcriptFolder, ignored);
  TranscriptionJob job{clientID, audioFolder, *details, copy.transcription.openAIModels->models()};
  ResultStore store(*copy.files.fileLocks, transcriptFolder, copy.identifiers.userID, nullptr);
  try {
    transcriber->transcribe(
        job, store, [](const TranscriptionProgress&) {}, std::stop_token{});
  } catch (...) {
    // A failure of the engine, or a stop: no text this time.
    return std::nullopt;
  }
  auto result = store.result();
  if (!result) return std::nullopt;
  std::string text;
  // Blank segments add no extra space. If all are blank, the result is an empty string, not
  // nullopt.
  for (const auto& voiced : result->segmentsInOrder()) {
    auto words = reportTrimmed(voiced.segment.text);
    if (words.empty()) continue;
    if (!text.empty()) text += ' ';
    text += words;
  }
  return text;
}

}  // namespace tallowmere
