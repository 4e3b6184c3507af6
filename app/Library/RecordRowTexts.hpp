#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// Everything a row of the records list writes, worked out once per row value so that painting
// only draws. The row view decides colours from `needsYou` and the selection.
struct RecordRowTexts {
  std::string title;                      // the untitled words for an empty title
  std::optional<std::string> peopleLine;  // the people, and the voices still to name
  std::string meta;                       // length, origin and state words
  std::string date;                       // time of day under day headings, else the day
  std::string spoken;                     // the whole row for a screen reader
  bool needsYou = false;                  // the dot and the warning colour
  std::optional<double> progress;         // a bar, while transcribed or imported

  static RecordRowTexts of(const LibraryRow& row, bool dayHeadings, const L10n::Strings& strings);
  // The fraction of a transcription's progress: 0 without progress or parts, capped at 1.
  static double transcriptionFraction(const std::optional<TranscriptionProgress>& progress);
  bool operator==(const RecordRowTexts&) const = default;
};

// The heading of one day: the day, then the count and length, split so the day can be drawn
// stronger when the sentence begins with it.
struct DayHeadingTexts {
  std::string day;   // empty when the sentence does not begin with the day
  std::string rest;  // the remainder of the sentence (all of it when `day` is empty)

  static DayHeadingTexts of(const marlowgate::Timestamp& first, std::int64_t count, double length,
                            const L10n::Strings& strings);
  std::string whole() const { return day + rest; }
  bool operator==(const DayHeadingTexts&) const = default;
};

}  // namespace tallowmere::app
