// The double's device approval: it relays the exchange between a new computer and one of the
// account's signed-in computers, and keeps the service's rules on who may call which route in which
// state, the ten-minute life of a request, three wrong codes, and one delivery of the grant.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stop_token>

#include "base/EnumText.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountCodes.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ApprovalRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Relays a device approval between a new computer, which holds a request token, and a signed-in
// computer, which uses its access token. A request normally goes from waiting to offered, proving,
// approved and delivered, and a retry takes it back to waiting. Approver calls run through
// approverStep and requester calls through requesterStep; both log the call, take the lock, load
// the record with lockedApproval and check the token before the state may change. The new computer
// polls approval, and the poll that finds the grant makes the session and spends the request. The
// records live in the approvals table and are read and changed under the lock.
constexpr std::string_view fakeApprovalsPurpose = "device_approval";

std::string fakeApprovalsPath(const base::UUID& id, std::string_view suffix = {}) {
  return "/v1/approvals/" + Wire::idText(id) + std::string(suffix);
}

// The record keeps only the digest of the request token, so the token offered is hashed and the
// digests are compared.
bool fakeApprovalsTokenMatches(const RulesApproval& approval, const std::string& token) {
  return rulesDigest(base::bytesOf(token)) == approval.tokenHash;
}

}  // namespace

// Finds a request and ends it first if its time is up. Expiry has no timer: it is written when a
// call next looks the request up. An ended request is still returned, so callers must check the
// state themselves. The pointer leads into the table and may be used only while the lock is held.
ServiceResult<RulesApproval*> ServiceRules::lockedApproval(const base::UUID& id) {
  auto entry = tables_.approvals.find(id);
  if (entry == tables_.approvals.end()) return rulesRefusal(404, "approval.unknown");
  RulesApproval& approval = entry->second;
  const bool live = approval.state != ApprovalState::delivered && approval.state != ApprovalState::ended;
  // A request is expired at the exact moment of expiresAt, not just after it. Delivered and ended
  // ones are left alone, so they keep their state and reason.
  if (live && approval.expiresAt <= now_()) endApprovalRecord(approval, "expired");
  return &approval;
}

// Lets in a session on an approving kind of device, of the request's own account, and, once a
// computer has made an offer, on that computer only.
auto ServiceRules::approverSession(const RulesApproval& approval, const std::string& accessToken)
    -> ServiceResult<Caller> {
  auto who = caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  auto device = tables_.devices.find(who->deviceID);
  if (device == tables_.devices.end() || !isApprovingDeviceKind(device->second.kind))
    return rulesRefusal(404, "request.not_found");
  // A computer of another account gets the same answer as for an unknown ID.
  if (who->accountID != approval.accountID) return rulesRefusal(404, "approval.unknown");
  if (approval.approver && *approval.approver != who->deviceID) return rulesRefusal(409, "approval.taken");
  return who;
}

// Lets a test make a named approver call fail as if the service could not be reached.
ServiceDone ServiceRules::failIfScripted(const std::string& call) {
  if (!knobs_->takeApprovalCallFailure(call)) return {};
  return rulesUnreachable();
}

// Records the notice and also returns it, so that the caller can report it after letting go of the
// lock. If the account no longer exists, there is nobody to notify and nothing is recorded.
std::optional<RulesNotice> ServiceRules::noteNotMe(const RulesApproval& approval) {
  RulesAccount* account = rules().accountWithID(approval.accountID);
  if (!account) return std::nullopt;
  RulesNotice notice{account->email, approval.device.kind};
  tables_.notices.push_back(notice);
  return notice;
}

void ServiceRules::tellNoticeSent(const std::optional<RulesNotice>& notice) {
  if (notice) knobs_->noticeSent(notice->email, notice->deviceKind);
}

ServiceResult<base::UUID> RulesApprovals::approvalStart(const std::string& email) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/approvals/start", Wire::email(email)); !logged)
    return std::unexpected(logged.error());
  // The code is tied to this purpose, and requestApproval checks it against the same one.
  return sendCodeToAccount(gate_, host_, email, std::string(fakeApprovalsPurpose));
}

