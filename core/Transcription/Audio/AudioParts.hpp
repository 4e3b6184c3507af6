#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// Stateless operations over the mono 16-bit CAF tracks of a recording folder: a track is cut into
// fixed-length parts, each converted into a small AAC upload file at 16 kHz, and short reference
// clips are cut as 16 kHz 16-bit WAV. Every call makes its own files, converter and buffers, so
// calls may run on any thread and in parallel on different files. Memory stays bounded by one
// second of audio per chunk, whatever the length of a part.
namespace AudioParts {

inline constexpr int uploadSampleRate = 16000;
inline constexpr std::int64_t uploadBitRate = 32000;
inline constexpr int clipSampleRate = 16000;

struct TrackFile {
  std::filesystem::path url;
  double sampleRate = 0;  // frames per second, above 0
  std::int64_t frames = 0;
  double length() const { return static_cast<double>(frames) / sampleRate; }
  bool operator==(const TrackFile&) const = default;
};

struct PlannedPart {
  std::int64_t index = 0;
  std::int64_t startFrame = 0;
  std::int64_t frames = 0;
  bool operator==(const PlannedPart&) const = default;
};

enum class Failure {
  trackUnreadable,   // the track file cannot be opened
  readFailed,        // reading the track failed part way
  conversionFailed,  // no converter or encoder could be made or it failed, or a clip window is empty
  writeFailed,       // the output file could not be written or put in place
};

// The rate and frame count of a track, or nothing when it is not a readable track.
std::optional<TrackFile> inspect(const std::filesystem::path& url);

// The shortest last part `plan` leaves on its own: a rest shorter than this (and than a part)
// joins the part before it.
inline constexpr double shortestRestSeconds = 1.0;

// Parts of `partSeconds` (rounded to whole frames, at least one frame); the last holds the rest,
// and a rest under `shortestRestSeconds` is part of the one before it.
std::vector<PlannedPart> plan(const TrackFile& track, double partSeconds);
// The working result's entries for the same parts: pending, with nothing sent or heard yet.
std::vector<TranscriptionResult::Part> resultParts(const TrackFile& track, double partSeconds);

// Writes the part as 16 kHz mono AAC at 32 kbit/s in an MPEG-4 audio file. Gives true when the
// part holds sound; when every converted sample is zero (or there are none, as of a few frames)
// no file is left and it gives false. The file is written under a temporary name and renamed into place, so a crash
// never leaves a truncated part at `destination`; after a failure nothing is left there either.
[[nodiscard]] std::expected<bool, Failure> convert(const TrackFile& track, const PlannedPart& part,
                                                   const std::filesystem::path& destination);

// Writes the stretch from `fromSeconds` to `toSeconds` (clipped to the track) as a 16 kHz mono
// 16-bit WAV file, put in place the same way. An empty window is `conversionFailed` and touches
// no file. A clip of silence is still written.
[[nodiscard]] std::expected<void, Failure> cutClip(const TrackFile& track, double fromSeconds, double toSeconds,
                                                   const std::filesystem::path& destination);

// Hands `each` the samples of `count` frames from `firstFrame`, scaled to -1…1, at most one
// second at a time. A file that ends early gives what it holds, without failing.
[[nodiscard]] std::expected<void, Failure> read(const TrackFile& track, std::int64_t firstFrame, std::int64_t count,
                                                const std::function<void(std::span<const float>)>& each);

}  // namespace AudioParts

}  // namespace tallowmere
