#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What the people screen shows of one person: derived from the store's rows, never stored.
struct PersonEntry {
  base::UUID id;
  std::string name;
  bool isUser = false;
  std::vector<base::UUID> recordIDs;  // every record the person is linked to, newest start first
  std::int64_t spokeIn = 0;           // records where the person spoke (speaker or user)
  std::int64_t onListIn = 0;          // records where the person is on the attendee list
  std::optional<marlowgate::Timestamp> last;
  double seconds = 0;
  bool hasVoice = false;

  std::int64_t records() const { return std::int64_t(recordIDs.size()); }
  bool operator==(const PersonEntry&) const = default;
};

}  // namespace tallowmere
