/*
 * Words what the meeting window shows and announces about attendees, marks, screenshots and the
 * length limit. Counts of one and two often have keys of their own, and larger ones fill a number
 * into a general format. The sampling level or outcome then chooses a further phrase, as when
 * heardLine adds what linePhrase returns. The functions hold no state, and aroundGlyph works on a
 * finished sentence without needing Strings.
 */
#include "core/Localization/Sentences/MeetingSentences.hpp"

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

}  // namespace

std::string summary(const Strings& strings, std::int64_t count, std::string_view what) {
  return strings.fill(summaryCountFormat, {A::text("count", strings.number(count)), A::text("what", what)});
}

// Names are listed only up to three, joined by a format for exactly that many so a translation
// controls the order and joining words. Four or more give just the count, and so does an empty
// list, with 0.
std::string unmarked(const Strings& strings, const std::vector<std::string>& names) {
  if (names.size() == 1) return strings.fill(unmarkedOneFormat, {A::text("name", names[0])});
  if (names.size() == 2) {
    auto both = strings.fill(namesTwoFormat, {A::text("first", names[0]), A::text("second", names[1])});
    return strings.fill(unmarkedNamesFormat, {A::text("names", both)});
  }
  if (names.size() == 3) {
    auto three = strings.fill(namesThreeFormat,
                              {A::text("first", names[0]), A::text("second", names[1]), A::text("third", names[2])});
    return strings.fill(unmarkedNamesFormat, {A::text("names", three)});
  }
  return strings.fill(unmarkedManyFormat, {A::count("count", std::int64_t(names.size()))});
}

// Zero isn't handled apart: it takes the last branch and is spoken as a number, unlike in
// indicator.
std::string rowValue(const Strings& strings, std::int64_t count, std::int64_t level, std::string_view timeInWords) {
  std::string heard;
  if (count == 1) {
    heard = strings.fill(rowOnceFormat, {A::text("time", timeInWords)});
  } else if (count == 2) {
    heard = strings.fill(rowTwiceFormat, {A::text("time", timeInWords)});
  } else {
    heard = strings.fill(rowTimesFormat, {A::text("count", strings.number(count)), A::text("time", timeInWords)});
  }
  // The phrase is attached without a blank, so whatever separates it from the first part must be
  // in its own words. Levels above 3 read as 3, and those below 2 as 1.
  return heard + strings.words(level >= 3 ? rowPhrase3 : level == 2 ? rowPhrase2 : rowPhrase1);
}

// A count of zero returns before the level is looked at, so an attendee not yet heard shows no
// sampling mark.
std::string indicator(const Strings& strings, std::int64_t level, std::int64_t count) {
  if (count == 0) return strings.words(heardNone);
  std::string heard;
  if (count == 1) {
    heard = strings.words(heardOnce);
  } else if (count == 2) {
    heard = strings.words(heardTwice);
  } else {
    heard = strings.fill(heardTimesFormat, {A::text("count", strings.number(count))});
  }
  const auto key = level >= 3 ? indicator3Format : level == 2 ? indicator2Format : indicator1Format;
  return strings.fill(key, {A::text("heard", heard)});
}

// The two outcomes without a new level are dealt with first, because std::get throws when the
// variant holds another alternative. Within spacing has words of its own; already sampled has
// none.
std::optional<std::string> linePhrase(const Strings& strings, const MarkSampling::Outcome& outcome) {
  if (std::holds_alternative<MarkSampling::WithinSpacing>(outcome)) return strings.words(linePhraseClose);
  if (std::holds_alternative<MarkSampling::AlreadySampled>(outcome)) return std::nullopt;
  const auto level = std::get<MarkSampling::LevelReached>(outcome).level;
  return strings.words(level == 1 ? linePhrase1 : level == 2 ? linePhrase2 : linePhrase3);
}

