/*
 * Carries out, while record sync is off, the deletions of shared records that the other side asked
 * for. Entries are filtered, then judged record by record against their seals; unproved records
 * are held, and proved ones are deleted here unless their number would pass the shared limiter.
 * Judging finishes for the whole batch before anything is held or deleted, so a failed service
 * call or judgement leaves the records as they were.
 */
#include <algorithm>
#include <memory>

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/SealerSeals.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "core/Sync/RecordDeletionCarrier.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The claims that come with the agreements whose stop asked for what they shared to be deleted.
std::vector<DeletionClaim> agreementStopClaims(const std::vector<SharingAgreement>& agreements) {
  std::vector<DeletionClaim> claims;
  for (const auto& agreement : agreements) {
    // Without a stop seal there is nothing to prove a deletion with, so a plain stop yields no
    // claim.
    if (!agreement.stopSeal) continue;
    DeletionClaim claim;
    claim.seal = agreement.stopSeal->seal;
    claim.sealedAt = agreement.stopSeal->sealedAt;
    claim.kind = "agreement";
    claim.agreementID = agreement.id;
    claim.by = agreement.accountID;
    claims.push_back(std::move(claim));
  }
  return claims;
}

// A deletion worth judging: the record is here and not deleted, and no answer or limit holds it.
bool deletionWorthJudging(RecordStore& store, const SharedDeletion& entry) {
  const auto record = store.record(entry.recordID);
  if (!record || record->deletedAt) return false;
  const auto held = store.sync().heldDeletion(entry.recordID);
  if (!held) return true;
  // A hold for lack of proof is judged again on later calls, as a seal may have come since. A hold
  // for number, or one that has an answer, is left alone.
  return !held->answer && held->reason == HeldDeletion::Reason::sharedUnproved;
}

}  // namespace

SharesDone SharesPass::deleteHere(const std::vector<SharedDeletion>& deletions, SharesPassOutcome& outcome) {
  return onActor([&]() -> SharesDone {
    // While record sync is on, it judges these deletions through its own change feed.
    if (setup_.syncOn()) return {};
    auto& store = *setup_.store;
    std::vector<SharedDeletion> kept;
    std::ranges::copy_if(deletions, std::back_inserter(kept),
                         [&](const SharedDeletion& entry) { return deletionWorthJudging(store, entry); });
    if (kept.empty()) return {};

    const auto makeSealer = [&] {
      return std::make_shared<SealerSeals>(
          DeletionSealer(setup_.store, setup_.service, setup_.accountID, setup_.accountKey, setup_.authorize));
    };
    DeletionProof proof(setup_.store, setup_.accountID, setup_.accountKey, makeSealer(),
                        [clock = setup_.clock] { return clock->now(); });

    std::vector<DeletionClaim> agreementClaims;
    // The agreements cost a service request, so they are fetched only if a standing entry came
    // without its own seal.
    const bool wantsAgreements =
        std::ranges::any_of(kept, [](const SharedDeletion& entry) { return entry.standing && !entry.claim.seal; });
    if (wantsAgreements) {
      auto agreements = call<std::vector<SharingAgreement>>(
          [&](const std::string& token) { return setup_.service->shares().sharing(token); });
      if (!agreements) return std::unexpected(agreements.error());
      agreementClaims = agreementStopClaims(*agreements);
    }

    // Each record once, in the order first named: entries for A, B, A give A, B. Judging per
    // record lets a second entry prove what the first could not.
    std::vector<base::UUID> order;
    for (const auto& entry : kept)
      if (std::ranges::find(order, entry.recordID) == order.end()) order.push_back(entry.recordID);
    std::vector<base::UUID> proved;
    std::vector<std::pair<base::UUID, std::optional<base::UUID>>> unproved;
    for (const auto& recordID : order) {
      // The first proof ends the search across all entries and claims of the record; without one,
      // the verdict of the last claim judged stands. If the second of three claims proves it, the
      // third is not judged.
      DeletionVerdict verdict{DeletionVerdict::Unproved{.shared = true, .other = std::nullopt}};
      for (const auto& entry : kept) {
        if (entry.recordID != recordID || verdict.isProved()) continue;
        std::vector<DeletionClaim> claims{entry.claim};
        // A standing share without a seal of its own may be proved by the stop of its agreement.
        if (entry.standing && !entry.claim.seal && !agreementClaims.empty()) claims = agreementClaims;
        for (const auto& claim : claims) {
          if (verdict.isProved()) break;
          auto judged = proof.judge(recordID, SyncObjectKind::details, recordID, claim, true);
          if (!judged) return std::unexpected(judged.error());
          verdict = *judged;
        }
      }
      if (verdict.isProved()) {
        proved.push_back(recordID);
      } else {
        // The other account is known only from an unproved verdict; a different verdict that is
        // not proof is held without one.
        const auto* open = std::get_if<DeletionVerdict::Unproved>(&verdict.value);
        unproved.emplace_back(recordID, open ? open->other : std::nullopt);
      }
    }

    const auto moment = nowStamp();
    // Logged only when `holdDeletion` returns true, so a false answer adds no further error line.
    for (const auto& [recordID, other] : unproved)
      if (store.sync().holdDeletion(recordID, 0, HeldDeletion::Reason::sharedUnproved, other, moment))
        setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionUnproved);

    auto& limiter = *setup_.deletionLimiter;
    // The batch is weighed as a whole: if five proved deletions would pass the limit, none of the
    // five is carried out, and the call still succeeds.
    if (limiter.wouldPass(static_cast<std::int64_t>(proved.size()), setup_.clock->now())) {
      setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionsHeld,
                        {{"count", marlowgate::LogValue::count(static_cast<std::int64_t>(proved.size()))}});
      // An existing hold keeps its reason and is not overwritten; one for lack of proof can thus
      // be judged again later.
      for (const auto& recordID : proved)
        if (!store.sync().heldDeletion(recordID))
          (void)store.sync().holdDeletion(recordID, 0, HeldDeletion::Reason::many, std::nullopt, moment);
      return {};
    }
    RecordDeletionCarrier carrier(setup_.store, setup_.trash, setup_.log, store.deviceID(), setup_.clock);
    auto passer = makeSealer();
    for (const auto& recordID : proved) {
      const auto record = store.record(recordID);
      // Read again just before deleting, so a record that is gone or deleted by now is neither
      // carried out nor counted.
      if (!record || record->deletedAt) continue;
      auto carried = carrier.carryOut(recordID, 0, std::nullopt);
      // A deletion that did not go through keeps its hold, if it has one, and the loop goes on to
      // the next record.
      if (!carried || !carried->carried) continue;
      (void)store.sync().removeHeldDeletion(recordID, moment);
      // Noted per deletion actually carried out, so failed ones don't use up the limit.
      limiter.note(setup_.clock->now());
      ++outcome.deletedForBoth;
      (void)passer->passOn(recordID);  // the deletion stands whether or not the seal went on
    }
    return {};
  });
}

}  // namespace tallowmere
