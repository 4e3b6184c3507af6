// Copying the open record's transcript, whole or its selected turns, from what the record view
// holds: no file is read.
#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/TranscriptCopy.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/Settings.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

bool LibraryModel::canCopyTranscript() const {
  if (!open() || !naming_->context() || naming_->context()->recordID != open()->id) return false;
  // "No speech was found" exports, but there is nothing to copy.
  return open()->body.as<OpenRecord::Body::Lines>() && !open()->state.is<LibraryRowState::Transcribing>();
}

std::optional<TranscriptInput> LibraryModel::copyInput() const {
  if (!naming_->context()) return std::nullopt;
  return TranscriptInput::fromRecord(naming_->context()->transcript, naming_->context()->details,
                                     settings().userName());
}

std::optional<TranscriptCopy> LibraryModel::transcriptCopy(bool selectedOnly) const {
  if (!canCopyTranscript()) return std::nullopt;
  const std::optional<TranscriptInput> input = copyInput();
  if (!input) return std::nullopt;
  std::string markdown;
  if (!selectedOnly) {
    markdown = TranscriptRenderer::render(*input, TranscriptFile::base(input->startedAt, input->title));
  } else {
    // The record view may join a speaker's turns into one line: each of them counts as selected.
    std::set<std::int64_t> turns;
    for (const auto& line : selectedTurnLines())
      for (const auto& segment : line.segments) turns.insert(segment.index);
    if (turns.empty()) return std::nullopt;
    markdown = TranscriptCopyText::markdown(turns, *input);
    if (markdown.empty()) return std::nullopt;
  }
  std::string plain = TranscriptCopyText::plain(markdown);
  return TranscriptCopy{std::move(markdown), std::move(plain)};
}

void LibraryModel::recordTranscriptCopied() {
  app_->environment().record(LibraryUsageEvents::transcriptCopied(CopyScope::whole, std::int64_t(turnIDs().size())));
}

}  // namespace tallowmere
