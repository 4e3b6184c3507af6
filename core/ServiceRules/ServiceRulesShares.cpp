// The double's shares: a sender's creation, commit, list and withdrawal, and a recipient's
// claim, incoming list and the opening of a link.

#include <algorithm>
#include <mutex>
#include <set>

#include "core/Service/SharesWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// Keeps shares in one table by id and takes each from waiting to claimed or withdrawn. A sender
// creates a share, receives a write address for each part, and commits it once the stored parts
// have their declared sizes; the incoming list, the opening of a link and claimShare all depend on
// that commit. A standing share can be created only under an agreement that is on, while claiming
// a link that asks for ongoing sharing can record an answer towards one. Handlers pass the request
// to gate_.take first and touch the tables only under the gate's lock. A claim, or the withdrawal
// of a waiting share, removes the stored parts.
constexpr std::int64_t sharesMostImagePart = 26'214'400;
constexpr std::int64_t sharesMostPart = 5'242'880;
// The limit itself is still allowed. Ten image parts of the full 26,214,400 bytes make
// 262,144,000, which leaves 6,291,456 for all the other parts together.
constexpr std::int64_t sharesMostTotal = 268'435'456;
// An exact length, not an upper bound: a shorter or longer key wrap is refused.
constexpr std::size_t sharesKeyWrapBytes = 125;
constexpr std::size_t sharesClaimTokenBytes = 32;

std::string sharesPath(const base::UUID& id) { return "/v1/shares/" + Wire::idText(id); }

// One key serves three places: it is signed into the write addresses, looked up by commitShare and
// signed into the read addresses. If one of them built it differently, uploaded parts would not be
// found.
std::string sharesPartKey(const base::UUID& shareID, const std::string& name) {
  return "shares/" + Wire::idText(shareID) + "/" + name;
}

// The caller's own share; another account's share is refused as unknown, as a missing one is. The
// caller holds the gate's lock.
ServiceResult<RulesShare*> sendersShare(RulesGate& gate, RulesDataTables& tables, const std::string& accessToken,
                                        const base::UUID& id) {
  auto who = gate.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  auto found = tables.sharesByID.find(id);
  if (found == tables.sharesByID.end() || found->second.senderAccountID != who->accountID)
    return rulesRefusal(404, "share.not_found");
  // Points into the table's own entry, so what commitShare and withdrawShare set through it is
  // stored directly.
  return &found->second;
}

// Names are checked before sizes, so a request with both faults gets the 400 and not the 413.
ServiceDone sharesCheckParts(const std::vector<ShareRequest::Part>& parts) {
  // createShare keeps the parts in a map by name, where a second part of the same name would
  // overwrite the first one's size.
  std::set<std::string> names;
  for (const auto& part : parts)
    if (!names.insert(part.name).second) return rulesRefusal(400, "request.invalid");
  // These three must be present; further parts under other names are accepted.
  for (const char* needed : {"manifest", "details", "transcript"})
    if (!names.contains(needed)) return rulesRefusal(400, "request.invalid");
  std::int64_t total = 0;
  for (const auto& part : parts) {
    // A negative size is no size; each part is bounded, so the total cannot overflow.
    if (part.size < 0) return rulesRefusal(400, "request.invalid");
    // The name alone picks the limit. A part of 6,000,000 bytes passes as "image/1" but is refused
    // as "details", whose limit is 5,242,880.
    if (part.size > (part.name.starts_with("image/") ? sharesMostImagePart : sharesMostPart))
      return rulesRefusal(413, "share.too_large");
    total += part.size;
  }
  if (total > sharesMostTotal) return rulesRefusal(413, "share.too_large");
  return {};
}

// The other side's deletion as the caller sees it: never its own seal.
std::optional<OtherDeletion> sharesOtherDeletion(const RulesShare& share, const base::UUID& caller) {
  if (!share.deletion || share.deletion->by == caller) return std::nullopt;
  return OtherDeletion{share.deletion->seal, share.deletion->kind, share.deletion->sealedAt, share.deletion->by};
}

