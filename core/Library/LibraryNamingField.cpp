// The naming field: opening it on a voice, following the typing and the arrows, and ending it by
// naming the voice, setting it aside or dropping the draft. The suggestions it offers are fed here.
#include <algorithm>

#include "core/Formats/Attendees.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"

namespace tallowmere {

namespace {

// The name the marks propose for a voice not yet named, if any.
std::optional<std::string> guessedName(const VoiceState& state) {
  // A suggested state may itself carry no name, which reads the same as no suggestion.
  const auto* suggested = std::get_if<VoiceState::Suggested>(&state.value);
  return suggested ? suggested->name : std::nullopt;
}

bool isNotParticipantChoice(const Transcript::Choice& choice) {
  return std::holds_alternative<Transcript::Choice::NotParticipant>(choice.value);
}

}  // namespace

// Every observed field is built on `notifier_`. Members are initialised in the order the class
// declares them, whatever the order here, so `notifier_` must stay declared ahead of them.
LibraryNamingField::LibraryNamingField(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      notifier_(model.app().mainQueue()),
      editingVoice{notifier_},
      draft{notifier_},
      namingOpened{notifier_, 0},
      draftWasUntouched{notifier_, true},
      highlightedSuggestion{notifier_, 0},
      suggestionChosenByKeys{notifier_, false},
      editingSegments{notifier_},
      namingInSpeakersView{notifier_, false},
      namingAlone{notifier_, false},
      suggestions{notifier_} {}

// Ends the field of another voice, records where the new one was opened, fills the draft from the
// voice's present choice and feeds the suggestions. Nothing is named by opening alone.
void LibraryNamingField::beginNaming(const base::UUID& voice, const std::vector<std::int64_t>& segments,
                                     bool inSpeakersView, bool alone) {
  // Copied: the caller may pass a field of this model, which the acts below change.
  const base::UUID voiceID = voice;
  if (!model_.naming().context() || model_.naming().isUserVoice(voiceID)) return;
  // A draft typed for another voice is kept as that voice's name before the field moves on.
  if (*editingVoice != voiceID) keepName();
  // Keeping the former name may have edited and replaced the context, and the code below
  // dereferences it, so it is checked again.
  if (!model_.naming().context()) return;
  if (!alone) model_.naming().selectSpeaker(voiceID);
  namingInSpeakersView.set(inSpeakersView);
  namingAlone.set(alone);
  if (!inSpeakersView) {
    model_.setFactsPaneShown(true);
    model_.setFactsPaneView(FactsPaneView::speakers);
  }
  editingVoice.set(voiceID);
  editingSegments.set(segments);
  const auto choice = model_.naming().context()->transcript.choice(voiceID);
  if (const auto* named = std::get_if<Transcript::Choice::Named>(&choice.value)) {
    draft.set(named->name);
  } else if (isNotParticipantChoice(choice)) {
    draft.set(model_.naming().speakerWords(SpeakerLabel{SpeakerLabel::NotParticipant{}}));
  } else {
    const auto guess = guessedName(model_.naming().voiceState(voiceID));
    draft.set(guess
                  ? *guess
                  : model_.naming().speakerWords(SpeakerLabel{SpeakerLabel::Unnamed{model_.naming().number(voiceID)}}));
  }
  // The words just filled in are a starting text, not something typed. `keepName` drops an
  // untouched draft, so the numbered words of an unnamed voice do not turn into its name when the
  // field is left.
  draftWasUntouched.set(true);
  // Goes up at each opening, also when the same voice is opened again and `editingVoice` keeps its
  // value.
  namingOpened.set(*namingOpened + 1);
  // Must come before the refresh, which reads the offered people from the context.
  model_.naming().offerPeople(peopleToSuggest());
  refreshSuggestions();
}

std::vector<Suggestions::LibraryPerson> LibraryNamingField::peopleToSuggest() const {
  auto rows = model_.app().people();
  // The latest to appear first; a person who never appeared counts as the distant past.
  std::stable_sort(rows.begin(), rows.end(), [](const PersonRow& a, const PersonRow& b) {
    // Testing `a` first makes two people without a date equal, as a sort comparison requires, and
    // the stable sort keeps their order. Times of 200, none and 500 come out as 500, 200, none.
    if (!a.lastAppearedAt) return false;
    if (!b.lastAppearedAt) return true;
    return a.lastAppearedAt->millisecondsSince1970 > b.lastAppearedAt->millisecondsSince1970;
  });
  const auto titles = lastTitles();
  std::vector<Suggestions::LibraryPerson> people;
  for (auto& row : rows) {
    // The title is looked up before the row is moved into the result, because the lookup needs the
    // row's id.
    auto title = titles.find(row.id);
    people.push_back({std::move(row), title == titles.end() ? std::nullopt : std::optional(title->second)});
  }
  return people;
}

// Any edit counts as touched, even one that empties the text. The list is about to change, so a
// choice made with the arrows is dropped and the highlight returns to the first row.
void LibraryNamingField::updateDraft(const std::string& text) {
  if (!editingVoice->has_value()) return;
  draft.set(text);
  draftWasUntouched.set(false);
  suggestionChosenByKeys.set(false);
  highlightedSuggestion.set(0);
  refreshSuggestions();
}

void LibraryNamingField::moveHighlight(std::int64_t by) {
  if (model_.naming().guessCard()) return;
  // The not-a-participant row follows the suggestions: with three suggestions the indexes run from
  // 0 to 3, and 3 is that row.
  const auto rows = std::int64_t(suggestions->all().size()) + (offersNotParticipant() ? 1 : 0);
  if (rows == 0) return;
  // A shown highlight stops at either end and does not wrap. With none shown, the first step down
  // lands on row 0 and the first step up on the last row, which is 3 of four rows.
  if (showsHighlight())
    highlightedSuggestion.set(std::clamp(*highlightedSuggestion + by, std::int64_t(0), rows - 1));
  else
    highlightedSuggestion.set(by < 1 ? rows - 1 : 0);
  suggestionChosenByKeys.set(true);
}

// Tries the outcomes in a fixed order: the untouched guess, the not-a-participant row, the
// highlighted suggestion, and last the draft itself.
void LibraryNamingField::submitName() {
  if (!editingVoice->has_value()) return;
  const base::UUID voiceID = **editingVoice;
  const bool byKeys = *suggestionChosenByKeys;
  if (!byKeys && *draftWasUntouched && guessedName(model_.naming().voiceState(voiceID))) {
    // Return confirms the guess and closes the field, as Return does with every other name: a
    // field left open after Return looks as if the name was not taken.
    endNaming();
    keepSuggestion(voiceID);
    return;
  }
  const auto rows = suggestions->all();
  // An untouched draft does not count as typed. Return on such a field, with no guess and no arrow
  // pressed, falls through to `keepName`, which closes it without naming.
  const bool typed = !*draftWasUntouched && !Attendees::clean(*draft).empty();
  const std::int64_t highlight = *highlightedSuggestion;
  if (byKeys && offersNotParticipant() && highlight == std::int64_t(rows.size())) {
    chooseNotParticipant();
    return;
  }
  // Typing puts the highlight on row 0, so Return takes the first suggestion rather than the typed
  // text: "An" with "Ana" in the first row names the voice "Ana". The typed text is used when no
  // suggestion is left.
  if ((typed || byKeys) && highlight >= 0 && highlight < std::int64_t(rows.size())) {
    choose(rows[std::size_t(highlight)]);
    return;
  }
  keepName();
}

// The voice is cleared first because `clearSuggestions` resets the view flags only when no voice
// is being edited. Callers that still need the voice, the draft or the flags copy them beforehand.
void LibraryNamingField::endNaming() {
  editingVoice.set(std::nullopt);
  draft.set("");
  clearSuggestions();
}

void LibraryNamingField::keepName() {
  if (!editingVoice->has_value()) return;
  const base::UUID voiceID = **editingVoice;
  const std::string typed = *draft;
  const bool untouched = *draftWasUntouched;
  const bool inView = *namingInSpeakersView;
  const bool alone = *namingAlone;
  endNaming();
  if (untouched) return;
  // `alone` is asked first, so a single voice's field counts as a voice line even inside the
  // speakers view. The whole speaker is named only from that view and not alone. A draft that
  // cleans to nothing is refused by `nameSpeaker`, which leaves the former name.
  const NamingMethod method = alone    ? NamingMethod::voiceLine
                              : inView ? NamingMethod::speakersView
                                       : NamingMethod::typed;
  model_.naming().nameSpeaker(voiceID, typed, method, std::nullopt, inView && !alone);
}

void LibraryNamingField::choose(const NameSuggestion& suggestion) {
  if (!editingVoice->has_value()) return;
  // Copied before the field ends: the caller may pass a row of `suggestions`, which ending empties.
  const NameSuggestion chosen = suggestion;
  const base::UUID voiceID = **editingVoice;
  const bool whole = *namingInSpeakersView && !*namingAlone;
  endNaming();
  // The suggestion's person is passed on with its name, so a library choice also links the voice
  // to that person.
  const NamingMethod method =
      chosen.group == NameSuggestion::Group::library ? NamingMethod::chosenFromLibrary : NamingMethod::chosenFromRecord;
  model_.naming().nameSpeaker(voiceID, chosen.name, method, chosen.personID, whole);
}

void LibraryNamingField::chooseNotParticipant() {
  // `offersNotParticipant` reads the voice being edited, so it has to be asked before the field
  // ends.
  if (!editingVoice->has_value() || !offersNotParticipant()) return;
  const base::UUID voiceID = **editingVoice;
  const bool whole = *namingInSpeakersView && !*namingAlone;
  endNaming();
  model_.naming().setNotParticipant(voiceID, whole);
}

void LibraryNamingField::keepSuggestion(const base::UUID& voice) {
  // Copied because the caller may pass the value held in `editingVoice`, which `endNaming` clears.
  const base::UUID voiceID = voice;
  const auto guess = guessedName(model_.naming().voiceState(voiceID));
  if (!guess) return;
  // The field of this very voice stays open; any other field ends without keeping its draft.
  if (*editingVoice != voiceID) endNaming();
  // A confirmed guess goes to every voice of the speaker, wherever the field was opened.
  model_.naming().nameSpeaker(voiceID, *guess, NamingMethod::confirmedSuggestion, std::nullopt, true);
}

void LibraryNamingField::cancelNaming() { endNaming(); }

bool LibraryNamingField::offersNotParticipant() const {
  if (!editingVoice->has_value() || !model_.naming().context() || model_.naming().isUserVoice(**editingVoice))
    return false;
  return !isNotParticipantChoice(model_.naming().context()->transcript.choice(**editingVoice));
}

// True while nothing has been typed and the record offers nobody but the person themselves. An
// empty list passes too, as `all_of` holds for no entries; one entry with any other note makes it
// false.
bool LibraryNamingField::invitesTyping() const {
  const bool blank = *draftWasUntouched || Attendees::clean(*draft).empty();
  const auto& offered = suggestions->thisRecord;
  return blank && std::all_of(offered.begin(), offered.end(), [](const NameSuggestion& entry) {
           return std::holds_alternative<NameSuggestion::Note::You>(entry.note.value);
         });
}

// Gives the draft as the label of a line while it is being edited. One shared voice is enough:
// with A and B in scope, a line of B and C shows the draft, and a line of C alone gets none.
std::optional<SpeakerLabel> LibraryNamingField::draftLabel(const std::vector<base::UUID>& voices) const {
  if (!editingVoice->has_value() || voices.empty()) return std::nullopt;
  const base::UUID& voiceID = **editingVoice;
  const auto scope =
      *namingInSpeakersView && !*namingAlone ? model_.naming().speakerVoices(voiceID) : std::vector{voiceID};
  const bool shared = std::any_of(voices.begin(), voices.end(), [&](const base::UUID& id) {
    return std::find(scope.begin(), scope.end(), id) != scope.end();
  });
  return shared ? std::optional(SpeakerLabel{SpeakerLabel::Named{*draft}}) : std::nullopt;
}

void LibraryNamingField::refreshSuggestions() {
  if (!model_.naming().context() || !editingVoice->has_value()) {
    clearSuggestions();
    return;
  }
  const base::UUID voiceID = **editingVoice;
  std::map<base::UUID, std::int64_t> numbers;
  for (const auto& voice : model_.naming().context()->transcript.voices) numbers[voice.id] = voice.number;
  std::vector<Suggestions::NamedVoice> named;
  std::vector<std::string> attendees;
  // The two lists are filled independently: someone who has a named voice and is also an attendee
  // goes into both. A voice missing from `numbers` gets 0.
  for (const auto& person : model_.naming().people(voiceID)) {
    const auto* label = std::get_if<SpeakerLabel::Named>(&person.label.value);
    if (label && person.voiceID) {
      auto found = numbers.find(*person.voiceID);
      named.push_back({found == numbers.end() ? 0 : found->second, label->name, person.personID});
    }
    if (person.isAttendee) attendees.push_back(person.name);
  }
  std::optional<std::string> proposed;
  if (const auto found = model_.naming().evidence(voiceID))
    if (const auto* said = std::get_if<SpeakerEvidence::Proposal::Said>(&found->proposal.value)) proposed = said->name;
  // The starting text of an untouched field is passed as empty, so the words filled in by
  // `beginNaming` do not act as a search.
  const std::string typed = *draftWasUntouched ? std::string() : *draft;
  suggestions.set(Suggestions::compute(typed, attendees, host_.settings().transcription().userName(), named, proposed,
                                       model_.naming().context()->people));
  // An index equal to the length stays: it is the not-a-participant row.
  if (std::int64_t(suggestions->all().size()) < *highlightedSuggestion) highlightedSuggestion.set(0);
}

std::map<base::UUID, std::string> LibraryNamingField::lastTitles() const {
  if (!model_.app().hasRecordStore()) return {};
  // Both maps point at rows of the store's snapshot and do not own them, which is why the titles
  // are copied into the result.
  std::map<base::UUID, const RecordRow*> records;
  for (const auto& record : model_.app().storeSnapshot().records) records.emplace(record.id, &record);
  std::map<base::UUID, const RecordRow*> latest;
  for (const auto& link : model_.app().allLinks()) {
    if (link.deletedAt) continue;
    auto record = records.find(link.recordID);
    if (record == records.end()) continue;
    // `emplace` leaves an existing entry alone and returns it, so the first record met is kept
    // until a later one replaces it. Starts of 100, 300 and 200 for one person end with the title
    // of the record at 300.
    auto [kept, added] = latest.emplace(link.personID, record->second);
    // A record started at the same instant as the one kept leaves the first met.
    if (!added && kept->second->startedAt.millisecondsSince1970 < record->second->startedAt.millisecondsSince1970)
      kept->second = record->second;
  }
  std::map<base::UUID, std::string> titles;
  for (const auto& [person, record] : latest) titles.emplace(person, record->title);
  return titles;
}

void LibraryNamingField::clearSuggestions() {
  suggestions.set(Suggestions::Result{});
  highlightedSuggestion.set(0);
  suggestionChosenByKeys.set(false);
  // While a voice is still being edited only the list and its highlight are emptied. The segments
  // and view flags describe the open field and are reset once it has ended.
  if (editingVoice->has_value()) return;
  editingSegments.set({});
  namingInSpeakersView.set(false);
  namingAlone.set(false);
}

}  // namespace tallowmere
