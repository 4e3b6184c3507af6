/*
 * Works out how far a record folder's transcription has come by looking at the result file first
 * and at the transcript second. A readable result picks in progress, failed or complete by its own
 * state; the origin matters only when no result file is found and a transcript could be read. The
 * accessors hand out copies from whichever alternative is held, and the questions about holding
 * and naming build on the transcript accessor.
 */
#include "core/Transcript/TranscriptionState.hpp"

#include <algorithm>

#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

using Result = TranscriptionResult;

TranscriptionState TranscriptionState::read(const std::filesystem::path& folder, TranscriptOrigin origin,
                                            const TranscriptStore& transcripts) {
  const auto file = folder / ResultStore::fileName;
  auto loaded = marlowgate::VersionedFile::read(file, FileKinds::transcriptionResult());
  if (loaded) {
    auto& result = loaded->record;
    switch (result.state) {
      case Result::State::inProgress:
        return {InProgress{std::move(result)}};
      case Result::State::failed:
        return {Failed{std::move(result)}};
      case Result::State::complete:
        return {Complete{std::move(result), transcripts.read(folder)}};
    }
  }
  // A damaged, foreign or newer result still stands for a result: the transcript is not consulted.
  std::error_code error;
  // The link itself is tested, not its target, so a dangling link also counts as a present result
  // and gives waiting.
  if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) return {Waiting{}};
  auto transcript = transcripts.read(folder);
  if (!transcript) return {Waiting{}};
  if (origin == TranscriptOrigin::received) return {Received{std::move(*transcript)}};
  return {TranscriptOnly{std::move(*transcript)}};
}

std::optional<Result> TranscriptionState::result() const {
  if (const auto* s = std::get_if<InProgress>(&value)) return s->result;
  if (const auto* s = std::get_if<Failed>(&value)) return s->result;
  if (const auto* s = std::get_if<Complete>(&value)) return s->result;
  return std::nullopt;
}

std::optional<Transcript> TranscriptionState::transcript() const {
  if (const auto* s = std::get_if<Complete>(&value)) return s->transcript;
  if (const auto* s = std::get_if<Received>(&value)) return s->transcript;
  if (const auto* s = std::get_if<TranscriptOnly>(&value)) return s->transcript;
  return std::nullopt;
}

bool TranscriptionState::isHeld() const {
  auto held = transcript();
  // A hold time alone is not enough: once no voice needs a name, the record stops counting as held
  // even if the time is still set.
  return held && held->heldAt && !held->voicesNeedingNames().empty();
}

bool TranscriptionState::isWaitingToBeTranscribed() const {
  return std::holds_alternative<Waiting>(value) || std::holds_alternative<InProgress>(value) ||
         std::holds_alternative<Failed>(value);
}

std::int64_t TranscriptionState::voicesToName() const {
  auto held = transcript();
  return held ? held->voicesToName() : 0;
}

std::vector<Result::Voice> TranscriptionState::voicesNeedingAttention(const Result& result) {
  std::vector<Result::Voice> voices;
  for (const auto& voice : result.voices) {
    if (!voice.isUser) voices.push_back(voice);
  }
  std::stable_sort(voices.begin(), voices.end(), [](const Result::Voice& a, const Result::Voice& b) {
    // Numbers 3, none, 1 come out as 1, 3, none. Two voices without a number compare as equal, and
    // the stable sort keeps them in the result's order.
    if (a.number && b.number) return *a.number < *b.number;
    return a.number.has_value() && !b.number.has_value();
  });
  return voices;
}

}  // namespace tallowmere
