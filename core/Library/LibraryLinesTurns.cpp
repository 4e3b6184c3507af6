// Selecting turns of the open record's transcript. A turn is named by the index of its line.
#include "core/Library/LibraryLines.hpp"

#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryUsageEvents.hpp"

namespace tallowmere {

namespace {

// The pointer leads into the record's own body, so it must not be held past a change of the open
// record.
const std::vector<DisplayLine>* linesOf(const std::optional<OpenRecord>& record) {
  if (!record) return nullptr;
  const auto* lines = record->body.as<OpenRecord::Body::Lines>();
  return lines ? &lines->lines : nullptr;
}

}  // namespace

std::vector<std::int64_t> LibraryLines::turnIDs() const {
  std::vector<std::int64_t> ids;
  if (const auto* lines = linesOf(model_.open()))
    for (const auto& line : *lines)
      if (line.turn()) ids.push_back(line.index);
  return ids;
}

// The turns come in line order, whatever order they were selected in.
std::vector<DisplayLine::Turn> LibraryLines::selectedTurnLines() const {
  std::vector<DisplayLine::Turn> turns;
  if (selectedTurns->empty()) return turns;
  if (const auto* lines = linesOf(model_.open()))
    for (const auto& line : *lines)
      if (line.turn() && selectedTurns->contains(line.index)) turns.push_back(*line.turn());
  return turns;
}

std::set<base::UUID> LibraryLines::selectedVoices() const {
  std::set<base::UUID> voices;
  for (const auto& turn : selectedTurnLines()) voices.insert(turn.voiceIDs.begin(), turn.voiceIDs.end());
  return voices;
}

// Extending replaces the selection with the run from the anchor to `index` and leaves the anchor
// in place. With turns 1, 3, 6, 9 and the anchor at 3, extending to 9 selects 3, 6, 9, and
// extending then to 1 selects 1, 3. An index that is not a turn line changes nothing.
void LibraryLines::selectTurn(std::int64_t index, bool extending, bool toggling) {
  const auto ids = turnIDs();
  auto position = [&](std::int64_t id) { return std::find(ids.begin(), ids.end(), id); };
  if (position(index) == ids.end()) return;
  const auto anchor = *selectionAnchor;
  // Without an anchor among the present turns, extending falls through to a toggle or a plain
  // selection.
  if (extending && anchor && position(*anchor) != ids.end()) {
    auto from = position(*anchor);
    auto to = position(index);
    if (to < from) std::swap(from, to);
    // The range's end is exclusive, so one is added to take in the last turn.
    selectedTurns.set(std::set<std::int64_t>(from, to + 1));
  } else if (toggling) {
    auto turns = *selectedTurns;
    if (!turns.erase(index)) turns.insert(index);
    selectedTurns.set(std::move(turns));
    // The anchor moves here even when the toggle has just removed the turn.
    selectionAnchor.set(index);
  } else {
    selectedTurns.set({index});
    selectionAnchor.set(index);
  }
  selectionEnd = index;
  selectionResult = shownResult();
}

std::optional<base::UUID> LibraryLines::shownResult() const {
  return model_.naming().context() ? std::optional(model_.naming().context()->transcript.resultID) : std::nullopt;
}

void LibraryLines::selectAllTurns() {
  const auto ids = turnIDs();
  if (ids.empty()) return;
  selectedTurns.set(std::set<std::int64_t>(ids.begin(), ids.end()));
  // With the anchor at the first turn and the end at the last, extending upwards next shrinks the
  // selection from the bottom.
  selectionAnchor.set(ids.front());
  selectionEnd = ids.back();
  selectionResult = shownResult();
}

void LibraryLines::moveSelection(std::int64_t by, bool extending) {
  const auto ids = turnIDs();
  if (ids.empty()) return;
  // The moving end comes before the anchor, so repeated extending goes on from where the last step
  // stopped.
  const auto reference = selectionEnd ? selectionEnd : *selectionAnchor;
  auto at = reference ? std::find(ids.begin(), ids.end(), *reference) : ids.end();
  if (at == ids.end()) {
    // With no usable place to start from, moving forward begins at the first turn and moving back
    // at the last.
    selectTurn(by > 0 ? ids.front() : ids.back(), false, false);
    followAnchor();
    return;
  }
  const auto last = std::int64_t(ids.size()) - 1;
  // Moves go by position among the turns, not by line index, because other lines can lie between.
  // Past either end the move stops at the last turn there.
  const auto target = std::clamp(std::int64_t(at - ids.begin()) + by, std::int64_t(0), last);
  selectTurn(ids[std::size_t(target)], extending, false);
  // Extending leaves the playhead alone, since the anchor has not moved.
  if (!extending) followAnchor();
}

void LibraryLines::followAnchor() {
  if (!selectionAnchor->has_value()) return;
  const auto* lines = linesOf(model_.open());
  if (!lines) return;
  auto line = std::find_if(lines->begin(), lines->end(),
                           [&](const DisplayLine& candidate) { return candidate.index == **selectionAnchor; });
  if (line == lines->end()) return;
  following.set(true);
  model_.app().player().seek(line->start());
}

void LibraryLines::clearTurnSelection() {
  selectedTurns.set({});
  selectionAnchor.set(std::nullopt);
  selectionEnd.reset();
  selectionResult.reset();
}

void LibraryLines::keepTurnSelection() {
  if (selectedTurns->empty()) return;
  // A selection made in a transcript of another transcription result means nothing here. A
  // selection made while no named transcript was held counts as the same result's.
  if (selectionResult && selectionResult != shownResult()) {
    clearTurnSelection();
    return;
  }
  const auto ids = turnIDs();
  std::set<std::int64_t> kept;
  for (auto index : *selectedTurns)
    if (std::find(ids.begin(), ids.end(), index) != ids.end()) kept.insert(index);
  selectedTurns.set(kept);
  // An anchor that is no longer selected passes to the lowest index kept.
  if (*selectionAnchor && !kept.contains(**selectionAnchor))
    selectionAnchor.set(kept.empty() ? std::nullopt : std::optional(*kept.begin()));
  // The end and the result are cleared as well, so nothing of an emptied selection steers the next
  // move.
  if (kept.empty()) clearTurnSelection();
}

void LibraryLines::recordTurnsCopied(CopyScope scope) {
  if (selectedTurns->empty()) return;
  const auto count = std::int64_t(selectedTurns->size());
  model_.app().environment().record(LibraryUsageEvents::turnsSelected(count));
  model_.app().environment().record(LibraryUsageEvents::transcriptCopied(scope, count));
}

}  // namespace tallowmere
