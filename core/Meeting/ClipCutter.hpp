#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"

namespace tallowmere {

// The stretch played for a speaker mark, from 6 s before it to 2 s after it, within the recording
// and never across a pause or sleep; and a clip of that stretch cut from the record's tracks into
// one mixed mono 16-bit 48 kHz file.
namespace ClipCutter {

inline constexpr double secondsBefore = 6.0;
inline constexpr double secondsAfter = 2.0;
inline constexpr double sampleRate = 48000.0;
// A window this short or shorter holds nothing worth cutting.
inline constexpr double shortestWindow = 0.05;

struct Window {
  double start = 0;
  double end = 0;
  double length() const { return end - start > 0 ? end - start : 0; }
  bool operator==(const Window&) const = default;
};

enum class Failure { nothingToCut, trackUnreadable, couldNotWrite };

// One audio track of a record: a mono 16-bit CAF track with its rate and length in frames.
using TrackFile = AudioParts::TrackFile;

// The stretch around `moment` in a recording of `length` seconds with these cuts (any order).
Window window(double moment, double length, std::span<const RecordingDetails::Cut> cuts);

// Mixes the window of every track into the clip `into` (its folder is made when missing; a file
// there is replaced). The clip is a track file of this program's own kind, so `into` ends in
// ".caf"; any other name cannot be written. Blocking file work on the caller's thread.
[[nodiscard]] std::expected<void, Failure> cut(std::span<const TrackFile> tracks, Window window,
                                               const std::filesystem::path& into);

}  // namespace ClipCutter
}  // namespace tallowmere
