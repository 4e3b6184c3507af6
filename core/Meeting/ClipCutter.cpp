/*
 * Works out a short stretch around a moment and mixes that stretch of several tracks into one
 * file. `window` is arithmetic only; `cut` takes such a window, gets each track's samples through
 * `read`, sums them in one buffer and hands it to `write`. One unreadable track fails the whole
 * cut, while a track with no samples in the window is skipped.
 */
#include "core/Meeting/ClipCutter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Transcription/Audio/RateConverter.hpp"

namespace tallowmere::ClipCutter {

Window window(double moment, double length, std::span<const RecordingDetails::Cut> cuts) {
  double start = std::max(moment - secondsBefore, 0.0);
  double end = std::min(moment + secondsAfter, length);
  const double firstStart = start, firstEnd = end;
  // Each cut can only narrow the window, so their order does not matter. With the moment at 100 s
  // and cuts at 97 and 101, the first window 94 to 102 becomes 97 to 101.
  for (const auto& cut : cuts) {
    const double at = cut.at.value;
    // A cut exactly at the moment counts as before it, so the window then starts at the moment.
    if (firstStart <= at && at <= moment) start = std::max(start, at);
    if (moment < at && at < firstEnd) end = std::min(end, at);
  }
  // A moment far past the end gives an empty window, not a negative one: moment 20 in 10 s has
  // start 14 and end 10, returned as 14 to 14.
  return {start, std::max(end, start)};
}

namespace {

std::int64_t nearest(double value) { return std::int64_t(std::llround(value)); }

// The track's samples in the window, at the track's own rate. Only the window is read.
std::expected<std::vector<float>, Failure> readWindow(const TrackFile& track, Window window) {
  // Facts of a damaged file must not turn into a huge or undefined frame number.
  if (!(track.sampleRate >= CAFWriter::lowestSampleRate && track.sampleRate <= CAFWriter::highestSampleRate))
    return std::unexpected(Failure::trackUnreadable);
  const std::int64_t first = nearest(window.start * track.sampleRate);
  // A track that stops early gives fewer samples, or none when it ends before the window.
  const std::int64_t last = std::min(track.frames, nearest(window.end * track.sampleRate));
  std::vector<float> samples;
  if (first >= last) return samples;
  // Read in one-second chunks straight from the window's first frame: never the whole track.
  const auto read = AudioParts::read(track, first, last - first, [&](std::span<const float> chunk) {
    samples.insert(samples.end(), chunk.begin(), chunk.end());
  });
  if (!read) return std::unexpected(Failure::trackUnreadable);
  return samples;
}

std::expected<std::vector<float>, Failure> read(const TrackFile& track, Window window) {
  auto samples = readWindow(track, window);
  if (!samples || samples->empty() || track.sampleRate == sampleRate) return samples;
  // The converter takes whole rates, so a fractional one is refused rather than rounded into a
  // slight change of speed.
  const double rate = std::round(track.sampleRate);
  if (rate != track.sampleRate) return std::unexpected(Failure::trackUnreadable);
  // The whole window in one pass, then what the filter still holds.
  auto converter = RateConverter::make(int(rate), int(sampleRate));
  if (!converter) return std::unexpected(Failure::trackUnreadable);
  auto converted = converter->convert(*samples);
  const auto rest = converter->drain();
  // Checked after both calls, so a failure while draining counts too.
  if (converter->failed()) return std::unexpected(Failure::trackUnreadable);
  converted.insert(converted.end(), rest.begin(), rest.end());
  return converted;
}

std::expected<void, Failure> write(const std::vector<float>& mix, const std::filesystem::path& into) {
  (void)base::files::makeFolders(into.parent_path());
  (void)base::files::removeItem(into);
  if (into.extension() != ".caf") return std::unexpected(Failure::couldNotWrite);
  // Written beside the destination and renamed over it, so no half clip is ever at `into`.
  const auto partial = std::filesystem::path(into).concat(".partial");
  auto writer = CAFWriter::create(partial, sampleRate);
  if (!writer) return std::unexpected(Failure::couldNotWrite);
  std::vector<std::int16_t> pcm(mix.size());
  std::transform(mix.begin(), mix.end(), pcm.begin(), [](float s) { return TrackWriter::toPCM16(s); });
  // The order matters: the file is finished before it is moved, and the first failing step skips
  // the rest.
  const bool written = (*writer)->append(pcm).has_value() && (*writer)->finish().has_value() &&
                       base::files::moveItem(partial, into).has_value();
  if (!written) {
    (void)base::files::removeItem(partial);
    return std::unexpected(Failure::couldNotWrite);
  }
  return {};
}

}  // namespace

std::expected<void, Failure> cut(std::span<const TrackFile> tracks, Window window, const std::filesystem::path& into) {
  // Written as a negation so that a NaN bound is refused as well.
  if (!(window.end - window.start > shortestWindow)) return std::unexpected(Failure::nothingToCut);
  const auto frames = std::size_t(nearest((window.end - window.start) * sampleRate));
  std::vector<float> mix(frames, 0.0f);
  bool heard = false;
  for (const auto& track : tracks) {
    auto samples = read(track, window);
    if (!samples) return std::unexpected(samples.error());
    if (samples->empty()) continue;
    heard = true;
    // Rounding and conversion can leave a track slightly longer or shorter than the mix; the
    // surplus is dropped and a gap stays silent.
    for (std::size_t i = 0; i < std::min(frames, samples->size()); ++i) mix[i] += (*samples)[i];
  }
  if (!heard) return std::unexpected(Failure::nothingToCut);
  // Clamped only after the last track: 0.8 + 0.7 - 0.6 gives 0.9, but clamping after each one
  // would give 0.4.
  for (float& sample : mix) sample = std::clamp(sample, -1.0f, 1.0f);
  return write(mix, into);
}

}  // namespace tallowmere::ClipCutter
