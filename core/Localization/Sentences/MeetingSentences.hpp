#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Localization/Strings.hpp"
#include "core/Naming/MarkSampling.hpp"

// Sentences of the meeting window during a recording (attendee rows, indicators, unmarked
// attendees, the user's own name, the folded summaries, screenshots), the meeting row of the panel
// and the announcement of the recording-length countdown.
namespace tallowmere::L10n {

// The text before and after the glyph a view draws inside a sentence.
struct AroundGlyph {
  std::string before;
  std::string after;
  bool operator==(const AroundGlyph&) const = default;
};

// The placeholder that marks where a glyph is drawn inside a sentence's words.
inline constexpr std::string_view glyphPlaceholder = "{glyph}";

std::string summary(const Strings& strings, std::int64_t count, std::string_view what);
// Attendees not heard yet: two or three named, one alone, else their number.
std::string unmarked(const Strings& strings, const std::vector<std::string>& names);
// The spoken value of an attendee row: how often heard, when, and how well sampled.
std::string rowValue(const Strings& strings, std::int64_t count, std::int64_t level, std::string_view timeInWords);
// The indicator beside an attendee: how often heard, marked by the sampling level.
std::string indicator(const Strings& strings, std::int64_t level, std::int64_t count);
// What a speaking click did to the attendee's sampling, in words; nothing when it was already well sampled.
std::optional<std::string> linePhrase(const Strings& strings, const MarkSampling::Outcome& outcome);
// The confirmation line after a speaking click: who was heard, how often, and what it did to the sampling.
std::string heardLine(const Strings& strings, std::string_view name, std::int64_t count,
                      const MarkSampling::Outcome& outcome);
std::string you(const Strings& strings, std::string_view name);
std::string youSpoken(const Strings& strings, std::string_view name);
std::string screenshotSpoken(const Strings& strings, std::string_view time, std::int64_t count);
// The sentence split where its glyph placeholder stands; a second placeholder is dropped.
AroundGlyph aroundGlyph(std::string_view sentence);
std::string meetingDetailsDetail(const Strings& strings, std::int64_t attendees, std::int64_t notHeard,
                                 bool wellSampled);
// Announced when the maximum length is reached: the length, then the seconds left to keep going.
std::string limitAnnouncement(const Strings& strings, double reachedSeconds, std::int64_t seconds);

}  // namespace tallowmere::L10n
