/*
 * Reduces raw measurements, file extensions and sync failures to the coarse values that usage
 * events carry. The functions keep no state and do not call each other. The bucket functions test
 * rising, strict limits, so the order of their tests matters: each line relies on those above it
 * having taken the smaller values.
 */
#include "core/Events/EventWords.hpp"
#include "base/Text.hpp"

#include <cmath>
#include <cstdint>

namespace tallowmere::usage {

// Any failure other than unreachable counts as refused, so a new SyncFailure case would land there
// without a compile error.
ErrorCode error(SyncFailure failure) {
  return failure == SyncFailure::unreachable ? ErrorCode::syncUnreachable : ErrorCode::syncRefused;
}

LengthBucket lengthBucket(double seconds) {
  const double minutes = seconds / 60;
  if (minutes < 1) return LengthBucket::underOneMinute;
  if (minutes < 5) return LengthBucket::oneToFive;
  if (minutes < 15) return LengthBucket::fiveToFifteen;
  if (minutes < 30) return LengthBucket::fifteenToThirty;
  if (minutes < 60) return LengthBucket::thirtyToSixty;
  if (minutes < 120) return LengthBucket::sixtyToOneTwenty;
  // Every comparison with NaN is false, which is how one falls through to here.
  return LengthBucket::overOneTwenty;  // also a length that is not a number
}

std::int64_t wholeMinutes(double seconds) {
  // Negated so that NaN, for which seconds > 0 is false, gives 0 as well.
  if (!(seconds > 0)) return 0;
  // 60 seconds gives 1 and 61 seconds gives 2.
  const double minutes = std::ceil(seconds / 60);
  // Callers pass the finite lengths of recordings; anything beyond the integer range is held at its edge.
  if (!(minutes < 9.2e18)) return INT64_MAX;
  return static_cast<std::int64_t>(minutes);
}

SizeBucket sizeBucket(std::int64_t bytes) {
  if (bytes < 10'000'000) return SizeBucket::under10MB;
  if (bytes < 100'000'000) return SizeBucket::under100MB;
  if (bytes < 500'000'000) return SizeBucket::under500MB;
  if (bytes < 2'000'000'000) return SizeBucket::under2GB;
  return SizeBucket::over2GB;
}

// The upTo cases exclude their own bound: exactly 1'000'000'000 bytes is upTo5GB.
RecordingSizeBucket recordingSizeBucket(std::int64_t bytes) {
  if (bytes < 100'000'000) return RecordingSizeBucket::under100MB;
  if (bytes < 1'000'000'000) return RecordingSizeBucket::upTo1GB;
  if (bytes < 5'000'000'000) return RecordingSizeBucket::upTo5GB;
  return RecordingSizeBucket::over5GB;
}

ShareSizeBucket shareSizeBucket(std::int64_t bytes) {
  if (bytes < 1'000'000) return ShareSizeBucket::under1MB;
  if (bytes < 10'000'000) return ShareSizeBucket::upTo10MB;
  if (bytes < 100'000'000) return ShareSizeBucket::upTo100MB;
  return ShareSizeBucket::over100MB;
}

// An extension passed with its dot, or an empty one, ends as other.
ImportedKind importedKind(std::string_view extension) {
  const std::string lower = base::lowerCased(extension);
  if (lower == "m4a" || lower == "aac") return ImportedKind::m4a;
  if (lower == "mp3") return ImportedKind::mp3;
  if (lower == "wav") return ImportedKind::wav;
  if (lower == "aif" || lower == "aiff") return ImportedKind::aiff;
  if (lower == "caf") return ImportedKind::caf;
  if (lower == "mp4" || lower == "m4v") return ImportedKind::mp4;
  if (lower == "mov") return ImportedKind::mov;
  return ImportedKind::other;
}

}  // namespace tallowmere::usage
