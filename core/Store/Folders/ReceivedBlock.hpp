#pragma once

#include <optional>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/Shares/RecordReceived.hpp"

namespace tallowmere {

// The received-share columns a record's details carry; nothing for the account's own records.
inline std::optional<RecordReceived> receivedBlock(const RecordingDetails& details) {
  if (!details.received) return std::nullopt;
  const auto& r = *details.received;
  return RecordReceived{r.shareID, r.fromAccountID, r.sharedAt, r.how, r.from};
}

}  // namespace tallowmere
