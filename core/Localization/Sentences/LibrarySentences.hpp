#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Formats/DeviceKinds.hpp"
#include "core/Localization/Strings.hpp"

// Sentences of the library window around a record and its transcript: day headings, lanes, spoken
// turns, gaps, the screen size, the microphone's returns, turn counts and speaker naming. Lengths,
// times and titles come already formatted; counts come as numbers and choose the words' forms.
namespace tallowmere::L10n {

struct MicrophoneSpan {
  std::string start;
  std::string end;
  bool operator==(const MicrophoneSpan&) const = default;
};

std::string dayHeading(const Strings& strings, std::string_view day, std::int64_t count, std::string_view length);
std::string lanesLabel(const Strings& strings, std::int64_t voices, std::string_view length);
std::string libraryTurnSpoken(const Strings& strings, std::string_view time, std::string_view speaker,
                              std::string_view text);
std::string joinSpoken(const Strings& strings, std::string_view time, std::string_view title,
                       std::string_view recorded);
// The gap line of a transcript: a missing microphone or computer audio has words of its own.
std::string libraryGap(const Strings& strings, std::string_view length, std::optional<RecordingSource> source);
// Width, height and frame rate, as the locale writes numbers.
std::string screenSize(const Strings& strings, std::int64_t width, std::int64_t height, std::int64_t rate);
std::string factsPaneMicrophoneReturned(const Strings& strings, const std::vector<MicrophoneSpan>& spans);
std::string stats(const Strings& strings, std::int64_t turns, std::string_view length);
std::string announceRenamed(const Strings& strings, std::int64_t turns, std::string_view name);
// Voices left to name and names left to keep, joined by the heading separator; empty when none.
std::string namingCounts(const Strings& strings, std::int64_t toName, std::int64_t toKeep);
std::string voicesToName(const Strings& strings, std::int64_t count);
// The name speaker marks propose, with the times of one or two marks, else their number.
std::string proposalMark(const Strings& strings, std::string_view name, const std::vector<std::string>& times);
// Marks that landed on no voice, their times offered as alternatives.
std::string unlanded(const Strings& strings, const std::vector<std::string>& times);

}  // namespace tallowmere::L10n
