/*
 * Searches the segments at most twice with one helper and two length tests: the second search runs
 * only when no segment fits the limits, and only its result may be cut short.
 */
#include "core/Transcription/Audio/ClipPicker.hpp"

#include <algorithm>

namespace tallowmere {

namespace {

// The longest segment that passes `fits`, the earliest of equal lengths.
template <typename Fits>
const TranscriptionResult::Segment* longest(const std::vector<TranscriptionResult::Segment>& segments, Fits fits) {
  const TranscriptionResult::Segment* best = nullptr;
  for (const auto& segment : segments) {
    const double length = segment.end.value - segment.start.value;
    // The strict comparison keeps the earlier of two equal lengths.
    if (fits(length) && (!best || length > best->end.value - best->start.value)) best = &segment;
  }
  return best;
}

}  // namespace

std::optional<ClipPicker::Pick> ClipPicker::pick(const std::vector<TranscriptionResult::Segment>& segments,
                                                 double minimumSeconds, double maximumSeconds) {
  if (auto* within = longest(segments, [&](double l) { return minimumSeconds <= l && l <= maximumSeconds; }))
    return Pick{within->start.value, within->end.value};
  // With a maximum of 9.5, a segment from 100 to 120 ends at 109.5, while one from 4 to 6.5 keeps
  // its own end.
  if (auto* longer = longest(segments, [](double l) { return l >= 2; }))
    return Pick{longer->start.value, std::min(longer->start.value + maximumSeconds, longer->end.value)};
  return std::nullopt;
}

}  // namespace tallowmere
