// The naming state of the open record's voices, and the strip of turns that still need the person.
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Naming/VoiceStates.hpp"

namespace tallowmere {

// Reports how far the open record's voices are named and moves the window to a transcript line.
// States, counts and strip places are worked out by `VoiceStates` at each call, from the context
// or the shown lines, and not stored here. A jump seeks the player and posts a numbered request
// for the lines view.
VoiceState LibraryNaming::voiceState(const base::UUID& voiceID) const {
  return VoiceStates::of(contextHere(), voiceID);
}

// Gives the suggested name and its time for the voice being named, while the field is open outside
// the speakers view and its draft is untouched. A suggestion lacking either value gives no card.
std::optional<std::pair<std::string, double>> LibraryNaming::guessCard() const {
  if (!model_.namingField().editingVoice->has_value() || *model_.namingField().namingInSpeakersView ||
      !*model_.namingField().draftWasUntouched)
    return std::nullopt;
  const auto state = voiceState(**model_.namingField().editingVoice);
  const auto* suggested = std::get_if<VoiceState::Suggested>(&state.value);
  if (!suggested || !suggested->name || !suggested->at) return std::nullopt;
  return std::pair{*suggested->name, *suggested->at};
}

NamingCounts LibraryNaming::namingCounts() const { return VoiceStates::counts(contextHere()); }

std::vector<StripPlace> LibraryNaming::stripPlaces() const {
  return VoiceStates::stripPlaces(model_.lines().shownLines());
}

void LibraryNaming::jumpToPlace(std::int64_t line) { jumpTo(line, true); }

// `line` is a line's own index, not its position in the list, so it is searched for; an unknown
// index does nothing.
void LibraryNaming::jumpTo(std::int64_t line, bool fromStrip) {
  const auto lines = model_.lines().shownLines();
  auto found = std::find_if(lines.begin(), lines.end(), [&](const DisplayLine& shown) { return shown.index == line; });
  if (found == lines.end()) return;
  model_.lines().following.set(true);
  model_.app().player().seek(found->start());
  const std::int64_t generation =
      model_.lines().jumpRequest->has_value() ? (*model_.lines().jumpRequest)->generation + 1 : 1;
  model_.lines().jumpRequest.set(LibraryLines::JumpRequest{line, generation});
  model_.app().environment().record(NamingUsageEvents::transcriptJumped(fromStrip));
}

}  // namespace tallowmere