ShareServiceState sharesState(RulesShareState state) {
  switch (state) {
    case RulesShareState::waiting:
      return ShareServiceState::waiting;
    case RulesShareState::claimed:
      return ShareServiceState::claimed;
    case RulesShareState::withdrawn:
      return ShareServiceState::withdrawn;
  }
  // Reached only by a value outside the listed states, since each of those returns above.
  return ShareServiceState::waiting;
}

}  // namespace

// Serves both incomingShares and the opening of a link. Each call signs its addresses anew.
std::vector<SharePartAddress> ServiceRules::shareReadAddresses(const RulesShare& share) {
  std::vector<SharePartAddress> out;
  for (const auto& [name, size] : share.parts) {  // the map keeps them in name order
    // The address is signed for the sender's account even though the reader is a recipient or the
    // holder of a link.
    const std::string token = signAddress(data_, RulesSigned{share.senderAccountID, sharesPartKey(share.id, name),
                                                             std::nullopt, false, RulesAddressUse::partRead});
    out.push_back({name, size, storageBase_ + token});
  }
  return out;
}

ServiceResult<std::vector<SharePartAddress>> RulesShareDesk::createShare(const std::string& accessToken,
                                                                         const ShareRequest& request) {
  if (auto logged = gate_.take("POST", "/v1/shares", Wire::shareCreate(request)); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::vector<SharePartAddress>> {
        // This knob comes before the checks on the request, so a scripted refusal also covers a
        // malformed one.
        if (auto refusal = gate_.ruleKnobs().shareRefusal()) return rulesRefusal(409, *refusal);
        if (auto parts = sharesCheckParts(request.parts); !parts) return std::unexpected(parts.error());
        if (request.kind == ShareKind::standing) {
          // Only a standing share has to name its recipient and carry a key wrap; a link share
          // skips this whole block.
          if (!request.recipientAccountID || !request.keyWrap || request.keyWrap->size() != sharesKeyWrapBytes)
            return rulesRefusal(400, "request.invalid");
          auto agreement =
              host_.dataTables().agreementsByPair.find(pairKey(who.accountID, *request.recipientAccountID));
          // Paused is tested first because the next test would also catch it and answer
          // share.no_agreement instead.
          if (agreement != host_.dataTables().agreementsByPair.end() &&
              agreement->second.state == RulesAgreementState::paused)
            return rulesRefusal(409, "share.paused");
          if (agreement == host_.dataTables().agreementsByPair.end() ||
              agreement->second.state != RulesAgreementState::on)
            return rulesRefusal(403, "share.no_agreement");
        }
        // A create may be repeated with the same id while the share is still waiting and
        // uncommitted, by the same sender and for the same record. This lets a sender whose first
        // answer was lost ask again; in any other case the id is taken.
        if (auto earlier = host_.dataTables().sharesByID.find(request.id);
            earlier != host_.dataTables().sharesByID.end()) {
          const RulesShare& share = earlier->second;
          if (share.senderAccountID != who.accountID || share.senderRecordID != request.recordID || share.committed ||
              share.state != RulesShareState::waiting)
            return rulesRefusal(409, "share.exists");
        }
        RulesShare share;
        share.id = request.id;
        share.kind = request.kind;
        share.senderAccountID = who.accountID;
        share.senderRecordID = request.recordID;
        share.recipientAccountID = request.recipientAccountID;
        share.keyWrap = request.keyWrap;
        share.asksOngoing = request.asksOngoing;
        share.claimTokenHash = request.claimTokenHash;
        share.createdAt = gate_.now();
        // These declared sizes are what commitShare later compares with the stored parts.
        for (const auto& part : request.parts) share.parts[part.name] = part.size;
        // A repeated create replaces the whole row, so its parts, key wrap and creation moment
        // come from the latest request.
        host_.dataTables().sharesByID.insert_or_assign(share.id, share);

        std::vector<SharePartAddress> addresses;
        // Write addresses follow the order of the request, unlike read addresses, which follow the
        // map's name order.
        for (const auto& part : request.parts) {
          const std::string token =
              signAddress(host_.dataTables(), RulesSigned{who.accountID, sharesPartKey(share.id, part.name),
                                                          std::nullopt, false, RulesAddressUse::partWrite});
          addresses.push_back({part.name, part.size, host_.storageBase() + token});
        }
        return addresses;
      });
}

