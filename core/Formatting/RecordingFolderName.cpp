/*
 * Turns a recording's start into a folder name of fixed width and reads such a name back. Writing
 * takes the timestamp's local fields, and the search for a free name repeats that writing with
 * rising numbers. Reading checks length, separators and any number suffix by position before it
 * converts a date or time field.
 */
#include "core/Formatting/RecordingFolderName.hpp"

#include "core/Formatting/FixedDigits.hpp"

namespace tallowmere::RecordingFolderName {
namespace {

using FixedDigits::twoDigits;
using FixedDigits::zeroPadded;

// A run of 1 to 9 ASCII digits read in decimal (nine digits always fit an int); anything else,
// a sign, a space or a non-ASCII digit included, is not a number.
std::optional<int> digits(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 9) return std::nullopt;
  int value = 0;
  for (const char byte : bytes) {
    if (byte < '0' || byte > '9') return std::nullopt;
    value = value * 10 + (byte - '0');
  }
  return value;
}

// Ten characters of date, one space and six of time: "2026-03-04 090503" is 17 bytes.
constexpr std::size_t kBareLength = 17;

}  // namespace

std::string name(const marlowgate::Timestamp& start, std::int64_t number) {
  const marlowgate::LocalDateTime local = start.local();
  std::string text = zeroPadded(local.year, 4) + "-" + twoDigits(local.month) + "-" + twoDigits(local.day) + " " +
                     twoDigits(local.hour) + twoDigits(local.minute) + twoDigits(local.second);
  if (number >= 2) text += " " + std::to_string(number);
  return text;
}

std::string freeName(const marlowgate::Timestamp& start, const std::function<bool(const std::string&)>& isTaken) {
  std::string candidate = name(start, 1);
  // Number 1 adds no suffix, so the bare name is tried first, then " 2", " 3". The loop ends only
  // once isTaken returns false.
  for (std::int64_t number = 2; isTaken(candidate); ++number) candidate = name(start, number);
  return candidate;
}

std::optional<marlowgate::LocalDateTime> startTime(std::string_view text) {
  // The length test must come first, since it keeps the fixed indexes in range.
  if (text.size() < kBareLength || text[4] != '-' || text[7] != '-' || text[10] != ' ') return std::nullopt;
  if (text.size() > kBareLength) {
    if (text[kBareLength] != ' ') return std::nullopt;
    const std::string_view numberText = text.substr(kBareLength + 1);
    const std::optional<int> number = digits(numberText);
    // A suffix of " 1" or " 02" is refused because name never writes one. front() is reached only
    // after digits has ruled out an empty suffix.
    if (!number || *number < 2 || numberText.front() == '0') return std::nullopt;
  }
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  const auto hour = digits(text.substr(11, 2));
  const auto minute = digits(text.substr(13, 2));
  const auto second = digits(text.substr(15, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return marlowgate::LocalDateTime::fromFields(*year, *month, *day, *hour, *minute, *second);
}

}  // namespace tallowmere::RecordingFolderName
