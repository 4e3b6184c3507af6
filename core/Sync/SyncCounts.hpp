#pragma once

#include <cstdint>
#include <optional>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The record sync's figures for the settings and the diagnostics.
struct SyncCounts {
  std::int64_t pendingUploads = 0;
  std::int64_t conflictsKept = 0;
  std::int64_t revisionBehind = 0;
  std::int64_t imagesPending = 0;
  std::int64_t imagesTooLarge = 0;
  std::int64_t recordsWithoutTranscript = 0;
  std::int64_t imagesMissing = 0;
  std::int64_t objectsUnreadable = 0;
  std::int64_t deletionsUnproved = 0;
  std::int64_t deletionsHeld = 0;  // read from the store whenever the counts are read
  std::int64_t deletionsKept = 0;  // likewise
  std::int64_t olderVersionsRefused = 0;
  std::optional<marlowgate::Timestamp> lastSuccessAt{};
  std::int64_t passesLastHour = 0;
  std::int64_t emptyPassesLastHour = 0;
  std::optional<marlowgate::Timestamp> lastPassAt{};
  std::int64_t lastPassMilliseconds = 0;
  bool operator==(const SyncCounts&) const = default;
};

// What one pass moved; every step of the pass counts into the same value.
struct SyncPassOutcome {
  std::int64_t sent = 0;
  std::int64_t received = 0;
  std::int64_t images = 0;  // among those sent and received
  std::int64_t conflictsKept = 0;

  bool didAnything() const { return sent + received + conflictsKept > 0; }
  bool operator==(const SyncPassOutcome&) const = default;
};

}  // namespace tallowmere