ServiceDone RulesShareDesk::commitShare(const std::string& accessToken, const base::UUID& id) {
  if (auto logged = gate_.take("POST", sharesPath(id) + "/commit", std::nullopt); !logged) return logged;
  std::lock_guard held(gate_.lock());
  auto sent = sendersShare(gate_, host_.dataTables(), accessToken, id);
  if (!sent) return std::unexpected(sent.error());
  RulesShare& share = **sent;
  // Withdrawal is tested before the committed flag, so committing a share that was committed and
  // then withdrawn gives 410 and not success.
  if (share.state == RulesShareState::withdrawn) return rulesRefusal(410, "share.withdrawn");
  // A repeated commit succeeds without looking at the parts again. It has to, since a claim
  // removes them and the check below would then report them missing.
  if (share.committed) return {};
  // Each part must be stored at exactly its declared size. On a refusal the share stays
  // uncommitted, so the sender can upload what is missing and commit again.
  for (const auto& [name, size] : share.parts) {
    auto stored = host_.dataTables().shareParts.find(sharesPartKey(id, name));
    if (stored == host_.dataTables().shareParts.end() || std::ssize(stored->second) != size)
      return rulesRefusal(409, "share.part_missing");
  }
  share.committed = true;
  // The commit stands; only its answer is lost.
  if (gate_.ruleKnobs().takeLostCommitAnswer()) return rulesUnreachable();
  return {};
}

ServiceResult<AccountShares> RulesShareDesk::shares(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/shares", std::nullopt); !logged) return std::unexpected(logged.error());
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<AccountShares> {
    std::vector<const RulesShare*> sent, claimed;
    for (const auto& [id, share] : host_.dataTables().sharesByID) {
      if (share.senderAccountID == who.accountID) sent.push_back(&share);
      // An unclaimed share has no claimer and so matches nobody. The test ignores the state, so a
      // share withdrawn after its claim stays in the claimer's list.
      if (share.claimedByAccountID == who.accountID) claimed.push_back(&share);
    }
    // The knob empties only the claimed list; the caller's sent shares still show.
    if (gate_.ruleKnobs().hidesClaimsOf(who.accountID)) claimed.clear();
    // Oldest first. Shares made at the same moment keep the table's order because the sort is
    // stable.
    std::ranges::stable_sort(sent, {}, [](const RulesShare* s) { return s->createdAt; });
    std::ranges::stable_sort(claimed, {}, [](const RulesShare* s) { return s->claimedAt.value_or(RulesMoment{}); });
    AccountShares out;
    for (const auto* share : sent)
      out.sent.push_back({share->id, share->kind, share->senderRecordID, share->recipientAccountID,
                          sharesState(share->state), share->committed, share->asksOngoing, share->createdAt,
                          share->firstOpenedAt, share->claimedAt, share->claimedByAccountID, share->claimedRecordID,
                          share->receipt, share->withdrawnAt, share->otherDeletedAt, share->otherDeletedBy,
                          sharesOtherDeletion(*share, who.accountID)});
    for (const auto* share : claimed)
      out.claimed.push_back({share->id, share->kind, share->senderAccountID, share->senderRecordID,
                             share->claimedRecordID.value_or(base::UUID{}), share->claimedAt.value_or(RulesMoment{}),
                             share->otherDeletedAt, share->otherDeletedBy, sharesOtherDeletion(*share, who.accountID)});

    // A scripted claim lands on the claimer's read, after the lists are made.
    if (const auto scripted = host_.dataTables().claimAfterNextRead; scripted && scripted->accountID == who.accountID) {
      // Cleared before the share is looked up, so the script runs once even if the share is gone
      // or no longer waiting. The answer was already copied into out, so the claim first shows on
      // a later read.
      host_.dataTables().claimAfterNextRead.reset();
      auto share = host_.dataTables().sharesByID.find(scripted->shareID);
      if (share != host_.dataTables().sharesByID.end() && share->second.state == RulesShareState::waiting) {
        share->second.state = RulesShareState::claimed;
        share->second.claimedAt = gate_.now();
        share->second.claimedByAccountID = scripted->accountID;
        share->second.claimedRecordID = scripted->recordID;
        SharedCopies(host_.dataTables(), gate_.now()).removeParts(scripted->shareID);
      }
    }
    return out;
  });
}

