// The double's every-meeting agreements: the list, the ask, the changes of one agreement, and
// agreements planted by tests.

#include <algorithm>
#include <mutex>
#include <regex>

#include "base/Overloaded.hpp"
#include "core/Service/SharingWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

using Actor = SharingAgreement::Actor;

// Keeps the agreement by which two accounts share every meeting, and shows it as one side sees it.
// The desk's list, ask and change calls hold the gate's lock while they work on agreementsByPair,
// and agreementView builds their answers. In the usual course one account asks, the other agrees
// and the asker acknowledges; the acknowledgement is what turns the agreement on. The ask and the
// change edit a copy of the record and store it after their last check, so a refusal leaves the
// stored record as it was. A stop also runs stopShares, which withdraws or deletes what the pair
// shared.
SharingAgreement::Side agreementsSide(const RulesAgreementSide& side) {
  return {side.askProof, side.askedAtText, side.agreeProof, side.agreeAskID, side.ackProof, side.ackAgreeProof};
}

// The switch has no default; the return after it serves a value outside the four named states,
// which then reads as asked.
SharingState agreementsState(RulesAgreementState state) {
  switch (state) {
    case RulesAgreementState::asked:
      return SharingState::asked;
    case RulesAgreementState::on:
      return SharingState::on;
    case RulesAgreementState::paused:
      return SharingState::paused;
    case RulesAgreementState::stopped:
      return SharingState::stopped;
  }
  return SharingState::asked;
}

// Checks the shape only: 24 characters, with exactly three fraction digits and a closing Z. A text
// with no fraction, or with an offset such as +00:00, does not match. The pattern is static, so it
// is built once, on the first call.
bool agreementsIsSealMoment(const std::string& text) {
  static const std::regex pattern(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$)");
  return std::regex_match(text, pattern);
}

}  // namespace

// Turns the stored record, which names a first and a second account, into "me" and "them" for the
// viewer. It expects the viewer to be one of the two: any other ID would make firstAccount the
// other side. It reads the share table too, and the desk calls it with the gate's lock held.
SharingAgreement ServiceRules::agreementView(const RulesAgreement& agreement, const base::UUID& viewer) const {
  const base::UUID other = agreement.firstAccount == viewer ? agreement.secondAccount : agreement.firstAccount;
  const bool otherGone = tables_.deletedAccounts.contains(other);
  // An unset account stays unset, so the view can tell "nobody paused" from "they paused".
  auto actor = [&](const std::optional<base::UUID>& who) -> std::optional<Actor> {
    if (!who) return std::nullopt;
    return *who == viewer ? Actor::me : Actor::them;
  };
  SharingAgreement view;
  view.id = agreement.id;
  if (!otherGone) view.accountID = other;
  view.state = agreementsState(agreement.state);
  view.askedBy = actor(agreement.askedBy);
  view.pausedBy = actor(agreement.pausedBy);
  // stoppedBy is text, not an ID, because it holds either an account's ID text or the word
  // account_deletion. A text that is neither the viewer's ID nor that word counts as the other
  // side.
  if (agreement.stoppedBy)
    view.stoppedBy = *agreement.stoppedBy == Wire::idText(viewer) ? Actor::me
                     : *agreement.stoppedBy == "account_deletion" ? Actor::accountDeletion
                                                                  : Actor::them;
  view.sharedDeleted = agreement.sharedDeleted;
  // With the other account deleted, the view leaves out its ID and does not count the shares.
  if (!otherGone)
    for (const auto& [id, share] : data_.sharesByID) {
      // Only standing shares that were claimed count; waiting and withdrawn ones do not.
      if (share.kind != ShareKind::standing || share.state != RulesShareState::claimed) continue;
      // The counts mirror each other. If A sent three claimed shares to B and B sent one to A, A
      // sees sent 3 and received 1, while B sees sent 1 and received 3.
      if (share.senderAccountID == viewer && share.claimedByAccountID == other) ++view.sent;
      if (share.senderAccountID == other && share.claimedByAccountID == viewer) ++view.received;
    }
  view.askedAt = agreement.askedAt;
  view.agreedAt = agreement.agreedAt;
  view.pausedAt = agreement.pausedAt;
  view.stoppedAt = agreement.stoppedAt;
  if (auto mine = agreement.sides.find(viewer); mine != agreement.sides.end()) view.mine = agreementsSide(mine->second);
  if (auto theirs = agreement.sides.find(other); theirs != agreement.sides.end())
    view.theirs = agreementsSide(theirs->second);
  // A side never gets back the seal it sent; the other side gets it to prove the deletion.
  if (agreement.stopSealedBy != viewer) view.stopSeal = agreement.stopSeal;
  return view;
}

