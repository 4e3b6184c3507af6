#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// The request of this computer to one of the account's computers for the account key, while it
// is under way (`AccountApproval::startApproval` and what follows); in memory only.
struct PendingApprovalRequest {
  ApprovalTicket ticket;
  ApprovalRequester requester;
  std::optional<std::string> typedCode;
  std::optional<base::Bytes> provenOffer;  // B of the offer the last proof answered
  std::int64_t retriedAt = 0;              // the wrong-code count of the last new keys
  bool unreachableLogged = false;
  std::optional<base::Bytes> unsentProof;  // M1 whose post did not reach the service
};

}  // namespace tallowmere
