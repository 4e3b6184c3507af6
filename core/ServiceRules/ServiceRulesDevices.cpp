// The double's device list, signing a device out, and the account key left for the web
// application; and the scripted approving device that plays a signed-in computer by itself.

#include <mutex>

#include "core/Service/DevicesWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ApprovalRules.hpp"
#include "core/ServiceRules/RulesWebReading.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Lists an account's devices, signs a device out, stores a sealed account key under a fresh code,
// and plays the approving device from a script. The three calls log the request through `gate_`,
// then hold its lock while they read and change the tables of `host_`. `scriptOffer` moves an
// approval from waiting to offered, and `scriptCheck` moves one from proving to approved. Both
// leave the approval as it is in any other state or when no script is set, and neither takes the
// lock itself.
constexpr std::size_t fakeDevicesSealedKeyBytes = 48;
constexpr std::size_t fakeDevicesNonceBytes = 12;

}  // namespace

ServiceResult<std::vector<AccountDevice>> RulesApprovals::devices(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/devices", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // A device is listed only while a session names it; the set also folds several sessions of one
  // device into one entry.
  std::set<base::UUID> signedIn;
  for (const auto& [token, session] : host_.accountTables().sessions)
    if (session.accountID == who->accountID) signedIn.insert(session.deviceID);

  const RulesMoment at = gate_.now();
  std::vector<ListedDeviceEntry> order;
  for (const auto& [id, device] : host_.accountTables().devices) {
    if (device.accountID != who->accountID || !signedIn.contains(id)) continue;
    auto facts = host_.accountTables().deviceFacts.find(id);
    // A device without recorded facts counts as first seen now, so that `orderDevices` has a
    // moment for each entry.
    order.push_back(
        ListedDeviceEntry{id, facts == host_.accountTables().deviceFacts.end() ? at : facts->second.firstSeen});
  }
  orderDevices(order);
  std::vector<AccountDevice> listed;
  for (const auto& entry : order) {
    AccountDevice device;
    device.id = entry.id;
    // `at` finds its row: the ids were read from this same table, and the lock has been held
    // since.
    device.kind = host_.accountTables().devices.at(entry.id).kind;
    device.firstSeenAt = entry.firstSeenAt;
    // The moment of this call, the same for each listed device, not a stored time.
    device.lastSeenAt = at;
    if (auto facts = host_.accountTables().deviceFacts.find(entry.id);
        facts != host_.accountTables().deviceFacts.end()) {
      device.model = facts->second.model;
      device.approvedBy = facts->second.approvedBy;
      device.approvedAt = facts->second.approvedAt;
    }
    device.current = entry.id == who->deviceID;
    listed.push_back(std::move(device));
  }
  return listed;
}

ServiceDone RulesApprovals::signOutDevice(const std::string& accessToken, const base::UUID& deviceID) {
  if (auto logged = gate_.take("DELETE", "/v1/devices/" + Wire::idText(deviceID) + "/sessions", std::nullopt); !logged)
    return logged;
  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // A device that is not found among the caller's own answers 404.
  auto* device = ownRow(host_.accountTables().devices, deviceID, who->accountID);
  if (!device) return rulesRefusal(404, "request.not_found");
  // The caller's own device is not spared: signing out oneself ends one's own session too.
  host_.accountTables().sessions.eraseIf([&](const auto& entry) { return entry.second.deviceID == deviceID; });
  // The device's row stays in its table; with no session left to name it, `devices` leaves it out.
  return {};
}

ServiceResult<std::string> RulesApprovals::makeHandover(const std::string& accessToken,
                                                        const base::Bytes& sealedAccountKey, const base::Bytes& nonce,
                                                        const std::optional<base::UUID>& recordID) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/handovers", Wire::handoverMake(sealedAccountKey, nonce, recordID)); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  // Comes before the token is looked at, so while the knob is on even an unknown token gets this
  // 404.
  if (gate_.ruleKnobs().refusesHandovers()) return rulesRefusal(404, "request.not_found");
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  auto device = host_.accountTables().devices.find(who->deviceID);
  if (device == host_.accountTables().devices.end() || !isApprovingDeviceKind(device->second.kind))
    return rulesRefusal(404, "request.not_found");
  // Both lengths must match exactly, and they are judged only after the caller and its device,
  // whose refusals therefore come first.
  if (sealedAccountKey.size() != fakeDevicesSealedKeyBytes || nonce.size() != fakeDevicesNonceBytes)
    return rulesRefusal(400, "request.invalid");
  // Room is made before the new entry goes in, so the new one cannot be among those dropped for
  // it.
  makeRoomForHandover(host_.accountTables().madeHandovers, who->accountID, gate_.now());
  std::string code = rulesToken();
  // The table is keyed by the digest and the code itself leaves only in the answer, so a lookup
  // must digest the code it is given.
  host_.accountTables().madeHandovers[tokenDigest(code)] =
      RulesHandover{who->accountID, sealedAccountKey, nonce, recordID, gate_.now()};
  return code;
}

void ServiceRules::scriptOffer(const base::UUID& id) {
  const auto script = knobs_->approver();
  auto entry = tables_.approvals.find(id);
  if (!script || entry == tables_.approvals.end() || entry->second.state != ApprovalState::waiting) return;
  RulesApproval& approval = entry->second;
  // A refusing script ends the approval and leaves a notice; no approver is made for it.
  if (script->refuses()) {
    endApprovalRecord(approval, "not_me");
    RulesAccount* account = rules().accountWithID(approval.accountID);
    // The hook is not told: nobody called a route that would have mailed it.
    tables_.notices.push_back(RulesNotice{account ? account->email : std::string(), approval.device.kind});
    return;
  }
  // Approvers are kept by approval id because `scriptCheck` must meet the same object that made
  // the offer. A second call for the same id reuses it.
  auto& approvers = script->approvers();
  auto approver = approvers.find(id);
  if (approver == approvers.end()) approver = approvers.emplace(id, ApprovalApprover(id, script->code())).first;
  auto offer = approver->second.offer();
  // Without an offer the approval stays waiting, with none of its fields touched.
  if (!offer) return;
  approval.offer = std::move(*offer);
  approval.approver = script->deviceID();
  approval.state = ApprovalState::offered;
}

void ServiceRules::scriptCheck(const base::UUID& id) {
  const auto script = knobs_->approver();
  auto entry = tables_.approvals.find(id);
  if (!script || entry == tables_.approvals.end() || entry->second.state != ApprovalState::proving) return;
  RulesApproval& approval = entry->second;
  auto approver = script->approvers().find(id);
  // An approval this script has no approver for, or one whose SRP values are not both there, stays
  // in proving and counts no wrong code.
  if (approver == script->approvers().end() || !approval.srpM1 || !approval.srpA) return;
  auto grant = approver->second.approve(*approval.srpM1, *approval.srpA, approval.publicKey, script->accountKey(),
                                        approval.accountID);
  if (grant) {
    approval.grant = std::move(*grant);
    approval.state = ApprovalState::approved;
    return;
  }
  // Reached only when the approver was asked and gave no grant, so just a failed proof counts as a
  // wrong code.
  countWrongApprovalCode(approval);
}

}  // namespace tallowmere
