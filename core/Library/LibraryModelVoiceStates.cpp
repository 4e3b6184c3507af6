// The naming state of the open record's voices, and the strip of turns that still need the person.
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Naming/VoiceStates.hpp"

namespace tallowmere {

// Without a naming context a null pointer is passed, as in the counts below.
VoiceState LibraryModel::voiceState(const base::UUID& voiceID) const {
  return VoiceStates::of(naming_ ? &*naming_ : nullptr, voiceID);
}

// The card needs a voice being edited outside the speakers view, an untouched draft, and a
// suggestion that has both a name and a moment.
std::optional<std::pair<std::string, double>> LibraryModel::guessCard() const {
  if (!editingVoice->has_value() || *namingInSpeakersView || !*draftWasUntouched) return std::nullopt;
  const auto state = voiceState(**editingVoice);
  const auto* suggested = std::get_if<VoiceState::Suggested>(&state.value);
  if (!suggested || !suggested->name || !suggested->at) return std::nullopt;
  return std::pair{*suggested->name, *suggested->at};
}

NamingCounts LibraryModel::namingCounts() const { return VoiceStates::counts(naming_ ? &*naming_ : nullptr); }

std::vector<StripPlace> LibraryModel::stripPlaces() const { return VoiceStates::stripPlaces(shownLines()); }

void LibraryModel::jumpToPlace(std::int64_t line) { jumpTo(line, true); }

// The number is matched against each line's own index, not its place in the list. If no shown line
// has it, nothing moves and no event is recorded.
void LibraryModel::jumpTo(std::int64_t line, bool fromStrip) {
  const auto lines = shownLines();
  auto found = std::find_if(lines.begin(), lines.end(), [&](const DisplayLine& shown) { return shown.index == line; });
  if (found == lines.end()) return;
  following.set(true);
  app_->player().seek(found->start());
  const std::int64_t generation = jumpRequest->has_value() ? (*jumpRequest)->generation + 1 : 1;
  jumpRequest.set(JumpRequest{line, generation});
  app_->environment().record(NamingUsageEvents::transcriptJumped(fromStrip));
}

}  // namespace tallowmere
