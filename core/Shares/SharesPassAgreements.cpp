/*
 * Carries out what the person decides about every-meeting agreements: asking, agreeing, putting an
 * ask away, pausing, resuming, declining and stopping. Each public action runs on the pass's
 * queue. A change the service must know of is sent there first and written to this side's
 * agreement record only after it was accepted, so a refused call leaves no word here. Proofs are
 * made with the key of the pinned partner, so asking and agreeing both need that pin. A successful
 * action normally ends in `mirrorAgreements`, whose failure is returned although the steps before
 * it stand.
 */
#include <algorithm>
#include <set>

#include "base/Base64.hpp"
#include "base/Overloaded.hpp"
#include "core/Events/SharingEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/Wire.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/DeletionSealer.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// URL-safe Base64 without padding, so 32 bytes would become 43 characters with no "=" at the end.
// Asks and agreements keep their proofs in this form, and the duplicate checks below compare these
// texts, so both sides of a comparison must be encoded the same way.
std::string agreementsProofText(base::ByteView proof) {
  return base::base64::encode(proof, base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

// Reuses the id of the first listed agreement with this account; an entry without an account never
// matches. With none listed the id is chosen here, because the ask proof is made over the id
// before the service has seen the ask.
base::UUID agreementsIDFor(const std::vector<SharingAgreement>& list, const base::UUID& account) {
  auto found = std::ranges::find_if(list, [&](const SharingAgreement& a) { return a.accountID == account; });
  return found == list.end() ? base::UUID::random() : found->id;
}

}  // namespace

// A failed call comes back as an error, so an empty list means that the service answered and
// listed nothing.
SharesResult<std::vector<SharingAgreement>> SharesPass::listAgreements() {
  auto listed = call<std::vector<SharingAgreement>>(
      [&](const std::string& token) { return setup_.service->shares().sharing(token); });
  if (!listed) return std::unexpected(listed.error());
  return std::move(*listed);
}

// Fetches the whole list and picks one entry, so each use costs a service request. Callers must
// tell an error (not known) from an empty value (not listed).
SharesResult<std::optional<SharingAgreement>> SharesPass::listedAgreement(const base::UUID& agreementID) {
  auto listed = listAgreements();
  if (!listed) return std::unexpected(listed.error());
  auto found = std::ranges::find(*listed, agreementID, &SharingAgreement::id);
  if (found == listed->end()) return std::nullopt;
  return std::move(*found);
}

// ---- asking

SharesDone SharesPass::askEveryMeeting(const base::UUID& accountID) {
  // The usage event is recorded only when `ask` succeeded to its end. A failure in the closing
  // mirror therefore logs the error too, even if the service already has the ask.
  return onActor([&]() -> SharesDone {
    if (auto asked = ask(accountID); !asked) {
      setup_.log->error(LogCategories::sharing, ErrorCode::sharingAskFailed);
      return asked;
    }
    setup_.record(events::standingShareRequested());
    return {};
  });
}

// Expects to run on the queue, as it does from `askEveryMeeting`. The order is pin, id, proof,
// service, record: the proof needs the key and the id, and the record must hold what the service
// accepted.
SharesDone SharesPass::ask(const base::UUID& accountID) {
  auto read = readPartners();
  if (!read) return std::unexpected(read.error());
  auto pinned = pairKey(accountID, read->file);
  if (!pinned) return std::unexpected(pinned.error());
  if (!*pinned) return std::unexpected(ShareRefusal::notAllowed);
  const auto& key = (*pinned)->key;
  // One moment, cut to whole milliseconds, serves the proof, the text sent and the record kept;
  // 12:00:00.1239 becomes 12:00:00.123 in all three. Reading the clock again for one of them would
  // let them differ.
  const auto at = std::chrono::floor<std::chrono::milliseconds>(setup_.clock->now());
  const auto askedAt = SharingPairKey::momentText(at);
  auto listed = listAgreements();
  if (!listed) return std::unexpected(listed.error());
  auto id = agreementsIDFor(*listed, accountID);
  auto proof = key.askProof(id, setup_.accountID, at);
  // Takes `id` and `proof` by reference, so the second call below sends the values assigned after
  // the first was refused.
  const auto send = [&] {
    return call<SharingAgreement>([&](const std::string& token) {
      return setup_.service->shares().askSharing(token, accountID, id, base::Bytes(proof.begin(), proof.end()),
                                                 askedAt);
    });
  };
  auto sent = send();
  if (!sent) {
    const auto* refused = refusalOf(sent.error());
    // Any other refusal, or a failure that is no refusal, ends the ask before something is
    // recorded here.
    if (!refused || refused->code != "sharing.id_mismatch") return std::unexpected(sent.error());
    // Another device began an agreement meanwhile: ask under its id, once.
    auto again = listAgreements();
    if (!again) return std::unexpected(again.error());
    id = agreementsIDFor(*again, accountID);
    // The proof covers the id, so a new id needs a new proof; the moment stays the one first
    // taken.
    proof = key.askProof(id, setup_.accountID, at);
    if (auto second = send(); !second) return std::unexpected(second.error());
  }
  // Built after the possible second try, so it carries the id and proof that went through.
  const PartnersAgreement::Ask made{id, PartnersAgreement::Ask::Kind::record, agreementsProofText(proof),
                                    marlowgate::Timestamp::inLocalZone(at)};
  auto recorded = changeAgreementRecord(accountID, [&](PartnersAgreement& agreement) {
    // Once both sides have given their word a further ask adds nothing, and the record is left as
    // it is.
    if (agreement.hasBothWords()) return;
    if (agreement.asks && std::ranges::any_of(*agreement.asks, [&](const auto& old) {
          return old.id == made.id && old.proof == made.proof;
        }))
      return;
    // A new ask replaces an older one under the same id and leaves the others: with asks A/p1 and
    // B/p2, a new A/p3 gives B/p2, A/p3.
    std::vector<PartnersAgreement::Ask> kept;
    if (agreement.asks)
      std::ranges::copy_if(*agreement.asks, std::back_inserter(kept),
                           [&](const auto& old) { return old.id != made.id; });
    kept.push_back(made);
    agreement.asks = std::move(kept);
  });
  if (!recorded) return recorded;
  return mirrorAgreements();
}

// ---- answering

SharesDone SharesPass::agreeEveryMeeting(const base::UUID& agreementID) {
  return onActor([&]() -> SharesDone {
    auto listed = listedAgreement(agreementID);
    if (!listed) return std::unexpected(listed.error());
    const auto& agreement = *listed;
    // Only an agreement the service lists as asked can be agreed to; one already on, or without an
    // account, is refused before a proof is made.
    if (!agreement || !agreement->accountID || agreement->state != SharingState::asked)
      return std::unexpected(ShareRefusal::notAllowed);
    const auto account = *agreement->accountID;
    auto read = readPartners();
    if (!read) return std::unexpected(read.error());
    auto pinned = pairKey(account, read->file);
    if (!pinned) return std::unexpected(pinned.error());
    if (!*pinned) return std::unexpected(ShareRefusal::notAllowed);
    // What is agreed to is the ask kept in the partners file, not the service's listing. When the
    // listing says asked but no ask can be shown from the file, there is nothing to make a proof
    // over.
    const auto shown = shownAsk((*pinned)->pin.agreement);
    if (!shown) return std::unexpected(ShareRefusal::unreadable);
    std::optional<base::Bytes> askProof;
    // An ask of this kind must have a proof that decodes, as the agree proof is made over it. For
    // another kind `askProof` stays empty and goes into the agree proof that way.
    if (shown->kind == PartnersAgreement::Ask::Kind::record) {
      askProof = shown->proof ? Wire::bytes(*shown->proof) : std::nullopt;
      if (!askProof) return std::unexpected(ShareRefusal::unreadable);
    }
    // Made over the shown ask's id, which need not equal `agreementID`; the change therefore
    // carries `shown->id` along with the proof, while the call itself is addressed by
    // `agreementID`.
    const auto proof = (*pinned)->key.agreeProof(shown->id, askProof, setup_.accountID);
    const base::Bytes proofBytes(proof.begin(), proof.end());
    auto sent = call<SharingAgreement>([&](const std::string& token) {
      return setup_.service->shares().changeSharing(token, agreementID,
                                                    SharingChange{SharingChange::Agree{proofBytes, shown->id}});
    });
    if (!sent) return std::unexpected(sent.error());
    const PartnersAgreement::Made made{shown->id, shown->kind, shown->proof, agreementsProofText(proofBytes),
                                       nowStamp()};
    // An agreement with the same proof text is not added twice, so running the edit again changes
    // nothing.
    auto recorded = changeAgreementRecord(account, [&](PartnersAgreement& record) {
      if (record.agreements &&
          std::ranges::any_of(*record.agreements, [&](const auto& old) { return old.agreeProof == made.agreeProof; }))
        return;
      if (!record.agreements) record.agreements.emplace();
      record.agreements->push_back(made);
    });
    if (!recorded) return recorded;
    setup_.record(events::standingShareAgreed());
    return mirrorAgreements();
  });
}

// Sends no change to the service: the ask is noted as put away in this side's record. Unlike
// agreeing, it doesn't require the asked state.
SharesDone SharesPass::putAwayAsk(const base::UUID& agreementID) {
  return onActor([&]() -> SharesDone {
    auto listed = listedAgreement(agreementID);
    if (!listed) return std::unexpected(listed.error());
    const auto& agreement = *listed;
    if (!agreement || !agreement->accountID) return std::unexpected(ShareRefusal::notAllowed);
    const auto account = *agreement->accountID;
    auto read = readPartners();
    if (!read) return std::unexpected(read.error());
    const auto* partner = read->file.partner(account);
    const auto shown = partner ? shownAsk(partner->agreement) : std::nullopt;
    // With no partner in the file or no ask to show there is nothing to put away, which counts as
    // done.
    if (!shown) return {};
    auto recorded = changeAgreementRecord(account, [&](PartnersAgreement& record) {
      if (record.hasPutAway(*shown)) return;
      if (!record.putAwayAsks) record.putAwayAsks.emplace();
      record.putAwayAsks->push_back(*shown);
    });
    if (!recorded) return recorded;
    return mirrorAgreements();
  });
}

// ---- changing

SharesDone SharesPass::changeAgreement(const base::UUID& agreementID, const SharingChange& change,
                                       const std::optional<base::UUID>& otherAccountID) {
  // Agreeing needs a proof made from the recorded ask, so the proof inside the passed change is
  // not used.
  if (std::holds_alternative<SharingChange::Agree>(change.change)) return agreeEveryMeeting(agreementID);
  if (std::holds_alternative<SharingChange::Ack>(change.change)) return {};  // only the mirror acknowledges
  return onActor([&]() -> SharesDone {
    const auto* stop = std::get_if<SharingChange::Stop>(&change.change);
    std::optional<MomentSeal> seal;
    std::optional<base::UUID> sealFor;
    // A seal is made only for a stop that also deletes what was shared, and only if the listing
    // ties this agreement to the named account. Otherwise the stop goes out without one.
    if (stop && stop->deleteShared && otherAccountID) {
      auto listed = listedAgreement(agreementID);
      if (!listed) return std::unexpected(listed.error());
      const auto& agreement = *listed;
      if (agreement && agreement->accountID == otherAccountID) {
        sealFor = otherAccountID;
        const DeletionSealer sealer(setup_.store, setup_.service, setup_.accountID, setup_.accountKey,
                                    setup_.authorize);
        auto made = sealer.agreementSeal(agreementID, *otherAccountID, setup_.clock->now());
        // Failing here leaves the agreement running: a stop that asks for deletion isn't sent
        // without the seal that goes with it.
        if (!made) return std::unexpected(made.error());
        seal = *made;
      }
    }
    auto answer = call<SharingAgreement>([&](const std::string& token) {
      return setup_.service->shares().changeSharing(token, agreementID, change, seal);
    });
    if (!answer) {
      // Only a resume refused with this code is looked into further; every other failure goes back
      // unchanged.
      const auto* refused = refusalOf(answer.error());
      if (!refused || refused->code != "sharing.not_on" ||
          !std::holds_alternative<SharingChange::Resume>(change.change))
        return std::unexpected(answer.error());
      // Resumed already (on another device, say): the agreement is on, which is what was asked.
      auto listed = listedAgreement(agreementID);
      if (!listed) return std::unexpected(listed.error());
      const auto& agreement = *listed;
      // The listing does not show the agreement on, so the resume did not take effect and the
      // caller gets the refusal.
      if (!agreement || agreement->state != SharingState::on)
        return std::unexpected(ServiceError(ServiceRefused{409, "sharing.not_on", std::nullopt}));
      answer = *agreement;
    }
    // An answer without an account has no record to change here; the event and the mirror still
    // follow.
    if (answer->accountID) {
      const auto now = nowStamp();
      // The service's stop moment is preferred to this computer's clock, which serves when the
      // answer names none.
      const auto stopAt = answer->stoppedAt ? marlowgate::Timestamp::inLocalZone(*answer->stoppedAt) : now;
      auto recorded = changeAgreementRecord(*answer->accountID, [&](PartnersAgreement& record) {
        std::visit(base::Overloaded{
                       [&](const SharingChange::Pause&) { record.pausedByMeAt = now; },
                       [&](const SharingChange::Resume&) { record.pausedByMeAt.reset(); },
                       [&](const SharingChange::Stop&) {
                         // The whole record is replaced, so an earlier pause goes with it.
                         // `stopMoment` is evaluated on the old record before the assignment.
                         record = PartnersAgreement::stopped(record.stopMoment(stopAt), stopAt);
                       },
                       [&](const SharingChange::Decline&) {
                         record = PartnersAgreement::stopped(record.stopMoment(stopAt), stopAt);
                       },
                       [](const auto&) {},
                   },
                   change.change);
      });
      if (!recorded) return recorded;
    }
    if (stop) setup_.record(events::standingShareStopped(usage::SharingBy::me, stop->deleteShared));
    if (std::holds_alternative<SharingChange::Pause>(change.change))
      setup_.record(events::standingSharePaused(usage::SharingBy::me));
    // Comes after the service took the stop, and reports nothing back: a seal that could not be
    // passed on doesn't turn the stop into a failure.
    if (sealFor) sealOwnTombstones(*sealFor);
    return mirrorAgreements();
  });
}

// Gathers records from two directions, those shared with the account's people and those received
// from it, then passes a seal on for each.
void SharesPass::sealOwnTombstones(const base::UUID& accountID) {
  onActor([&] {
    auto& store = *setup_.store;
    std::set<base::UUID> people;
    for (const auto& [person, sharing] : store.shares().peopleSharing())
      if (sharing.accountID == accountID) people.insert(person);
    // A set, so a record found in both directions is passed on once.
    std::set<base::UUID> records;
    // A share names a person, not an account, hence the lookup through `people`. Link shares and
    // shares still pending or withdrawn don't count.
    for (const auto& share : store.shares().allShares())
      if (share.kind == ShareKind::standing &&
          (share.state == ShareState::sent || share.state == ShareState::claimed) && share.personID &&
          people.contains(*share.personID))
        records.insert(share.recordID);
    for (const auto& [record, shareID] : store.shares().recordsReceivedOngoing()) {
      const auto own = DeletionProof::Own::of(store, record);
      if (own.received && own.received->fromAccountID == accountID) records.insert(record);
    }
    const DeletionSealer sealer(setup_.store, setup_.service, setup_.accountID, setup_.accountKey, setup_.authorize);
    // Results are dropped so that one failing record does not keep the rest from their turn.
    for (const auto& record : records) (void)sealer.passOn(record);
  });
}

}  // namespace tallowmere
