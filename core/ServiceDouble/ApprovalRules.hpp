#pragma once

#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceDouble/DoubleRecords.hpp"

namespace tallowmere {

// The guard every approval operation of the double runs under its lock: the approval must be in
// one of the states the operation accepts. Otherwise it is refused by the state it is in: spent
// (delivered) 410 "approval.spent", run out 410 "approval.expired", ended otherwise 409
// "approval.ended", anything else 409 "approval.state". Changes nothing.
ServiceDone requireApprovalState(const DoubleApproval& approval, const std::vector<ApprovalState>& accepted);

// The orders of the double's lists. Pending approvals: oldest request first. Devices: first seen
// first, then by the id's standard text (its bytes from the first). Both sorts are stable.
struct PendingApprovalEntry {
  base::UUID id;
  DoubleMoment createdAt;
  bool operator==(const PendingApprovalEntry&) const = default;
};
void orderPendingApprovals(std::vector<PendingApprovalEntry>& approvals);

struct ListedDeviceEntry {
  base::UUID id;
  DoubleMoment firstSeenAt;
  bool operator==(const ListedDeviceEntry&) const = default;
};
void orderDevices(std::vector<ListedDeviceEntry>& devices);

}  // namespace tallowmere