ServiceDone RulesShareDesk::withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine,
                                          const std::vector<ShareDeletionSeal>& shareSeals) {
  if (auto logged = gate_.take("DELETE", sharesPath(id), Wire::shareWithdraw(keepMine, shareSeals)); !logged)
    return logged;
  // The seals are checked before the lock and before ownership, so a malformed seal gives 400 even
  // for an unknown share.
  if (shareSeals.size() > ServiceRules::mostShareSeals || std::ranges::any_of(shareSeals, [](const auto& seal) {
        return seal.seal.size() != ServiceRules::shareSealBytes;
      }))
    return rulesRefusal(400, "request.invalid");
  return gate_.deliveredUnderLock([&]() -> ServiceDone {
    auto sent = sendersShare(gate_, host_.dataTables(), accessToken, id);
    if (!sent) return std::unexpected(sent.error());
    RulesShare& share = **sent;
    SharedCopies copies(host_.dataTables(), gate_.now());
    // Nobody has claimed it, so there is no copy on the other side to delete, and keepMine and the
    // seals play no part.
    if (share.state == RulesShareState::waiting) {
      share.state = RulesShareState::withdrawn;
      share.withdrawnAt = gate_.now();
      copies.removeParts(id);
      return {};
    }
    // A repeated withdrawal succeeds and keeps the first withdrawnAt.
    if (share.state == RulesShareState::withdrawn) {
      copies.removeParts(id);
      return {};
    }
    // From here the share is claimed. It can be withdrawn only if it is standing, the sender keeps
    // their own record, and the claimer and their record are known; a claimed link share is always
    // refused here. The optionals are dereferenced below on the strength of this test.
    if (share.kind != ShareKind::standing || !keepMine || !share.claimedByAccountID || !share.claimedRecordID)
      return rulesRefusal(409, "share.already_claimed");
    // Acts on the claimer's copy of the record, not on the sender's.
    copies.tombstoneRecord(*share.claimedByAccountID, *share.claimedRecordID);
    // An earlier deletion keeps its moment and its author.
    if (!share.otherDeletedAt) {
      share.otherDeletedAt = gate_.now();
      share.otherDeletedBy = "sender";
    }
    PairSeals::Record byShare;
    // If two seals name the same share, the first one is kept.
    for (const auto& seal : shareSeals) byShare.byShare.try_emplace(seal.shareID, seal.seal);
    copies.storeSeal(share.senderAccountID, share.senderRecordID, *share.claimedByAccountID, *share.claimedRecordID,
                     PairSeals{share.senderAccountID, std::move(byShare)});
    // The claim fields are left in place, so the claimer still finds the share in their list along
    // with the deletion noted above.
    share.state = RulesShareState::withdrawn;
    share.withdrawnAt = gate_.now();
    return {};
  });
}

