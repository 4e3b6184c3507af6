#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Naming/Suggestions.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

class LibraryModel;

// The naming field of the library window: opening it on a voice, following the typing and the
// arrows, the suggestions it offers, and ending it by naming the voice (through
// `LibraryNaming`), setting it aside or dropping the draft. Reached through
// `LibraryModel::namingField()`; main thread only.
//
// Its fields tell the field's own `changeNotifier()`, never the model's: a key typed into the field
// changes nothing else, so the views that show the field follow it without the whole window
// reading the model again. Acts that end the field by naming a voice change the model too, and the
// model tells its own observers of that.
class LibraryNamingField : public LibraryPart {
 public:
  LibraryNamingField(LibraryModel& model, LibraryPartHost& host);

  // Opens the field on the voice, prefilled; an edited draft of another voice is kept first.
  void beginNaming(const base::UUID& voiceID, const std::vector<std::int64_t>& segments, bool inSpeakersView,
                   bool alone);
  void updateDraft(const std::string& text);
  // -1 for the up arrow, +1 for the down arrow.
  void moveHighlight(std::int64_t by);
  // The Return key.
  void submitName();
  void choose(const NameSuggestion& suggestion);
  void chooseNotParticipant();
  // Ends the field, naming the voice with the draft when it was edited.
  void keepName();
  void keepSuggestion(const base::UUID& voiceID);
  void cancelNaming();
  bool offersNotParticipant() const;
  bool showsHighlight() const { return *suggestionChosenByKeys || !*draftWasUntouched; }
  bool invitesTyping() const;
  // While a field is open, a label of voices sharing one with the field's scope shows the draft.
  std::optional<SpeakerLabel> draftLabel(const std::vector<base::UUID>& voices) const;
  // Recomputes the suggestions for the voice being named.
  void refreshSuggestions();
  // Person id to the title of the live record in which they last appeared.
  std::map<base::UUID, std::string> lastTitles() const;
  void clearSuggestions();

  // Tells the views that show the field (its box, the suggestions, the labels showing the draft,
  // the speakers pane) of every change of the fields below.
  base::ChangeNotifier& changeNotifier() { return notifier_; }

 private:
  // Declared before the fields, which tell it of their changes.
  base::ChangeNotifier notifier_;

 public:
  // ---- fields
  base::Observed<std::optional<base::UUID>> editingVoice;
  base::Observed<std::string> draft;
  base::Observed<std::int64_t> namingOpened;
  base::Observed<bool> draftWasUntouched;
  base::Observed<std::int64_t> highlightedSuggestion;
  base::Observed<bool> suggestionChosenByKeys;
  base::Observed<std::vector<std::int64_t>> editingSegments;
  base::Observed<bool> namingInSpeakersView;
  base::Observed<bool> namingAlone;
  base::Observed<Suggestions::Result> suggestions;

 private:
  void endNaming();
  // The store's people, the latest to appear first, each with the title they last appeared in.
  std::vector<Suggestions::LibraryPerson> peopleToSuggest() const;
};

}  // namespace tallowmere
