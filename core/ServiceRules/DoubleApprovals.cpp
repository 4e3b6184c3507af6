/*
 * Shows what the fake service keeps about device approvals and holds the scripted device that can
 * answer them. The readers copy tables out under the service's lock, so a caller's copy does not
 * follow later changes. A script must be set before its device can be signed in.
 */
#include "core/ServiceRules/DoubleApprovals.hpp"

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
#include "core/ServiceRules/FakeService.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"

namespace tallowmere {

namespace {

// What the scripted device calls itself: a computer of this program's kind.
constexpr std::string_view fakeDevicesScriptKind = "linux";
constexpr std::string_view fakeDevicesScriptModel = "ThinkPad X1 Carbon";

}  // namespace

std::vector<DoubleNotice> DoubleApprovals::noticesSent() const {
  std::lock_guard held(service_.lock_);
  return service_.tables_.notices;
}

// Gives one run of bytes for each approval, in the table's order. The token hash and public key
// are there from the start; the offer, the proofs and the grant are added only where present, so
// an approval with none of them yields just the hash followed by the key.
std::vector<base::Bytes> DoubleApprovals::approvalBytes() const {
  std::lock_guard held(service_.lock_);
  std::vector<base::Bytes> kept;
  for (const auto& [id, approval] : service_.tables_.approvals) {
    base::Bytes bytes = approval.tokenHash;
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

std::map<std::string, DoubleHandover> DoubleApprovals::handovers() const {
  std::lock_guard held(service_.lock_);
  return service_.tables_.madeHandovers;
}

void DoubleApprovals::setScriptedApprover(std::shared_ptr<ScriptedApprover> script) {
  std::lock_guard held(service_.lock_);
  service_.tables_.approverScript = std::move(script);
}

// Hands out shared ownership: the script lives on for its holder even if another replaces it, but
// the lock guards only the pointer, not later use of the script.
std::shared_ptr<ScriptedApprover> DoubleApprovals::scriptedApprover() const {
  std::lock_guard held(service_.lock_);
  return service_.tables_.approverScript;
}

void DoubleApprovals::signInScriptedApprover(const std::string& email) {
  std::lock_guard held(service_.lock_);
  const auto& script = service_.tables_.approverScript;
  const DoubleAccount* account = service_.accountAt(email);
  // Without a script there is no device id, and without an account nobody to sign in, so either
  // lack leaves everything as it was.
  if (!script || !account) return;
  ServiceDevice device{script->deviceID(), std::string(fakeDevicesScriptKind), std::nullopt, std::nullopt,
                       std::string(fakeDevicesScriptModel)};
  (void)service_.rules().makeSession(account->id, device, false);
}

}  // namespace tallowmere
