// Copying the open record's transcript, whole or its selected turns, from what the record view
// holds: no file is read.
#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/TranscriptCopy.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

bool LibraryOutput::canCopyTranscript() const {
  if (!model_.open() || !model_.naming().context() || model_.naming().context()->recordID != model_.open()->id)
    return false;
  // "No speech was found" exports, but there is nothing to copy.
  return model_.open()->body.as<OpenRecord::Body::Lines>() && !model_.open()->state.is<LibraryRowState::Transcribing>();
}

std::optional<TranscriptInput> LibraryOutput::copyInput() const {
  if (!model_.naming().context()) return std::nullopt;
  return TranscriptInput::fromRecord(model_.naming().context()->transcript, model_.naming().context()->details,
                                     host_.settings().transcription().userName());
}

std::optional<TranscriptCopy> LibraryOutput::transcriptCopy(bool selectedOnly) const {
  if (!canCopyTranscript()) return std::nullopt;
  const std::optional<TranscriptInput> input = copyInput();
  if (!input) return std::nullopt;
  std::string markdown;
  if (!selectedOnly) {
    markdown = TranscriptRenderer::render(*input, TranscriptFile::base(input->startedAt, input->title));
  } else {
    // The record view may join a speaker's turns into one line: each of them counts as selected.
    std::set<std::int64_t> turns;
    for (const auto& line : model_.lines().selectedTurnLines())
      for (const auto& segment : line.segments) turns.insert(segment.index);
    if (turns.empty()) return std::nullopt;
    markdown = TranscriptCopyText::markdown(turns, *input);
    if (markdown.empty()) return std::nullopt;
  }
  std::string plain = TranscriptCopyText::plain(markdown);
  return TranscriptCopy{std::move(markdown), std::move(plain)};
}

void LibraryOutput::recordTranscriptCopied() {
  model_.app().environment().record(
      LibraryUsageEvents::transcriptCopied(CopyScope::whole, std::int64_t(model_.lines().turnIDs().size())));
}

}  // namespace tallowmere