// Records what a claimant answered to a sender's wish for ongoing sharing. It works on a copy of
// the pair's agreement and stores it at the end, so the early return leaves the table untouched.
void ServiceRules::answerAsk(const base::UUID& sender, const base::UUID& claimant, bool agree,
                             const std::optional<base::Bytes>& agreeProof, const base::UUID& shareID) {
  const std::string key = pairKey(sender, claimant);
  auto found = data_.agreementsByPair.find(key);
  RulesAgreement agreement;
  // A first ask creates the agreement as asked by the sender, whatever the answer was; without
  // consent it is stored in just that state.
  if (found == data_.agreementsByPair.end()) {
    agreement.id = base::UUID::random();
    agreement.firstAccount = sender;
    agreement.secondAccount = claimant;
    agreement.state = RulesAgreementState::asked;
    agreement.askedBy = sender;
    agreement.askedAt = now_();
  } else {
    agreement = found->second;
  }
  // An agreement already on or paused is not altered by a further ask.
  if (agreement.state == RulesAgreementState::on || agreement.state == RulesAgreementState::paused) return;
  // A stopped agreement is asked afresh, with this sender as the one who asks, whoever asked
  // before.
  if (agreement.state == RulesAgreementState::stopped) {
    agreement.restartAsked();
    agreement.askedBy = sender;
    agreement.askedAt = now_();
  }
  // Consent stores the claimant's proof together with the share that carried the ask. It does not
  // turn the agreement on: the state is not changed here.
  if (agree && agreeProof) {
    agreement.agreedAt = now_();
    RulesAgreementSide& side = agreement.sides[claimant];
    side.agreeProof = agreeProof;
    side.agreeAskID = shareID;
  }
  data_.agreementsByPair.insert_or_assign(key, std::move(agreement));
}

ServiceResult<ShareMoment> RulesShareDesk::claimShare(const std::string& accessToken, const base::UUID& id,
                                                      const base::UUID& recordID, ShareAnswerWord answer,
                                                      const std::optional<base::Bytes>& receipt,
                                                      const base::Bytes& claimToken,
                                                      const std::optional<base::Bytes>& agreeProof) {
  if (auto logged = gate_.take("POST", sharesPath(id) + "/claim",
                               Wire::shareClaim(recordID, answer, receipt, claimToken, agreeProof));
      !logged)
    return std::unexpected(logged.error());
  if (answer == ShareAnswerWord::agree && !agreeProof) return rulesRefusal(400, "request.invalid");
  // The outage comes before anything is changed, so the share is still waiting. The lost answer at
  // the end is the opposite case, where the claim has been made.
  if (gate_.ruleKnobs().takeClaimOutage()) return rulesUnreachable();
  if (const auto refusal = gate_.ruleKnobs().takeClaimRefusal())
    return rulesRefusal(*refusal == "share.wrong_key" ? 403 : 409, *refusal);

  std::lock_guard held(gate_.lock());
  auto who = gate_.caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  if (claimToken.size() != sharesClaimTokenBytes) return rulesRefusal(400, "request.invalid");
  auto found = host_.dataTables().sharesByID.find(id);
  if (found == host_.dataTables().sharesByID.end()) return rulesRefusal(404, "share.not_found");
  RulesShare& share = found->second;
  // The token is compared before the state, so a caller with the wrong one gets share.wrong_key
  // whether the share is waiting, claimed or withdrawn. A share stored without a hash cannot be
  // claimed at all.
  if (share.claimTokenHash.empty() || rulesDigest(claimToken) != share.claimTokenHash)
    return rulesRefusal(403, "share.wrong_key");
  if (share.state == RulesShareState::withdrawn) return rulesRefusal(410, "share.withdrawn");
  // The same account claiming again for the same record gets the first claim's moment, so a claim
  // whose answer was lost can be sent again. Another account or another record is refused.
  if (share.state == RulesShareState::claimed) {
    if (share.claimedByAccountID == who->accountID && share.claimedRecordID == recordID && share.claimedAt)
      return *share.claimedAt;
    return rulesRefusal(409, "share.already_claimed");
  }
  if (share.senderAccountID == who->accountID) return rulesRefusal(403, "share.not_for_you");
  // A standing share goes only to the recipient it names, while a link share goes to any account
  // but the sender's that has the claim token. A pause set after the share was created still holds
  // up the claim.
  if (share.kind == ShareKind::standing) {
    if (share.recipientAccountID != who->accountID) return rulesRefusal(403, "share.not_for_you");
    if (!share.committed) return rulesRefusal(409, "share.not_committed");
    auto agreement = host_.dataTables().agreementsByPair.find(pairKey(share.senderAccountID, who->accountID));
    if (agreement != host_.dataTables().agreementsByPair.end() &&
        agreement->second.state == RulesAgreementState::paused)
      return rulesRefusal(409, "share.paused");
  } else if (!share.committed) {
    return rulesRefusal(409, "share.not_committed");
  }
  // The claimer must already hold the record the share is to be tied to, as a details row under
  // that id that is not deleted. The client therefore has to store its copy first and claim
  // second.
  const auto table = host_.dataTables().objects.find(who->accountID);
  const bool recordHeld =
      table != host_.dataTables().objects.end() && std::ranges::any_of(table->second, [&](const auto& entry) {
        const StoredRow& row = entry.second.row;
        return row.kind == SyncObjectKind::details && row.objectID == recordID && !row.deletedAt;
      });
  if (!recordHeld) return rulesRefusal(409, "share.record_missing");
  // Placed after the last refusal, so a claim that fails leaves no trace in the agreements.
  if (share.kind == ShareKind::link && share.asksOngoing && answer != ShareAnswerWord::notAsked)
    host_.answerAsk(share.senderAccountID, who->accountID, answer == ShareAnswerWord::agree, agreeProof, id);
  // One moment is used for the stored claim and the answer, so a repeated claim returns exactly
  // the same value.
  const RulesMoment at = gate_.now();
  share.state = RulesShareState::claimed;
  share.claimedAt = at;
  share.claimedByAccountID = who->accountID;
  share.claimedRecordID = recordID;
  share.receipt = receipt;
  // Once claimed, the parts are no longer kept; this is why the claimer's copy must exist before
  // this point.
  SharedCopies(host_.dataTables(), at).removeParts(id);
  if (gate_.ruleKnobs().takeLostClaimAnswer()) return rulesUnreachable();  // the claim stands
  return at;
}

