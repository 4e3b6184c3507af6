/*
 * Flattens the suggestions and a few flags into the ordered rows of a card, with their visible and
 * spoken words already localised. Name rows take consecutive places as they are added, and the
 * highlight is matched against that running count, so the order of the blocks is part of the
 * contract with whoever supplies the highlight. Headings, plain lines and dividers take no place.
 */
#include "app/Record/Naming/SuggestionRows.hpp"

#include <variant>

#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

std::string noteWords(const L10n::Strings& strings, const NameSuggestion::Note& note) {
  using Note = NameSuggestion::Note;
  if (std::holds_alternative<Note::Speaker>(note.value)) return strings.words(L10n::suggestionSpoke);
  // The title is shown as it stands, without a localised phrase around it.
  if (const auto* last = std::get_if<Note::LastIn>(&note.value)) return last->title;
  if (std::holds_alternative<Note::Attendee>(note.value)) return strings.words(L10n::suggestionAttendee);
  if (std::holds_alternative<Note::You>(note.value)) return strings.words(L10n::suggestionYou);
  if (std::holds_alternative<Note::Proposed>(note.value)) return strings.words(L10n::suggestionProposed);
  // What is left is the new-person note, so a kind of note added later would also get these words
  // unless it is tested above.
  return strings.words(L10n::suggestionNewPerson);
}

SuggestionRow row(SuggestionRow::Kind kind, std::string words = {}, bool highlighted = false) {
  SuggestionRow made;
  made.kind = kind;
  made.words = std::move(words);
  made.highlighted = highlighted;
  // By default a row is read out as it is written; name rows and the not-a-participant row
  // overwrite this.
  made.spoken = made.words;
  return made;
}

}  // namespace

std::vector<SuggestionRow> suggestionRows(const L10n::Strings& strings, const SuggestionRowsInput& input) {
  using Kind = SuggestionRow::Kind;
  const auto& result = input.suggestions;
  std::vector<SuggestionRow> rows;
  auto line = [&](Kind kind, L10n::Key key) { rows.push_back(row(kind, strings.words(key))); };
  // With two names from this record, one from the library and a new person, the places are 0, 1, 2
  // and 3, and the not-a-participant entry is 4.
  std::int64_t place = 0;
  auto name = [&](const NameSuggestion& suggestion) {
    const bool newPerson = std::holds_alternative<NameSuggestion::Note::NewPerson>(suggestion.note.value);
    // The place moves on for every name, highlighted or not. An empty highlight equals no place,
    // so then no row is lit.
    SuggestionRow shown = row(Kind::name, suggestion.name, input.highlight == place++);
    shown.note = noteWords(strings, suggestion.note);
    shown.spoken = strings.fill(L10n::suggestionSpokenFormat, {L10n::Argument::text("name", suggestion.name),
                                                               L10n::Argument::text("detail", shown.note)});
    shown.newPerson = newPerson;
    shown.suggestion = suggestion;
    rows.push_back(std::move(shown));
  };
  if (input.namesSwitchedOff) {
    line(Kind::heading, L10n::killSwitchSuggested);
    line(Kind::line, L10n::killSwitchNames);
  }
  if (!result.thisRecord.empty()) line(Kind::heading, L10n::suggestionsThisRecord);
  for (const auto& suggestion : result.thisRecord) name(suggestion);
  if (!result.library.empty()) line(Kind::heading, L10n::suggestionsLibrary);
  for (const auto& suggestion : result.library) name(suggestion);
  // Comes after both groups, so its place is the number of names above it.
  if (result.newPerson) {
    // Alone, the new-person entry needs nothing to set it apart.
    if (!result.newPersonLeads()) rows.push_back(row(Kind::divider));
    name(*result.newPerson);
  }
  if (result.more) line(Kind::line, L10n::suggestionsMore);
  if (input.invitesTyping) line(Kind::line, L10n::suggestionsTypeToFind);
  if (input.offersNotParticipant) {
    rows.push_back(row(Kind::divider));
    // By now `place` is one past the last name, or 0 when there are no names.
    rows.push_back(row(Kind::notParticipant, strings.words(L10n::notParticipant), input.highlight == place));
    rows.back().spoken = strings.words(L10n::suggestionsNotParticipantSpoken);
  }
  return rows;
}

}  // namespace tallowmere::app
