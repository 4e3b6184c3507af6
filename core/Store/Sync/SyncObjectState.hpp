#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What this device knows of one synced object: never a byte of it.
struct SyncObjectState {
  SyncObjectKind kind = SyncObjectKind::details;
  base::UUID objectID;
  base::UUID recordID;
  std::optional<std::string> sentUpdatedAt;  // compared character for character, never parsed
  std::int64_t revision = 0;
  std::optional<marlowgate::Timestamp> pendingSince;
  std::optional<std::string> lastCode;
  bool isTombstone = false;  // deleted on the service (sent or received); never "still to be sent"

  // The row's id: the kind's word, "/", the object id's text.
  std::string key() const;
  bool operator==(const SyncObjectState&) const = default;
};

}  // namespace tallowmere