ServiceResult<std::vector<IncomingShare>> RulesShareDesk::incomingShares(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/shares/incoming", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::vector<IncomingShare>> {
        std::vector<const RulesShare*> waiting;
        // Link shares never appear here, and a standing one shows only between its commit and its
        // claim or withdrawal.
        for (const auto& [id, share] : host_.dataTables().sharesByID)
          if (share.recipientAccountID == who.accountID && share.kind == ShareKind::standing &&
              share.state == RulesShareState::waiting && share.committed)
            waiting.push_back(&share);
        std::ranges::stable_sort(waiting, {}, [](const RulesShare* s) { return s->createdAt; });
        std::vector<IncomingShare> out;
        // createShare refuses a standing share without a key wrap, so the empty fallback is only a
        // guard for the optional.
        for (const auto* share : waiting)
          out.push_back({share->id, share->senderAccountID, share->senderRecordID,
                         share->keyWrap.value_or(base::Bytes{}), share->createdAt, host_.shareReadAddresses(*share)});
        return out;
      });
}

// Takes no access token, since a link may be opened without an account. For that reason a standing
// share is answered as unknown, just like a missing one.
ServiceResult<ShareOpenedAnswer> RulesShareDesk::share(const base::UUID& id) {
  if (auto logged = gate_.take("GET", sharesPath(id), std::nullopt); !logged) return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<ShareOpenedAnswer> {
    auto found = host_.dataTables().sharesByID.find(id);
    if (found == host_.dataTables().sharesByID.end() || found->second.kind == ShareKind::standing)
      return rulesRefusal(404, "share.not_found");
    RulesShare& share = found->second;
    // A claimed or withdrawn link still gets an answer that names its state, but with no
    // addresses.
    if (share.state != RulesShareState::waiting) return ShareOpenedAnswer{sharesState(share.state), {}};
    if (!share.committed) return rulesRefusal(409, "share.not_committed");
    // Only the first opening is recorded, and only once the share is committed and waiting. The
    // sender sees this moment in their list of shares.
    if (!share.firstOpenedAt) share.firstOpenedAt = gate_.now();
    return ShareOpenedAnswer{ShareServiceState::waiting, host_.shareReadAddresses(share)};
  });
}

}  // namespace tallowmere
