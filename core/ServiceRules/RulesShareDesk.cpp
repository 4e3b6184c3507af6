/*
 * Plants shares and agreements straight into the service's data tables and reads back what tests
 * want to check. The planting methods take the gate's lock, build a whole row and store it under
 * its key, so later service calls find it as if it had come about through requests. Agreements are
 * keyed by the pair of accounts and shares by their id, and planting on an existing key replaces
 * the row. The inspecting methods look at the logged requests and the stored parts without
 * changing them.
 */
#include "core/ServiceRules/RulesShareDesk.hpp"

#include <algorithm>
#include <mutex>
#include <regex>
#include <set>

#include "base/Overloaded.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/SharingWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

RulesAgreementState agreementsRulesState(SharingState state) {
  switch (state) {
    case SharingState::asked:
      return RulesAgreementState::asked;
    case SharingState::on:
      return RulesAgreementState::on;
    case SharingState::paused:
      return RulesAgreementState::paused;
    case SharingState::stopped:
      return RulesAgreementState::stopped;
  }
  // Reached only by a value outside the four named states, which is then treated as asked.
  return RulesAgreementState::asked;
}

}  // namespace

base::UUID RulesShareDesk::scriptAgreement(const ScriptedAgreement& planted) {
  std::lock_guard held(gate_.lock());
  const RulesMoment at = gate_.now();
  const std::string key = pairKey(planted.between, planted.other);
  RulesAgreement agreement;
  // Starting from the stored row keeps its id, account order and any field not set below. A new
  // row takes its order from the planted accounts instead.
  if (auto found = host_.dataTables().agreementsByPair.find(key); found != host_.dataTables().agreementsByPair.end()) {
    agreement = found->second;
  } else {
    agreement.id = base::UUID::random();
    agreement.firstAccount = planted.between;
    agreement.secondAccount = planted.other;
  }
  agreement.state = agreementsRulesState(planted.state);
  agreement.askedBy = planted.askedBy;
  // The planted moment wins, then the one already stored, then the present. From here on askedAt
  // is set, which the side built below relies on when it dereferences it.
  agreement.askedAt = planted.askedAt ? *planted.askedAt : agreement.askedAt.value_or(at);
  // The other side is found by elimination, so askedBy has to be one of the pair's two accounts.
  const base::UUID other = agreement.firstAccount == planted.askedBy ? agreement.secondAccount : agreement.firstAccount;

  // Both sides are rebuilt from nothing, so no proof from an earlier planting survives. The
  // asker's side holds the ask and acknowledgement proofs, the other side the agreement proof.
  agreement.sides.clear();
  agreement.sides[planted.askedBy] = RulesAgreementSide{
      planted.askProof, planted.askProof ? std::optional(Wire::momentText(*agreement.askedAt)) : std::nullopt,
      std::nullopt,     std::nullopt,
      planted.ackProof, planted.ackAgreeProof};
  // An agreement proof needs the id of the ask it answers; without a planted one, the agreement's
  // own id is used.
  agreement.sides[other] = RulesAgreementSide{
      std::nullopt,       std::nullopt,
      planted.agreeProof, planted.agreeProof ? std::optional(planted.agreeAskID.value_or(agreement.id)) : std::nullopt,
      std::nullopt,       std::nullopt};

  const bool paused = planted.state == SharingState::paused;
  // Fields of a state the agreement is not in are cleared: replanting a paused agreement as on
  // drops who paused it and when.
  agreement.pausedBy = paused ? planted.pausedBy : std::nullopt;
  agreement.pausedAt = paused ? std::optional(at) : std::nullopt;
  const bool stopped = planted.state == SharingState::stopped;
  agreement.stoppedBy = stopped && planted.stoppedBy ? std::optional(Wire::idText(*planted.stoppedBy)) : std::nullopt;
  agreement.sharedDeleted = stopped && planted.sharedDeleted;
  agreement.stoppedAt = stopped ? std::optional(planted.stoppedAt.value_or(at)) : std::nullopt;
  // An agreement only asked for has no agreed moment. The other states, stopped included, keep the
  // stored moment or take the present one.
  agreement.agreedAt =
      planted.state == SharingState::asked ? std::nullopt : std::optional(agreement.agreedAt.value_or(at));
  host_.dataTables().agreementsByPair.insert_or_assign(key, agreement);
  return agreement.id;
}

void RulesShareDesk::landClaimAfterNextRead(const base::UUID& shareID, const base::UUID& accountID,
                                            const base::UUID& recordID) {
  std::lock_guard held(gate_.lock());
  // There is a single slot, so a second call replaces a claim that is still waiting.
  host_.dataTables().claimAfterNextRead = RulesDataTables::ScriptedClaim{shareID, accountID, recordID};
}

void RulesShareDesk::scriptClaimedStandingShare(const base::UUID& from, const base::UUID& to, const base::UUID& shareID,
                                                const base::UUID& claimedRecordID) {
  std::lock_guard held(gate_.lock());
  RulesShare share;
  share.id = shareID;
  share.kind = ShareKind::standing;
  share.senderAccountID = from;
  share.senderRecordID = base::UUID::random();
  share.recipientAccountID = to;
  share.state = RulesShareState::claimed;
  share.createdAt = gate_.now();
  // Marked committed and claimed in one go, skipping the create, commit and claim calls.
  share.committed = true;
  share.claimedAt = gate_.now();
  share.claimedByAccountID = to;
  share.claimedRecordID = claimedRecordID;
  host_.dataTables().sharesByID.insert_or_assign(shareID, std::move(share));
}

std::int64_t RulesShareDesk::shareOpens() const {
  // Counts the log rather than a counter. GET "/v1/shares/" followed by an id counts, the list at
  // "/v1/shares" lacks the trailing slash and does not, and the incoming list is left out by name.
  return std::ranges::count_if(gate_.ruleKnobs().requestsTaken(), [](const RulesRequest& request) {
    return request.method == "GET" && request.path.starts_with("/v1/shares/") && request.path != "/v1/shares/incoming";
  });
}

std::vector<base::Bytes> RulesShareDesk::sharePartBytes() const {
  std::lock_guard held(gate_.lock());
  std::vector<base::Bytes> out;
  // Copies are made while the lock is held, so the result stays valid whatever happens to the
  // stored parts later.
  for (const auto& [key, bytes] : host_.dataTables().shareParts) out.push_back(bytes.copy());
  return out;
}

}  // namespace tallowmere
