/*
 * Turns a library row, or a day's date, count and length, into finished strings in the language of
 * the given `Strings`. `RecordRowTexts::of` works out the origin and state words once and uses
 * them twice: in the short visible line, and in the other order in the spoken sentence. Joining
 * words and punctuation come from localized formats, so `DayHeadingTexts::of` has to look for the
 * day in the finished heading.
 */
#include "app/Library/RecordRowTexts.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Library/LibraryWords.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using A = L10n::Argument;
using State = LibraryRowState;

bool asksForThePerson(const State& state) {
  return state.is<State::VoicesToName>() || state.is<State::Failed>() || state.is<State::Missing>() ||
         state.is<State::Unreachable>();
}

// The format's two slots take any pair of parts, not just a length and a state; `of` nests calls
// to join three.
std::string joined(const L10n::Strings& strings, const std::string& first, const std::string& second) {
  return strings.fill(L10n::libraryHeadingStateFormat, {A::text("length", first), A::text("state", second)});
}

}  // namespace

double RecordRowTexts::transcriptionFraction(const std::optional<TranscriptionProgress>& progress) {
  if (!progress) return 0;
  if (const auto* fraction = std::get_if<TranscriptionProgress::Fraction>(&progress->value)) return fraction->value;
  const auto& parts = std::get<TranscriptionProgress::Parts>(progress->value);
  // Also keeps the division below from a zero total. With 2 parts done, 0.5 within the next and 4
  // in total, the result is 2.5 / 4 = 0.625.
  if (parts.total < 1) return 0;
  const double value =
      std::min(1.0, (static_cast<double>(parts.done) + parts.within) / static_cast<double>(parts.total));
  return std::isnan(value) || value < 0 ? 0 : value;
}

RecordRowTexts RecordRowTexts::of(const LibraryRow& row, bool dayHeadings, const L10n::Strings& strings) {
  const auto& locale = strings.locale();
  RecordRowTexts texts;
  texts.title = row.title.empty() ? strings.words(L10n::libraryUntitled) : row.title;

  // A copy, because blank names are dropped from it and the voices still to name are added as a
  // last list item.
  std::vector<std::string> people = row.people;
  // A blank name has no place in a sentence; the person's own shows as "Me" before it gets here.
  std::erase_if(people, [](const std::string& name) { return name.find_first_not_of(" \t\n\r") == std::string::npos; });
  if (const auto* voices = row.state.as<State::VoicesToName>(); voices && voices->count > 0)
    people.push_back(L10n::voicesToName(strings, voices->count));
  // Stays unset, rather than empty, when neither a name nor a voice count is left.
  if (!people.empty()) texts.peopleLine = strings.list(people);

  const auto from =
      row.from ? std::optional(strings.fill(L10n::rowFromFormat, {A::text("name", *row.from)})) : std::nullopt;
  const auto length = DisplayFormats::shortLength(row.length, locale);
  // Built from the inside out: length with origin first, then that result with the state words,
  // either of which may be absent.
  texts.meta = from ? joined(strings, length, *from) : length;
  const auto stateWords = LibraryWords::state(strings, row.state, row.missingSeconds);
  if (stateWords) texts.meta = joined(strings, texts.meta, *stateWords);

  texts.date =
      dayHeadings ? DisplayFormats::rowTime(row.startedAt, locale) : DisplayFormats::rowDay(row.startedAt, locale);
  texts.needsYou = asksForThePerson(row.state);
  // Unknown progress becomes 0, not unset, so a row being transcribed or imported has a value from
  // the start; other states leave it unset.
  if (const auto* s = row.state.as<State::Transcribing>()) texts.progress = transcriptionFraction(s->progress);
  if (const auto* s = row.state.as<State::Importing>()) texts.progress = s->fraction.value_or(0);

  // The state words first, then the origin; joined when both are there.
  std::optional<std::string> statePart = stateWords;
  if (from) statePart = statePart ? joined(strings, *statePart, *from) : *from;
  const auto start = DisplayFormats::recordingStartSpoken(row.startedAt, locale);
  const auto spokenLength = DisplayFormats::audioLength(row.length, locale);
  // A row with neither state words nor origin takes a format of its own, so no empty `state` is
  // filled into the sentence.
  texts.spoken =
      statePart ? strings.fill(L10n::libraryRowSpokenStateFormat,
                               {A::text("title", texts.title), A::text("start", start), A::text("length", spokenLength),
                                A::text("state", *statePart)})
                : strings.fill(L10n::libraryRowSpokenFormat, {A::text("title", texts.title), A::text("start", start),
                                                              A::text("length", spokenLength)});
  return texts;
}

DayHeadingTexts DayHeadingTexts::of(const marlowgate::Timestamp& first, std::int64_t count, double length,
                                    const L10n::Strings& strings) {
  const auto day = DisplayFormats::dayHeading(first, strings.locale());
  const auto heading = L10n::dayHeading(strings, day, count, DisplayFormats::shortLength(length, strings.locale()));
  // The remainder keeps its leading separator, so `whole()` gives back the exact sentence: day
  // "Monday" in "Monday, 3 records" splits into "Monday" and ", 3 records". Where a language puts
  // the day later, the heading stays in one piece.
  if (!day.empty() && heading.starts_with(day)) return {day, heading.substr(day.size())};
  return {"", heading};
}

}  // namespace tallowmere::app