ServiceResult<std::vector<SharingAgreement>> RulesShareDesk::sharing(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/sharing", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  std::vector<SharingAgreement> out;
  for (const auto& [key, agreement] : host_.dataTables().agreementsByPair) {
    // An account sees only the agreements it is a side of.
    if (!agreement.includes(who->accountID)) continue;
    out.push_back(host_.agreementView(agreement, who->accountID));
    // The knob changes the partner's ID in this answer only; the stored agreement keeps the real
    // one.
    if (auto shown = gate_.ruleKnobs().agreementPartnerShown(agreement.id)) out.back().accountID = *shown;
  }
  return out;
}

// Opens an agreement for a pair that has none, or renews the ask on the one it has. Each pair key
// holds one record, and the ID the client chose stays bound to it, so a repeated ask must bring
// the same ID.
ServiceResult<SharingAgreement> RulesShareDesk::askSharing(const std::string& accessToken, const base::UUID& accountID,
                                                           const base::UUID& id, const base::Bytes& askProof,
                                                           const std::string& askedAt) {
  if (auto logged = gate_.take("POST", "/v1/sharing/asks", Wire::sharingAsk(accountID, id, askProof, askedAt)); !logged)
    return std::unexpected(logged.error());
  const auto at = Wire::moment(askedAt);
  std::lock_guard held(gate_.lock());
  // An ask may be dated at most 86,400 seconds, one day, ahead of the gate's clock: exactly one
  // day ahead passes, a second more is refused. There is no limit on how old it may be. This check
  // comes before the caller's, so a bad time is reported even with a bad token.
  if (!at || *at - gate_.now() > std::chrono::seconds(86'400)) return rulesRefusal(400, "request.invalid");
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // At least one claimed share of any kind, in either direction, must link the two accounts. An
  // account that names itself fails at once, without a search.
  const bool share =
      accountID != who->accountID && std::ranges::any_of(host_.dataTables().sharesByID, [&](const auto& entry) {
        const RulesShare& s = entry.second;
        return s.state == RulesShareState::claimed &&
               ((s.senderAccountID == who->accountID && s.claimedByAccountID == accountID) ||
                (s.senderAccountID == accountID && s.claimedByAccountID == who->accountID));
      });
  if (!share) return rulesRefusal(403, "sharing.no_share_between");
  const std::string key = pairKey(who->accountID, accountID);
  auto found = host_.dataTables().agreementsByPair.find(key);
  RulesAgreement agreement;
  if (found != host_.dataTables().agreementsByPair.end()) {
    agreement = found->second;
    if (agreement.id != id) return rulesRefusal(409, "sharing.id_mismatch");
    // Asked and paused records go on with their state unchanged and take the new ask's values; a
    // stopped one is first restarted.
    if (agreement.state == RulesAgreementState::on) return rulesRefusal(409, "sharing.not_pending");
    if (agreement.state == RulesAgreementState::stopped) agreement.restartAsked();
  } else {
    // The IDs must be unique across all pairs, because changeSharing finds an agreement by ID and
    // not by pair.
    if (std::ranges::any_of(host_.dataTables().agreementsByPair,
                            [&](const auto& entry) { return entry.second.id == id; }))
      return rulesRefusal(409, "sharing.id_mismatch");
    agreement.id = id;
    agreement.firstAccount = who->accountID;
    agreement.secondAccount = accountID;
    agreement.state = RulesAgreementState::asked;
  }
  agreement.askedAt = *at;
  // The latest asker takes over this role. If A asked and B then asks too, askedBy becomes B, and
  // it is now A who may agree or decline.
  agreement.askedBy = who->accountID;
  // Creates the caller's side if it has none; otherwise only the two ask fields are replaced. The
  // time is kept as the text the client sent, next to the parsed askedAt.
  RulesAgreementSide& side = agreement.sides[who->accountID];
  side.askProof = askProof;
  side.askedAtText = askedAt;
  host_.dataTables().agreementsByPair.insert_or_assign(key, agreement);
  return host_.agreementView(agreement, who->accountID);
}

// Applies one change by one side. The visitor's branches check the state first, then the side
// where it matters, and edit the local copy; the store after the visit happens only if the branch
// did not refuse.
ServiceResult<SharingAgreement> RulesShareDesk::changeSharing(const std::string& accessToken, const base::UUID& id,
                                                              const SharingChange& change,
                                                              const std::optional<MomentSeal>& agreementSeal) {
  const auto body = Wire::sharingChange(change, agreementSeal);
  if (auto logged = gate_.take("POST", "/v1/sharing/" + Wire::idText(id) + "/" + std::string(change.path()), body);
      !logged)
    return std::unexpected(logged.error());
  const auto* stop = std::get_if<SharingChange::Stop>(&change.change);
  // A seal counts only with a stop that deletes what was shared. With any other change it is
  // dropped here, so a malformed one causes no refusal.
  const std::optional<MomentSeal> seal = stop && stop->deleteShared ? agreementSeal : std::nullopt;
  if (seal && (seal->seal.size() != 32 || !agreementsIsSealMoment(seal->sealedAt)))
    return rulesRefusal(400, "request.invalid");

  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // An account that is not a side gets the same 404 as for an ID that does not exist.
  auto found = std::ranges::find_if(host_.dataTables().agreementsByPair, [&](const auto& entry) {
    return entry.second.id == id && entry.second.includes(who->accountID);
  });
  if (found == host_.dataTables().agreementsByPair.end()) return rulesRefusal(404, "request.not_found");
  RulesAgreement agreement = found->second;
  using S = RulesAgreementState;
  const S state = agreement.state;
  const base::UUID me = who->accountID;
  // Words come from the side they belong to: the asked account agrees or declines, the asker
  // acknowledges once the other agreed. The knob lets either side say anything, for tests of
  // clients that must cope with a lax service.
  const bool lax = gate_.ruleKnobs().agreementWordsFromEitherSide();
  const bool asker = agreement.askedBy == me;
  const base::UUID other = agreement.firstAccount == me ? agreement.secondAccount : agreement.firstAccount;
  // The acknowledgement needs the other side's agree proof to be there already. A missing side
  // counts as not agreed, and the lookup does not create one.
  auto otherAgreed = [&] {
    auto side = agreement.sides.find(other);
    return side != agreement.sides.end() && side->second.agreeProof.has_value();
  };

  ServiceDone applied = std::visit(base::Overloaded{
                                       [&](const SharingChange::Agree& agree) -> ServiceDone {
                                         if (state == S::stopped) return rulesRefusal(409, "sharing.not_pending");
                                         if (!lax && asker) return rulesRefusal(403, "sharing.wrong_side");
                                         // Agreeing leaves the state alone: an asked agreement
                                         // stays asked until the asker acknowledges it.
                                         agreement.agreedAt = gate_.now();
                                         agreement.sides[me].agreeProof = agree.proof;
                                         agreement.sides[me].agreeAskID = agree.askID;
                                         return {};
                                       },
                                       [&](const SharingChange::Ack& ack) -> ServiceDone {
                                         if (state == S::stopped) return rulesRefusal(409, "sharing.not_pending");
                                         if (!lax && (!asker || !otherAgreed()))
                                           return rulesRefusal(403, "sharing.wrong_side");
                                         agreement.sides[me].ackProof = ack.proof;
                                         agreement.sides[me].ackAgreeProof = ack.agreeProof;
                                         // A late or repeated acknowledgement on a paused
                                         // agreement stores its proofs but does not resume it.
                                         if (state == S::asked) agreement.state = S::on;
                                         // Keeps the time set by the agree step, and fills it in
                                         // only where the knob let the acknowledgement come first.
                                         if (!agreement.agreedAt) agreement.agreedAt = gate_.now();
                                         return {};
                                       },
                                       [&](const SharingChange::Decline&) -> ServiceDone {
                                         if (state != S::asked) return rulesRefusal(409, "sharing.not_pending");
                                         if (!lax && asker) return rulesRefusal(403, "sharing.wrong_side");
                                         // Declining ends the agreement without stopShares, so the
                                         // pair's waiting and claimed shares stay as they are.
                                         agreement.state = S::stopped;
                                         agreement.stoppedAt = gate_.now();
                                         agreement.stoppedBy = Wire::idText(me);
                                         agreement.sides.clear();
                                         return {};
                                       },
                                       [&](const SharingChange::Pause&) -> ServiceDone {
                                         // A second pause has its own error code, so a client can
                                         // tell it from an agreement that is not on.
                                         if (state == S::paused) return rulesRefusal(409, "sharing.paused");
                                         if (state != S::on) return rulesRefusal(409, "sharing.not_on");
                                         agreement.state = S::paused;
                                         agreement.pausedAt = gate_.now();
                                         agreement.pausedBy = me;
                                         return {};
                                       },
                                       [&](const SharingChange::Resume&) -> ServiceDone {
                                         // Either side may resume, whichever of them paused.
                                         if (state != S::paused) return rulesRefusal(409, "sharing.not_on");
                                         agreement.state = S::on;
                                         // agreedAt moves to the moment of resuming, so it no
                                         // longer tells when the pair first agreed.
                                         agreement.agreedAt = gate_.now();
                                         agreement.pausedBy.reset();
                                         return {};
                                       },
                                       [&](const SharingChange::Stop& stopping) -> ServiceDone {
                                         if (state == S::stopped) return rulesRefusal(409, "sharing.not_on");
                                         // A stop works from the asked, on and paused states
                                         // alike. Nothing after this call can refuse, so the
                                         // changed shares and the stored agreement stay in step.
                                         host_.stopShares(agreement, me, stopping.deleteShared, seal);
                                         if (seal) {
                                           agreement.stopSeal = seal;
                                           // agreementView uses this to keep the seal from the
                                           // side that sent it.
                                           agreement.stopSealedBy = me;
                                         }
                                         agreement.state = S::stopped;
                                         agreement.stoppedAt = gate_.now();
                                         agreement.stoppedBy = Wire::idText(me);
                                         agreement.sharedDeleted = stopping.deleteShared;
                                         agreement.pausedBy.reset();
                                         // The proofs of both sides go with the stop, so a later
                                         // ask cannot lean on an old agreement.
                                         agreement.sides.clear();
                                         return {};
                                       },
                                   },
                                   change.change);
  if (!applied) return std::unexpected(applied.error());
  host_.dataTables().agreementsByPair.at(found->first) = agreement;
  return host_.agreementView(agreement, me);
}

// Goes through the standing shares between the two accounts, in both directions. Waiting ones are
// withdrawn on every stop; claimed ones are touched only when the caller asked for deletion. The
// caller must hold the lock.
void ServiceRules::stopShares(const RulesAgreement& agreement, const base::UUID& caller, bool deleteShared,
                              const std::optional<MomentSeal>& seal) {
  SharedCopies copies(data_, now_());
  for (const auto& [id, seen] : data_.sharesByID) {
    if (seen.kind != ShareKind::standing || !agreement.includes(seen.senderAccountID)) continue;
    const base::UUID other =
        agreement.firstAccount == seen.senderAccountID ? agreement.secondAccount : agreement.firstAccount;
    // The share belongs to the pair if the other account is the one it was addressed to or the one
    // that claimed it.
    if (seen.recipientAccountID != other && seen.claimedByAccountID != other) continue;
    RulesShare& share = data_.sharesByID.at(id);
    if (share.state == RulesShareState::waiting) {
      share.state = RulesShareState::withdrawn;
      share.withdrawnAt = now_();
      // Nobody claimed this share, so there is no second record to delete, only the share's own
      // parts.
      copies.removeParts(id);
      continue;
    }
    if (share.state != RulesShareState::claimed || !deleteShared || !share.claimedByAccountID || !share.claimedRecordID)
      continue;
    // Deletion reaches both ends: the claimer's record and the sender's original.
    copies.tombstoneRecord(*share.claimedByAccountID, *share.claimedRecordID);
    copies.tombstoneRecord(share.senderAccountID, share.senderRecordID);
    if (!seal) continue;
    // The seal goes on the record of the account that did not stop. If A stops and had sent record
    // R1, which B claimed as R2, the seal is stored on B's R2; if A had claimed R2 from B's R1, it
    // goes on B's R1.
    const bool callerClaimed = share.claimedByAccountID == caller;
    const base::UUID onAccount = callerClaimed ? share.senderAccountID : *share.claimedByAccountID;
    const base::UUID onRecord = callerClaimed ? share.senderRecordID : *share.claimedRecordID;
    // Each deleted share gets its own seal entry under a new random ID, but all of them carry the
    // same agreement seal.
    copies.storeSeal(caller, base::UUID::random(), onAccount, onRecord,
                     PairSeals{caller, PairSeals::Agreement{agreement.id, *seal}});
  }
}

}  // namespace tallowmere
