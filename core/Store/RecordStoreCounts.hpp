#pragma once

#include <cstdint>
#include <optional>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The store's figures for diagnostics: how many rows of each kind, never a row's content.
// "Live" means not tombstoned.
struct RecordStoreCounts {
  std::int64_t schemaVersion = 0;
  std::optional<marlowgate::Timestamp> lastReconciledAt;
  std::int64_t records = 0;
  std::int64_t recordsMissing = 0;
  std::int64_t recordsDeleted = 0;
  std::int64_t people = 0;
  std::int64_t series = 0;
  std::int64_t projects = 0;
  std::int64_t places = 0;
  std::int64_t photos = 0;
  std::int64_t shares = 0;
  std::int64_t indexedTranscripts = 0;
  std::int64_t filesSetAside = 0;
  std::int64_t devices = 0;
  std::int64_t events = 0;
  std::int64_t images = 0;
  std::int64_t peopleDeleted = 0;
  std::int64_t peopleMerged = 0;
  std::int64_t userNameStale = 0;

  bool operator==(const RecordStoreCounts&) const = default;
};

}  // namespace tallowmere
