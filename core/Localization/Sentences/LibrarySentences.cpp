/*
 * Fills the library window's sentences from lengths, times and names that arrive ready for display
 * and from counts that arrive as numbers. Where a counted phrase is part of a longer sentence, it
 * is filled first with its count and then passed as text to the outer format. Lists are joined
 * here, before the sentence around them is filled. Nothing is kept between calls.
 */
#include "core/Localization/Sentences/LibrarySentences.hpp"

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

}  // namespace

// The count gets an inner format because its words change with the number, while the outer format
// only sets the order of day, count and length.
std::string dayHeading(const Strings& strings, std::string_view day, std::int64_t count, std::string_view length) {
  return strings.fill(
      dayHeadingFormat,
      {A::text("day", day), A::text("count", strings.fill(dayHeadingCountFormat, {A::count("count", count)})),
       A::text("length", length)});
}

std::string lanesLabel(const Strings& strings, std::int64_t voices, std::string_view length) {
  return strings.fill(
      lanesLabelFormat,
      {A::text("voices", strings.fill(libraryPeopleFormat, {A::count("count", voices)})), A::text("length", length)});
}

std::string libraryTurnSpoken(const Strings& strings, std::string_view time, std::string_view speaker,
                              std::string_view words) {
  return strings.fill(libraryTurnSpokenFormat,
                      {A::text("time", time), A::text("speaker", speaker), A::text("text", words)});
}

std::string joinSpoken(const Strings& strings, std::string_view time, std::string_view title,
                       std::string_view recorded) {
  return strings.fill(joinSpokenFormat,
                      {A::text("time", time), A::text("title", title), A::text("recorded", recorded)});
}

// Starts from the general wording and replaces it only for a known source. An empty source equals
// neither value, so it keeps the general key.
std::string libraryGap(const Strings& strings, std::string_view length, std::optional<RecordingSource> source) {
  FormatKey key = libraryGapFormat;
  if (source == RecordingSource::microphone) key = libraryGapMicrophoneFormat;
  if (source == RecordingSource::system) key = libraryGapSystemFormat;
  return strings.fill(key, {A::text("length", length)});
}

std::string screenSize(const Strings& strings, std::int64_t width, std::int64_t height, std::int64_t rate) {
  return strings.fill(screenSizeFormat,
                      {A::text("width", strings.number(width)), A::text("height", strings.number(height)),
                       A::text("rate", strings.number(rate))});
}

// Every span becomes a phrase of its start and end, in the order given, with the translated
// separator between them. An empty list still gives the outer sentence, with empty text in place
// of the spans.
std::string factsPaneMicrophoneReturned(const Strings& strings, const std::vector<MicrophoneSpan>& spans) {
  const auto separator = strings.words(factsPaneMicrophoneSpanJoin);
  std::string joined;
  for (const auto& span : spans) {
    if (!joined.empty()) joined += separator;
    joined += strings.fill(factsPaneMicrophoneSpanFormat, {A::text("start", span.start), A::text("end", span.end)});
  }
  return strings.fill(factsPaneMicrophoneReturnedFormat, {A::text("spans", joined)});
}

std::string stats(const Strings& strings, std::int64_t turns, std::string_view length) {
  return strings.fill(statsFormat, {A::text("turns", strings.fill(turnsFormat, {A::count("count", turns)})),
                                    A::text("length", length)});
}

// Uses the same turn format as stats, so both word a number of turns alike.
std::string announceRenamed(const Strings& strings, std::int64_t turns, std::string_view name) {
  return strings.fill(announceRenamedFormat,
                      {A::text("turns", strings.fill(turnsFormat, {A::count("count", turns)})), A::text("name", name)});
}

// A count below 1 adds no phrase. With 2 to name and 0 to keep the result is the first phrase
// alone, without a separator.
std::string namingCounts(const Strings& strings, std::int64_t toName, std::int64_t toKeep) {
  std::vector<std::string> phrases;
  if (toName >= 1) phrases.push_back(strings.fill(toNameFormat, {A::count("count", toName)}));
  if (toKeep >= 1) phrases.push_back(strings.fill(toKeepFormat, {A::count("count", toKeep)}));
  std::string joined;
  for (const auto& phrase : phrases) joined += (joined.empty() ? "" : strings.words(libraryHeadingSeparator)) + phrase;
  return joined;
}

// Zero gets a sentence of its own rather than a format filled with 0.
std::string voicesToName(const Strings& strings, std::int64_t count) {
  if (count == 0) return strings.words(allVoicesNamed);
  return strings.fill(voicesToNameFormat, {A::count("count", count)});
}

// Up to two times are quoted in the sentence; a longer list would be hard to read in a mark, so
// only its size is given. An empty list also takes that last path, with the number 0.
std::string proposalMark(const Strings& strings, std::string_view name, const std::vector<std::string>& times) {
  if (times.size() == 1) return strings.fill(proposalOneFormat, {A::text("first", times[0]), A::text("name", name)});
  if (times.size() == 2)
    return strings.fill(proposalTwoFormat,
                        {A::text("first", times[0]), A::text("second", times[1]), A::text("name", name)});
  return strings.fill(proposalManyFormat,
                      {A::text("name", name), A::text("count", strings.number(std::int64_t(times.size())))});
}

// Builds the alternatives first, then fills the sentence with them. One time stands as it is and
// two go into the two-part format. No times leave the alternatives empty, and the sentence is
// still filled.
std::string unlanded(const Strings& strings, const std::vector<std::string>& times) {
  std::string alternatives;
  if (times.size() == 1) {
    alternatives = times[0];
  } else if (times.size() == 2) {
    alternatives = strings.fill(orTwoFormat, {A::text("first", times[0]), A::text("second", times[1])});
  } else if (times.size() > 2) {
    std::string rest;
    // Stops before the last time, which the format places after its own joining word: for times a,
    // b and c, rest is "a, b" and last is "c". Comparing index + 1 with the size also avoids
    // subtracting from an unsigned size.
    for (std::size_t index = 0; index + 1 < times.size(); ++index) rest += (index == 0 ? "" : ", ") + times[index];
    alternatives = strings.fill(orLastFormat, {A::text("rest", rest), A::text("last", times.back())});
  }
  return strings.fill(unlandedTimesFormat, {A::text("times", alternatives)});
}

}  // namespace tallowmere::L10n
