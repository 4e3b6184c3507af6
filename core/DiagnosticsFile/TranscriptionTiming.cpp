/*
 * Turns finished transcription parts into speeds, sorts them into four groups by audio length and
 * sums each group up by its median and spread. summarise collects the speeds, orders each group
 * and then calls quantile, which relies on that order.
 */
#include "core/DiagnosticsFile/TranscriptionTiming.hpp"

#include <algorithm>
#include <cmath>

#include "core/DiagnosticsFile/DiagnosticsWriting.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

using TimingKind = TranscriptionTiming::Kind;

// The full test comes first: a part as long as its track's part length is a full part.
TimingKind timingKindOf(double length, double partSeconds) {
  // With a part length of 600 s, a 600 s part is full although it is under 900. A part length of 0
  // skips this test.
  if (partSeconds > 0 && length >= partSeconds) return TimingKind::full;
  if (length < 300) return TimingKind::underFive;
  if (length < 900) return TimingKind::fiveToFifteen;
  return TimingKind::fifteenToFull;
}

}  // namespace

double TranscriptionTiming::quantile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  // For 1, 2, 4, 8 and fraction 0.5, x is 1.5, halfway between 2 and 4, giving 3. The fraction
  // must lie within 0 to 1, or the indexes leave the list.
  double x = fraction * static_cast<double>(sorted.size() - 1);
  auto i = static_cast<std::size_t>(std::floor(x));
  auto j = static_cast<std::size_t>(std::ceil(x));
  return sorted[i] + (x - static_cast<double>(i)) * (sorted[j] - sorted[i]);
}

TranscriptionTiming TranscriptionTiming::summarise(const std::vector<TranscriptionResult>& results) {
  std::array<std::vector<double>, 4> rates;
  for (const auto& result : results) {
    if (result.engine != TranscriptionEngine::openAI) continue;
    for (const auto& track : result.tracks)
      for (const auto& part : track.parts) {
        if (part.state != TranscriptionResult::PartState::done || !part.waitSeconds) continue;
        double wait = part.waitSeconds->value;
        double length = part.length.value;
        // Written as negations so that NaN is dropped too; a zero wait would spoil the division
        // below.
        if (!(wait > 0) || !(length > 0)) continue;
        rates[static_cast<std::size_t>(timingKindOf(length, track.partSeconds.value))].push_back(length / wait);
      }
  }
  TranscriptionTiming timing;
  for (TimingKind kind : base::allCases<TimingKind>()) {
    auto& speeds = rates[static_cast<std::size_t>(kind)];
    std::sort(speeds.begin(), speeds.end());
    Bucket bucket{std::string(base::toText(kind)), static_cast<std::int64_t>(speeds.size()), std::nullopt,
                  std::nullopt};
    // A smaller group still reports its count, but no median or spread.
    if (speeds.size() >= static_cast<std::size_t>(fewestForAFinding)) {
      bucket.medianRate = quantile(speeds, 0.5);
      bucket.spread = quantile(speeds, 0.75) - quantile(speeds, 0.25);
    }
    timing.partsCounted += bucket.parts;
    timing.buckets.push_back(std::move(bucket));
  }
  return timing;
}

void encode(marlowgate::ObjectWriter& out, const TranscriptionTiming::Bucket& bucket) {
  diagnostics::writing::fields(out, bucket);
}

void encode(marlowgate::ObjectWriter& out, const TranscriptionTiming& timing) {
  diagnostics::writing::fields(out, timing);
}

}  // namespace tallowmere
