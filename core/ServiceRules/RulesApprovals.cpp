/*
 * Gives out copies of what the account tables hold about approvals: the notices, each approval's
 * bytes run together, and the hand-overs. Each method takes the gate's lock for the whole of its
 * copying and returns by value, so the caller gets a snapshot that it can read without the lock.
 */
#include "core/ServiceRules/RulesApprovals.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/DevicesWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ApprovalRules.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

std::vector<RulesNotice> RulesApprovals::noticesSent() const {
  std::lock_guard held(gate_.lock());
  return host_.accountTables().notices;
}

std::vector<base::Bytes> RulesApprovals::approvalBytes() const {
  std::lock_guard held(gate_.lock());
  std::vector<base::Bytes> kept;
  for (const auto& [id, approval] : host_.accountTables().approvals) {
    base::Bytes bytes = approval.tokenHash;
    // Fields are appended with no lengths or separators, so the result cannot be split back into
    // them. An optional field that is absent adds nothing.
    const auto add = [&](const base::Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); };
    if (approval.srpA) add(*approval.srpA);
    add(approval.publicKey);
    if (approval.offer) {
      add(approval.offer->salt);
      add(approval.offer->srpB);
      add(approval.offer->publicKey);
    }
    if (approval.srpM1) add(*approval.srpM1);
    if (approval.grant) {
      add(approval.grant->srpM2);
      add(approval.grant->sealedAccountKey);
      add(approval.grant->nonce);
    }
    kept.push_back(std::move(bytes));
  }
  return kept;
}

std::map<std::string, RulesHandover> RulesApprovals::handovers() const {
  std::lock_guard held(gate_.lock());
  return host_.accountTables().madeHandovers;
}

}  // namespace tallowmere