ServiceResult<ApprovalTicket> RulesApprovals::requestApproval(const base::UUID& challengeID, const std::string& code,
                                                              const ServiceDevice& device, const base::Bytes& srpA,
                                                              const base::Bytes& publicKey) {
  gate_.answerDelay();
  if (auto logged =
          gate_.take("POST", "/v1/approvals", Wire::approvalRequest(challengeID, code, device, srpA, publicKey));
      !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto email = gate_.rules().checkCode(challengeID, code, std::string(fakeApprovalsPurpose));
  if (!email) return std::unexpected(email.error());
  const RulesAccount* account = host_.accountAt(*email);
  // An account that is gone by now is answered with the wrong-code error.
  if (!account) return rulesRefusal(400, "account.code_wrong");

  const base::UUID id = base::UUID::random();
  std::string token = rulesToken();
  // The clock is read once, so the stored expiry and the one in the ticket are the same.
  const RulesMoment at = gate_.now();
  RulesApproval approval;
  approval.accountID = account->id;
  approval.createdAt = at;
  approval.expiresAt = at + std::chrono::seconds(ServiceRules::approvalSeconds);
  // The digest must be taken before the token is moved into the ticket, which is the one place the
  // token is handed out.
  approval.tokenHash = rulesDigest(base::bytesOf(token));
  approval.device = device;
  approval.srpA = srpA;
  approval.publicKey = publicKey;
  host_.accountTables().approvals[id] = std::move(approval);
  // The script gets only the ID, so the record has to be in the table first.
  host_.scriptOffer(id);
  return ApprovalTicket{id, std::move(token), at + std::chrono::seconds(ServiceRules::approvalSeconds)};
}

// Answers at once if a request is pending; otherwise it holds the call and looks again until one
// appears, the wait runs out, the holds are released or the caller stops.
ServiceResult<std::vector<PendingApproval>> RulesApprovals::pendingApprovals(const std::string& accessToken,
                                                                             std::int64_t wait, std::stop_token stop) {
  if (auto logged = gate_.take("GET", "/v1/approvals/pending", std::nullopt); !logged)
    return std::unexpected(logged.error());
  // The hold runs on the double's waits (the system's time unless a test injects its own), not
  // the double's clock, which tests move by hand.
  const std::shared_ptr<RulesWaits> waits = holds_.currentWaits();
  // A negative wait becomes 0, which gives one look and an immediate answer; a wait above the
  // longest allowed is cut to it.
  const auto deadline =
      waits->elapsed() + std::chrono::seconds(std::clamp<std::int64_t>(wait, 0, ServiceRules::longestApprovalWait));
  // The hold ends when the double releases its holds or when the caller stops, as a connection
  // closed by the caller would end it.
  std::stop_source woken;
  // Both callbacks pass their stop on to woken, the one token the sleep watches. A stop requested
  // earlier still counts, because the callback then runs as it is registered. woken is declared
  // before them so that it outlives them.
  std::stop_callback onHoldsReleased(holds_.holdsToken(), [&] { woken.request_stop(); });
  std::stop_callback onCallerStop(stop, [&] { woken.request_stop(); });
  while (true) {
    std::vector<PendingApproval> listed;
    {
      // The lock covers one look and is let go before the sleep; otherwise no other call could add
      // the request being waited for. The caller is checked again on each look, so a session that
      // ends during the hold is refused.
      std::lock_guard held(gate_.lock());
      auto who = gate_.caller(accessToken, false);
      if (!who) return std::unexpected(who.error());
      auto device = host_.accountTables().devices.find(who->deviceID);
      if (device == host_.accountTables().devices.end() || !isApprovingDeviceKind(device->second.kind))
        return rulesRefusal(404, "request.not_found");
      const RulesMoment at = gate_.now();
      std::vector<PendingApprovalEntry> order;
      for (const auto& [id, approval] : host_.accountTables().approvals) {
        if (approval.accountID != who->accountID || approval.expiresAt <= at) continue;
        // False while the request has no approver, since an empty optional equals no device.
        const bool mine = approval.approver == who->deviceID;
        // A waiting request is shown to every approving computer of the account; once offered or
        // proving, it is shown only to the one that made the offer.
        if (approval.state == ApprovalState::waiting ||
            (mine && (approval.state == ApprovalState::offered || approval.state == ApprovalState::proving)))
          order.push_back(PendingApprovalEntry{id, approval.createdAt});
      }
      orderPendingApprovals(order);
      for (const auto& entry : order) {
        const RulesApproval& approval = host_.accountTables().approvals.at(entry.id);
        listed.push_back(PendingApproval{entry.id, approval.device.kind, approval.device.model, approval.createdAt});
      }
    }
    bool released = false;
    {
      std::lock_guard held(gate_.lock());
      released = holds_.holdsReleased();
    }
    const auto left = deadline - waits->elapsed();
    // The caller's stop is checked first, so it wins even over a list that has entries.
    if (stop.stop_requested()) return std::unexpected(ServiceError{ServiceUnreachable{}});
    if (!listed.empty() || released || left <= RulesWaits::Duration::zero()) return listed;
    // The sleep is never longer than the time left: with 0.2 seconds to the deadline it lasts at
    // most 0.2, and the next pass then answers.
    waits->sleep(std::min<RulesWaits::Duration>(ServiceRules::approvalLook, left), woken.get_token());
  }
}

// One route serves both computers, told apart by the token. The request token gets the offer and
// later the grant; an approver's access token gets the device's details and the requester's proof
// values.
ServiceResult<ApprovalStatus> RulesApprovals::approval(const base::UUID& id, const std::string& token) {
  if (auto logged = gate_.take("GET", fakeApprovalsPath(id), std::nullopt); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto found = host_.lockedApproval(id);
  if (!found) return std::unexpected(found.error());
  RulesApproval& approval = **found;
  ApprovalStatus status;
  // The state is copied before delivery changes the record, so the poll that brings the grant
  // still reports approved.
  status.state = approval.state;
  status.wrongCodes = approval.wrongCodes;
  status.endedReason = approval.endedReason;

  if (fakeApprovalsTokenMatches(approval, token)) {
    switch (approval.state) {
      case ApprovalState::offered:
      case ApprovalState::proving:
        status.endedReason.reset();
        status.offer = approval.offer;
        return status;
      case ApprovalState::approved: {
        status.grant = approval.grant;
        host_.accountTables().approvedBy = approval.approver;
        status.session = gate_.rules().makeSession(approval.accountID, approval.device, false);
        // The grant must be copied and the session made before this step. From here on, the same
        // token gets 410, so the grant is handed out once.
        deliverApprovalRecord(approval);
        status.endedReason.reset();
        status.accountID = approval.accountID;
        if (RulesAccount* account = gate_.rules().accountWithID(approval.accountID)) status.email = account->email;
        return status;
      }
      case ApprovalState::delivered:
        return rulesRefusal(410, "approval.spent");
      // Waiting, retrying and ended requests answer with just the state, the count of wrong codes
      // and the reason for ending.
      default:
        return status;
    }
  }

  // Anything but the request token must be an approving computer's access token.
  if (auto who = host_.approverSession(approval, token); !who) return std::unexpected(who.error());
  status.deviceKind = approval.device.kind;
  status.deviceModel = approval.device.model;
  const auto state = approval.state;
  if (state == ApprovalState::waiting || state == ApprovalState::offered || state == ApprovalState::proving) {
    status.srpA = approval.srpA;
    status.publicKey = approval.publicKey;
  }
  // The proof is shown only while it awaits a check; outside proving it may belong to an earlier
  // round.
  if (state == ApprovalState::proving) status.srpM1 = approval.srpM1;
  return status;
}

// Shared path of the approver's calls. A scripted failure comes after the logging but before the
// lookup, so it leaves the request untouched. The step runs under the lock and must check the
// state itself, because ended requests get this far too.
template <typename T>
ServiceResult<T> RulesApprovals::approverStep(
    const std::string& accessToken, const base::UUID& id, std::string_view route,
    const std::optional<marlowgate::JSONObject>& body, const std::string& call,
    const std::function<ServiceResult<T>(RulesApproval&, const base::UUID&)>& step) {
  if (auto logged = gate_.take("POST", fakeApprovalsPath(id, route), body); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  if (auto failed = host_.failIfScripted(call); !failed) return std::unexpected(failed.error());
  auto found = host_.lockedApproval(id);
  if (!found) return std::unexpected(found.error());
  auto who = host_.approverSession(**found, accessToken);
  if (!who) return std::unexpected(who.error());
  return step(**found, who->deviceID);
}

ServiceDone RulesApprovals::offerApproval(const std::string& accessToken, const base::UUID& id,
                                          const ApprovalOffer& offer) {
  auto makeOffer = [&](RulesApproval& approval, const base::UUID& approver) -> ServiceDone {
    // The first offer needs a waiting request. The computer that already made one may replace it,
    // even while the requester is proving; approverSession has turned away the others by now.
    const std::vector<ApprovalState> accepted =
        approval.approver ? std::vector{ApprovalState::waiting, ApprovalState::offered, ApprovalState::proving}
                          : std::vector{ApprovalState::waiting};
    if (auto allowed = requireApprovalState(approval, accepted); !allowed) return allowed;
    // The old proof answered the old offer and must not be checked against the new one.
    approval.srpM1.reset();
    approval.offer = offer;
    approval.approver = approver;
    approval.state = ApprovalState::offered;
    return {};
  };
  // T is written out because it cannot be deduced from a lambda.
  return approverStep<void>(accessToken, id, "/offer", Wire::approvalOffer(offer), "offer", makeOffer);
}

// Shared path of the new computer's calls, each allowed from exactly one state. A wrong token is
// answered like an unknown ID, before the state is looked at. The step cannot refuse, so all
// checks must come before it.
ServiceDone RulesApprovals::requesterStep(const std::string& requestToken, const base::UUID& id, std::string_view route,
                                          const marlowgate::JSONObject& body, ApprovalState from,
                                          const std::function<void(RulesApproval&)>& step) {
  if (auto logged = gate_.take("POST", fakeApprovalsPath(id, route), body); !logged) return logged;
  std::lock_guard held(gate_.lock());
  auto found = host_.lockedApproval(id);
  if (!found) return std::unexpected(found.error());
  RulesApproval& approval = **found;
  if (!fakeApprovalsTokenMatches(approval, requestToken)) return rulesRefusal(404, "approval.unknown");
  if (auto allowed = requireApprovalState(approval, {from}); !allowed) return allowed;
  step(approval);
  return {};
}

ServiceDone RulesApprovals::proveApproval(const std::string& requestToken, const base::UUID& id,
                                          const base::Bytes& srpM1) {
  auto keepProof = [&](RulesApproval& approval) {
    approval.srpM1 = srpM1;
    approval.state = ApprovalState::proving;
    // The proof and the state are set first, so the script finds a request that is ready to check.
    host_.scriptCheck(id);
  };
  return requesterStep(requestToken, id, "/prove", Wire::approvalProve(srpM1), ApprovalState::offered, keepProof);
}

ServiceResult<std::int64_t> RulesApprovals::wrongApprovalCode(const std::string& accessToken, const base::UUID& id) {
  auto countWrong = [](RulesApproval& approval, const base::UUID&) -> ServiceResult<std::int64_t> {
    if (auto allowed = requireApprovalState(approval, {ApprovalState::proving}); !allowed)
      return std::unexpected(allowed.error());
    countWrongApprovalCode(approval);
    // Read after the counting, so the answer includes this wrong code.
    return approval.wrongCodes;
  };
  return approverStep<std::int64_t>(accessToken, id, "/wrong", std::nullopt, "wrong", countWrong);
}

ServiceDone RulesApprovals::retryApproval(const std::string& requestToken, const base::UUID& id,
                                          const base::Bytes& srpA) {
  // A new srpA starts another round on the same request. The wrong-code count, the approver and
  // the expiry are not reset here, so a retry gains neither tries nor time.
  auto waitAgain = [&](RulesApproval& approval) {
    approval.srpA = srpA;
    approval.state = ApprovalState::waiting;
    host_.scriptOffer(id);
  };
  return requesterStep(requestToken, id, "/retry", Wire::approvalRetry(srpA), ApprovalState::retrying, waitAgain);
}

ServiceDone RulesApprovals::approve(const std::string& accessToken, const base::UUID& id, const ApprovalGrant& grant) {
  auto keepGrant = [&](RulesApproval& approval, const base::UUID&) -> ServiceDone {
    if (auto allowed = requireApprovalState(approval, {ApprovalState::proving}); !allowed) return allowed;
    // The service checks neither M2 nor the sealed key: only the new computer can.
    approval.grant = grant;
    // The grant rests in the record until the new computer polls with its request token.
    approval.state = ApprovalState::approved;
    return {};
  };
  return approverStep<void>(accessToken, id, "/approve", Wire::approvalApprove(grant), "approve", keepGrant);
}

// Only a cancel uses the request token; the other reasons need the session of an approving
// computer.
ServiceDone RulesApprovals::endApproval(const std::string& token, const base::UUID& id, ApprovalEndReason reason) {
  if (auto logged = gate_.take("DELETE", fakeApprovalsPath(id), Wire::approvalEnd(reason)); !logged) return logged;
  std::optional<RulesNotice> notice;
  {
    std::lock_guard held(gate_.lock());
    auto found = host_.lockedApproval(id);
    if (!found) return std::unexpected(found.error());
    RulesApproval& approval = **found;
    if (reason == ApprovalEndReason::cancelled) {
      if (!fakeApprovalsTokenMatches(approval, token)) return rulesRefusal(404, "approval.unknown");
    } else if (auto who = host_.approverSession(approval, token); !who) {
      return std::unexpected(who.error());
    }
    // A delivered or ended request cannot be ended again, so the first reason stands.
    if (auto allowed =
            requireApprovalState(approval, {ApprovalState::waiting, ApprovalState::offered, ApprovalState::proving,
                                            ApprovalState::retrying, ApprovalState::approved});
        !allowed)
      return allowed;
    endApprovalRecord(approval, std::string(base::toText(reason)));
    if (reason == ApprovalEndReason::notMe) notice = host_.noteNotMe(approval);
  }
  // Reported after the lock is released, so the code the knob runs is not called with it held.
  host_.tellNoticeSent(notice);
  return {};
}

void ServiceRules::releaseHolds() {
  std::lock_guard held(lock_);
  // The flag is set before the stop wakes the waiting calls, so their next look finds it and they
  // answer. request_stop runs the registered callbacks on this thread with lock_ held; the one in
  // pendingApprovals takes no lock itself.
  holdsReleased_ = true;
  holds_.request_stop();
}

}  // namespace tallowmere