// The count matters only when a level was reached. With any other outcome the line says "again"
// whatever the count, so a click that added nothing to the sampling isn't announced as a first or
// second one.
std::string heardLine(const Strings& strings, std::string_view name, std::int64_t count,
                      const MarkSampling::Outcome& outcome) {
  std::string line;
  if (!std::holds_alternative<MarkSampling::LevelReached>(outcome)) {
    line = strings.fill(confirmAgainFormat, {A::text("name", name)});
  } else if (count == 1) {
    line = strings.fill(confirmOnceFormat, {A::text("name", name)});
  } else if (count == 2) {
    line = strings.fill(confirmTwiceFormat, {A::text("name", name)});
  } else {
    line = strings.fill(confirmTimesFormat, {A::text("name", name), A::text("count", strings.number(count))});
  }
  // An already sampled attendee has no phrase, and the line then ends without a trailing blank.
  if (const auto phrase = linePhrase(strings, outcome)) line += " " + *phrase;
  return line;
}

// An empty name can't fill the format, so the fallback words stand alone. youSpoken differs: it
// puts the same fallback inside its spoken format.
std::string you(const Strings& strings, std::string_view name) {
  if (name.empty()) return strings.words(youFallback);
  return strings.fill(youFormat, {A::text("name", name)});
}

std::string youSpoken(const Strings& strings, std::string_view name) {
  return strings.fill(youSpokenFormat,
                      {A::text("name", name.empty() ? strings.words(youFallback) : std::string(name))});
}

std::string screenshotSpoken(const Strings& strings, std::string_view time, std::int64_t count) {
  return strings.fill(screenshotSpokenFormat, {A::text("time", time), A::text("count", strings.number(count))});
}

// Without a placeholder the whole sentence goes before the glyph and nothing after it. "Press
// {glyph} to mark" gives "Press " and " to mark": the blanks around the glyph are kept, so the
// view need not add them.
AroundGlyph aroundGlyph(std::string_view sentence) {
  const auto first = sentence.find(glyphPlaceholder);
  if (first == std::string_view::npos) return {std::string(sentence), {}};
  AroundGlyph parts{std::string(sentence.substr(0, first)), {}};
  auto rest = sentence.substr(first + glyphPlaceholder.size());
  // Each round copies the text up to the next placeholder and moves past it, so rest gets shorter
  // and the loop ends. Later placeholders vanish, but the text on both sides of them stays.
  for (auto next = rest.find(glyphPlaceholder); next != std::string_view::npos; next = rest.find(glyphPlaceholder)) {
    parts.after += rest.substr(0, next);
    rest = rest.substr(next + glyphPlaceholder.size());
  }
  parts.after += rest;
  return parts;
}

// Attendees not heard take precedence: wellSampled changes the wording only when none are left.
std::string meetingDetailsDetail(const Strings& strings, std::int64_t attendees, std::int64_t notHeard,
                                 bool wellSampled) {
  const auto rest = notHeard < 1 ? strings.words(wellSampled ? everyoneWellSampledDetail : everyoneHeardDetail)
                                 : strings.fill(panelUnmarkedFormat, {A::count("count", notHeard)});
  return strings.fill(panelDetailFormat,
                      {A::text("attendees", strings.fill(panelAttendeesFormat, {A::count("count", attendees)})),
                       A::text("rest", rest)});
}

// The title and the countdown are filled separately, then joined by a format, so a translation can
// set their order.
std::string limitAnnouncement(const Strings& strings, double reachedSeconds, std::int64_t seconds) {
  const auto title = strings.fill(limitTitleFormat,
                                  {A::text("length", DisplayFormats::maximumLength(reachedSeconds, strings.locale()))});
  const auto unless = strings.fill(limitAnnounceUnlessFormat, {A::count("seconds", seconds)});
  return strings.fill(limitAnnounceJoinFormat, {A::text("title", title), A::text("unless", unless)});
}

}  // namespace tallowmere::L10n
