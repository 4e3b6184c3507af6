/*
 * Decides whether an approval may be acted on, moves it between states in place, and sorts the
 * lists of approvals and devices. The guard only reads and answers, while the functions that
 * change an approval overwrite its state without looking at it, so the guard has to pass first.
 * Nothing here locks or looks up a record; callers pass in the one they hold.
 */
#include "core/ServiceRules/ApprovalRules.hpp"

#include <algorithm>
#include <utility>

#include "core/ServiceRules/AccountRules.hpp"

namespace tallowmere {

ServiceDone requireApprovalState(const RulesApproval& approval, const std::vector<ApprovalState>& accepted) {
  if (std::ranges::find(accepted, approval.state) != accepted.end()) return {};
  // Reached only when the state is not in `accepted`, so an operation that accepts `ended` gets
  // past even an expired approval.
  switch (approval.state) {
    case ApprovalState::delivered:
      return rulesRefusal(410, "approval.spent");
    case ApprovalState::ended:
      if (approval.endedReason == "expired") return rulesRefusal(410, "approval.expired");
      return rulesRefusal(409, "approval.ended");
    default:
      return rulesRefusal(409, "approval.state");
  }
}

void endApprovalRecord(RulesApproval& approval, std::string reason) {
  approval.state = ApprovalState::ended;
  approval.endedReason = std::move(reason);
  approval.srpA.reset();
  approval.offer.reset();
  approval.srpM1.reset();
  approval.grant.reset();
}

void deliverApprovalRecord(RulesApproval& approval) {
  approval.state = ApprovalState::delivered;
  approval.endedReason.reset();
  approval.srpA.reset();
  approval.offer.reset();
  approval.srpM1.reset();
  approval.grant.reset();
}

void countWrongApprovalCode(RulesApproval& approval) {
  approval.wrongCodes += 1;
  // Nothing here lowers the count, so wrong codes add up across retries: the first two lead to
  // `retrying`, the third ends the approval.
  if (approval.wrongCodes >= DeviceApproval::maximumWrongCodes) {
    endApprovalRecord(approval, "wrong_codes");
    return;
  }
  approval.state = ApprovalState::retrying;
  approval.srpA.reset();
  approval.srpM1.reset();
  approval.offer.reset();
}

bool isApprovingDeviceKind(std::string_view kind) { return kind == "mac" || kind == "linux"; }

void orderPendingApprovals(std::vector<PendingApprovalEntry>& approvals) {
  std::ranges::stable_sort(approvals, {}, &PendingApprovalEntry::createdAt);
}

void orderDevices(std::vector<ListedDeviceEntry>& devices) {
  // The id's text is upper-case hexadecimal of its bytes in order, so its bytes compare alike.
  std::ranges::stable_sort(devices, [](const ListedDeviceEntry& a, const ListedDeviceEntry& b) {
    // The id decides only between equal times.
    if (a.firstSeenAt != b.firstSeenAt) return a.firstSeenAt < b.firstSeenAt;
    return a.id.bytes < b.id.bytes;
  });
}

}  // namespace tallowmere
