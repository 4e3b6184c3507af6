#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesRecords.hpp"

namespace tallowmere {

// The guard every approval operation of the double runs under its lock: the approval must be in
// one of the states the operation accepts. Otherwise it is refused by the state it is in: spent
// (delivered) 410 "approval.spent", run out 410 "approval.expired", ended otherwise 409
// "approval.ended", anything else 409 "approval.state". Changes nothing.
ServiceDone requireApprovalState(const RulesApproval& approval, const std::vector<ApprovalState>& accepted);

// Ends the approval for the reason, dropping the exchange's values (A, offer, M1, grant).
void endApprovalRecord(RulesApproval& approval, std::string reason);
// The same drop on delivery, which clears the end reason.
void deliverApprovalRecord(RulesApproval& approval);
// A wrong code counted on a proving approval: back to `retrying` with the exchange's values gone,
// or ended with "wrong_codes" at the third.
void countWrongApprovalCode(RulesApproval& approval);

// The device kinds that approve requests, sign other computers in and hand over to the web: the
// service's own computers, "mac", and this program's, "linux".
bool isApprovingDeviceKind(std::string_view kind);

// The orders of the double's lists. Pending approvals: oldest request first. Devices: first seen
// first, then by the id's standard text (its bytes from the first). Both sorts are stable.
struct PendingApprovalEntry {
  base::UUID id;
  RulesMoment createdAt;
  bool operator==(const PendingApprovalEntry&) const = default;
};
void orderPendingApprovals(std::vector<PendingApprovalEntry>& approvals);

struct ListedDeviceEntry {
  base::UUID id;
  RulesMoment firstSeenAt;
  bool operator==(const ListedDeviceEntry&) const = default;
};
void orderDevices(std::vector<ListedDeviceEntry>& devices);

}  // namespace tallowmere
