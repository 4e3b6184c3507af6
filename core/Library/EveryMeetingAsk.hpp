#pragma once

#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// The sender of a received record asks to share every meeting, and the ask waits for an answer.
struct EveryMeetingAsk {
  base::UUID agreementID;  // what the answer acts on
  // The sender as pinned in this library; the name the record came under only when the sender
  // is pinned to no person here, so that a share cannot pose under another person's name.
  std::string name;
  bool operator==(const EveryMeetingAsk&) const = default;
};

}  // namespace tallowmere
