/*
 * Brings the sharing agreements listed by the service into the account's partners file and the
 * local store. mirrorAgreements reads the file and the listing, and mirrorOne checks each
 * listing's proofs with the partner's pair key and collects what is new. Changes are written to
 * the file first, then acknowledgements go to the service, and settleStates last updates the
 * consent, the people's rows and the recorded events. The service's word alone does not turn
 * sharing on: the file must hold both sides' words. rejectedProofs_ and seenStates_ last from one
 * run to the next.
 */
#include <algorithm>
#include <map>
#include <set>

#include "base/Base64.hpp"
#include "core/Events/SharingEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/Wire.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Agreement = PartnersAgreement;
using Actor = SharingAgreement::Actor;

// Proofs are stored and compared as this text, so the alphabet and padding must not change: a
// proof already in the file would no longer match and would be added again as a new ask.
std::string mirrorProofText(base::ByteView proof) {
  return base::base64::encode(proof, base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

// Rounds down to whole milliseconds, so 12.3459 s becomes 12.345 s.
marlowgate::Timestamp mirrorStamp(SharingMoment moment) {
  return marlowgate::Timestamp::inLocalZone(std::chrono::floor<std::chrono::milliseconds>(moment));
}

bool mirrorHasAsk(const std::optional<std::vector<Agreement::Ask>>& asks, const std::string& proof) {
  return asks && std::ranges::any_of(*asks, [&](const Agreement::Ask& ask) { return ask.proof == proof; });
}

// The asks without those of this agreement, followed by the new one.
void mirrorRecordAsk(std::optional<std::vector<Agreement::Ask>>& asks, Agreement::Ask ask) {
  std::vector<Agreement::Ask> kept;
  if (asks) std::ranges::copy_if(*asks, std::back_inserter(kept), [&](const auto& old) { return old.id != ask.id; });
  kept.push_back(std::move(ask));
  asks = std::move(kept);
}

// A stop another device or the service recorded, holding no word of its own.
bool mirrorIsBareStop(const Agreement& agreement) {
  const auto empty = [](const auto& list) { return !list || list->empty(); };
  return agreement.stoppedAt && empty(agreement.asks) && empty(agreement.otherAsks) && empty(agreement.agreements) &&
         !agreement.otherAgreedAt && !agreement.otherAckedAt && !agreement.pausedByMeAt;
}

// Judges by the words and pause held in the file, not by the state the service lists.
bool mirrorOnHere(const std::map<base::UUID, Agreement>& working, const base::UUID& account) {
  auto entry = working.find(account);
  return entry != working.end() && entry->second.hasBothWords() && !entry->second.pausedByMeAt;
}

// If an account has several listings, the first one decides. The pointer leads into the list and
// is valid only while the list is not changed.
const SharingAgreement* mirrorFirstWith(const std::vector<SharingAgreement>& list, const base::UUID& account) {
  auto found = std::ranges::find_if(list, [&](const SharingAgreement& a) { return a.accountID == account; });
  return found == list.end() ? nullptr : &*found;
}

}  // namespace

// An error on the way returns before settleStates, so the people's states and the consent stay as
// they were. partnersBehind counts on this: only a successful run tells it that the states here
// have caught up.
SharesDone SharesPass::mirrorAgreements() {
  return onActor([&]() -> SharesDone {
    auto read = readPartners();
    if (!read) return std::unexpected(read.error());
    // Done before settleStates, which walks the store's sharing rows: a person without a row would
    // get no state.
    restorePins(read->file);
    auto listed = call<std::vector<SharingAgreement>>(
        [&](const std::string& token) { return setup_.service->shares().sharing(token); });
    if (!listed) return std::unexpected(listed.error());
    auto agreements = std::move(*listed);

    // Working copies of the partners' agreements, with an empty one where the file has none.
    // mirrorOne edits these, and the file itself is changed only through changePartners.
    std::map<base::UUID, Agreement> working;
    for (const auto& partner : read->file.partners)
      working.emplace(partner.accountID, partner.agreement.value_or(Agreement{}));
    std::map<base::UUID, Agreement> updates;
    std::vector<std::pair<base::UUID, SharingChange>> acks;
    std::set<base::UUID> disowned;
    for (auto& agreement : agreements) {
      if (!agreement.accountID) continue;
      auto pinned = pairKey(*agreement.accountID, read->file);
      if (!pinned) return std::unexpected(pinned.error());
      if (!*pinned) continue;
      auto& entry = working[*agreement.accountID];
      // Kept for two uses: to undo a refused listing and to see whether an accepted one changed
      // anything.
      const auto before = entry;
      // If two acknowledgements were queued before this listing and it adds a third, a refusal
      // cuts the list back to two.
      const auto acksBefore = acks.size();
      if (!mirrorOne(agreement, (*pinned)->key, entry, acks)) {
        // A listing that carries a proof its named partner did not make is not that partner's:
        // it records nothing, answers nothing and moves nothing the person sees of them.
        entry = before;
        acks.erase(acks.begin() + static_cast<std::ptrdiff_t>(acksBefore), acks.end());
        disowned.insert(agreement.id);
        continue;
      }
      // Only changed entries are collected, so a run that learns nothing writes no new revision of
      // the file.
      if (entry != before) updates[*agreement.accountID] = entry;
    }
    if (!updates.empty()) {
      // changePartners may run this edit again on a newer file after a conflict, so it merges into
      // the agreement found in that file and does not copy the working entry over it.
      auto written = changePartners([&](PartnersFile& file) -> SharesDone {
        for (auto& partner : file.partners) {
          auto update = updates.find(partner.accountID);
          if (update == updates.end()) continue;
          const auto existing = partner.agreement.value_or(Agreement{});
          const auto& incoming = update->second;
          // Stop moments compare by the moment alone: the same stop read at another offset is no
          // new stop, and replacing the record with it would drop the words merged since.
          const bool newStop = mirrorIsBareStop(incoming) &&
                               (!existing.stoppedAt ||
                                existing.stoppedAt->millisecondsSince1970 != incoming.stoppedAt->millisecondsSince1970);
          partner.agreement = newStop ? incoming : existing.merging(incoming);
        }
        return {};
      });
      if (!written) return std::unexpected(written.error());
      // Takes over the merged result, so settleStates also sees what another device wrote in the
      // meantime, such as a pause.
      for (const auto& [account, ignored] : updates) {
        const auto* partner = written->partner(account);
        if (partner && partner->agreement) working[account] = *partner->agreement;
      }
    }
    // Sent only after the file is written: the service is not told that an agreement was received
    // before the account's own file holds it.
    for (const auto& [id, change] : acks) {
      auto answer = call<SharingAgreement>(
          [&](const std::string& token) { return setup_.service->shares().changeSharing(token, id, change); });
      if (!answer) continue;  // offered again on the next run
      auto listedOne = std::ranges::find(agreements, id, &SharingAgreement::id);
      if (listedOne == agreements.end()) continue;
      // Only these two parts are taken from the answer, so the flags mirrorOne set on the listing
      // stay.
      listedOne->state = answer->state;
      listedOne->mine = answer->mine;
    }
    // Collected before the erase below, since disowned holds agreement ids only and the accounts
    // would be lost with the listings. Listings without an account never get into disowned.
    std::set<base::UUID> disownedPartners;
    for (const auto& agreement : agreements)
      if (disowned.contains(agreement.id)) disownedPartners.insert(*agreement.accountID);
    std::erase_if(agreements, [&](const SharingAgreement& agreement) { return disowned.contains(agreement.id); });
    settleStates(agreements, working, disownedPartners);
    return {};
  });
}

// Updates entry and the listing in place and queues acknowledgements. False means that at least
// one proof of the other side failed; the caller then drops the changes to entry and the queue.
// Checking goes on after a failure, so later bad proofs are logged too.
bool SharesPass::mirrorOne(SharingAgreement& agreement, const SharingPairKey& key, PartnersAgreement& entry,
                           std::vector<std::pair<base::UUID, SharingChange>>& acks) {
  const auto& me = setup_.accountID;
  const auto& partner = *agreement.accountID;
  bool theirsVerified = true;
  const auto refuse = [&](const base::Bytes& proof, marlowgate::LogToken word) {
    theirsVerified = false;
    reject(proof, word);
  };
  // A pause already in the entry keeps its own moment.
  if (agreement.state == SharingState::paused && agreement.pausedBy == Actor::me && !entry.pausedByMeAt)
    entry.pausedByMeAt = agreement.pausedAt ? mirrorStamp(*agreement.pausedAt) : nowStamp();
  // A stopped listing ends here: its proofs are neither checked nor recorded.
  if (agreement.state == SharingState::stopped) {
    const auto stop = agreement.stoppedAt ? mirrorStamp(*agreement.stoppedAt) : nowStamp();
    if (entry.takesStop(stop)) entry = Agreement::stopped(entry.stopMoment(stop), stop);
    return true;
  }
  // This account's own ask, as the service holds it.
  if (agreement.mine.askProof && agreement.mine.askedAtText) {
    // The parsed moment serves for comparing and storing. The proof is checked against the text as
    // received, because mirrorStamp drops everything below a millisecond.
    const auto at = Wire::moment(*agreement.mine.askedAtText);
    // A failed check of this account's own ask is passed over and does not count against the
    // partner.
    if (at && !entry.hasBothWords() && entry.isAfterStop(mirrorStamp(*at)) &&
        key.verifiesAsk(*agreement.mine.askProof, agreement.id, me, *agreement.mine.askedAtText)) {
      const auto proof = mirrorProofText(*agreement.mine.askProof);
      if (!mirrorHasAsk(entry.asks, proof))
        mirrorRecordAsk(entry.asks, {agreement.id, Agreement::Ask::Kind::record, proof, mirrorStamp(*at)});
    }
  }
  // The other side's ask.
  if (agreement.theirs.askProof && agreement.theirs.askedAtText) {
    const auto& proof = *agreement.theirs.askProof;
    const auto& text = *agreement.theirs.askedAtText;
    // Checked even when both words are already there, so a bad proof still disowns the listing.
    const bool valid = key.verifiesAsk(proof, agreement.id, partner, text);
    if (!valid) refuse(proof, "ask");
    const auto at = Wire::moment(text);
    if (valid && at && !entry.hasBothWords() && entry.isAfterStop(mirrorStamp(*at))) {
      const auto proofText = mirrorProofText(proof);
      if (!mirrorHasAsk(entry.otherAsks, proofText))
        mirrorRecordAsk(entry.otherAsks, {agreement.id, Agreement::Ask::Kind::record, proofText, mirrorStamp(*at)});
    }
  }
  // The other side's agreement to an ask of mine.
  if (agreement.theirs.agreeProof && agreement.theirs.agreeAskID) {
    const auto& proof = *agreement.theirs.agreeProof;
    // Points into entry.asks, which is not changed from here on.
    const Agreement::Ask* mine = nullptr;
    if (entry.asks)
      for (const auto& ask : *entry.asks)
        if (ask.id == *agreement.theirs.agreeAskID) {
          mine = &ask;
          break;
        }
    if (!mine) {
      // With asks on file and no stop, an agreement to an unknown ask is refused: asks holding
      // only A cannot be answered by an agreement to B. After a stop, or with no asks on file, the
      // ask may just not be known here, so it is passed over.
      if (!entry.stoppedAt && entry.asks && !entry.asks->empty()) refuse(proof, "agreement");
    } else {
      std::optional<base::Bytes> askProof;
      // Stays empty unless the ask is of the record kind and its proof is on file.
      if (mine->kind == Agreement::Ask::Kind::record && mine->proof) askProof = Wire::bytes(*mine->proof);
      if (!key.verifiesAgreement(proof, mine->id, askProof, partner)) {
        refuse(proof, "agreement");
      } else {
        // The first moment is kept. Setting it again on each run would change the entry and cause
        // a write every time.
        if (!entry.otherAgreedAt) {
          entry.otherAgreedAt = nowStamp();
          entry.otherAgreedAskID = *agreement.theirs.agreeAskID;
        }
        // Queued until the service lists an acknowledgement of this very proof, so one that failed
        // to go out is tried again and one that arrived is not repeated.
        if (agreement.mine.ackAgreeProof != proof) {
          const auto ack = key.ackProof(proof, me);
          acks.emplace_back(agreement.id,
                            SharingChange{SharingChange::Ack{base::Bytes(ack.begin(), ack.end()), proof}});
        }
      }
    }
  }
  // The other side's acknowledgement of my agreement.
  if (agreement.theirs.ackProof && agreement.theirs.ackAgreeProof && !entry.otherAckedAt) {
    const auto agreed = mirrorProofText(*agreement.theirs.ackAgreeProof);
    // An acknowledgement counts only for an agreement this account has on file; others are neither
    // checked nor refused.
    const bool mineToAck = entry.agreements && std::ranges::any_of(*entry.agreements, [&](const Agreement::Made& made) {
                             return made.agreeProof == agreed;
                           });
    if (mineToAck) {
      if (key.verifiesAck(*agreement.theirs.ackProof, *agreement.theirs.ackAgreeProof, partner))
        entry.otherAckedAt = nowStamp();
      else
        refuse(*agreement.theirs.ackProof, "ack");
    }
  }
  // What the library offers or shows while the two words are not both there.
  if (!theirsVerified || entry.hasBothWords()) return theirsVerified;
  // These flags are set on the listing, not on the entry, so they reach the library without going
  // into the partners file.
  if (const auto shown = shownAsk(entry)) {
    agreement.askVerified = true;
    agreement.askPutAway = entry.hasPutAway(*shown);
  } else if (entry.agreements && !entry.agreements->empty()) {
    agreement.agreedWaiting = true;
  }
  return true;
}

// The proof's bytes alone are the key, so the same proof failing under a second word is not logged
// again.
void SharesPass::reject(const base::Bytes& proof, marlowgate::LogToken word) {
  // Each bad proof is logged once for the pass's life.
  if (!rejectedProofs_.insert(std::string(proof.begin(), proof.end())).second) return;
  setup_.log->error(LogCategories::sharing, ErrorCode::sharingProofRejected,
                    {{"word", marlowgate::LogValue::token(word)}});
}

// Gives a sharing row to each person the file names who exists here and has none. An existing row
// is left alone, since writing it anew would lose the state and agreement id that settleStates
// keeps there.
void SharesPass::restorePins(const PartnersFile& file) {
  auto& store = *setup_.store;
  std::set<base::UUID> people;
  for (const auto& person : store.people()) people.insert(person.id);
  for (const auto& partner : file.partners)
    for (const auto& personID : partner.personIDs) {
      if (!people.contains(personID) || store.shares().sharing(personID)) continue;
      (void)store.shares().setSharing(
          PersonSharing{partner.accountID, partner.publicKey, partner.pinnedAt, std::nullopt, std::nullopt}, personID,
          nowStamp());
    }
}

// Works from two views of the listings: an adjusted copy for display, and the service's own states
// for everything after it. The store's rows are read before any is rewritten, because the old
// states show what has changed.
void SharesPass::settleStates(const std::vector<SharingAgreement>& agreements,
                              const std::map<base::UUID, PartnersAgreement>& working,
                              const std::set<base::UUID>& disownedPartners) {
  // What the person sees: "on" or "paused" only once this side holds both words.
  std::vector<SharingAgreement> shown = agreements;
  for (auto& agreement : shown) {
    if ((agreement.state != SharingState::on && agreement.state != SharingState::paused) || !agreement.accountID)
      continue;
    auto entry = working.find(*agreement.accountID);
    const auto record = entry == working.end() ? Agreement{} : entry->second;
    // A listing that is on at the service while the other side's word is not on file is shown as
    // asked, without pause details.
    if (!record.hasBothWords()) {
      agreement.state = SharingState::asked;
      agreement.pausedBy.reset();
      agreement.pausedAt.reset();
    } else if (agreement.state == SharingState::on && record.pausedByMeAt) {
      agreement.state = SharingState::paused;
      agreement.pausedBy = Actor::me;
    }
  }
  setup_.agreementsRead(shown);

  auto& store = *setup_.store;
  const auto rows = store.shares().peopleSharing();
  std::set<base::UUID> storeOn;
  for (const auto& [person, sharing] : rows)
    if (sharing.sharingState == SharingState::on) storeOn.insert(sharing.accountID);
  std::vector<base::UUID> onSet;
  // An account counts as on only if the file has both words and no pause of mine, and its first
  // listing is on at the service. Several listings of one account add it once.
  for (const auto& agreement : agreements) {
    if (!agreement.accountID || !mirrorOnHere(working, *agreement.accountID)) continue;
    const auto* first = mirrorFirstWith(agreements, *agreement.accountID);
    if (first && first->state == SharingState::on && std::ranges::find(onSet, *agreement.accountID) == onSet.end())
      onSet.push_back(*agreement.accountID);
  }
  if (!onSet.empty()) {
    // Prefers an account that was not yet on in the store, as that is the one that changed: with A
    // on before and A and B on now, B is chosen.
    auto chosen = std::ranges::find_if(onSet, [&](const base::UUID& account) { return !storeOn.contains(account); });
    const auto account = chosen != onSet.end() ? *chosen : onSet.front();
    const auto* first = mirrorFirstWith(agreements, account);
    setup_.standingConsent(
        true, first && first->askedBy == Actor::me ? marlowgate::ChangedBy::account : marlowgate::ChangedBy::person);
  } else {
    auto by = marlowgate::ChangedBy::person;
    // With nothing on now, the first account that was on in the store tells who ended it. If none
    // was on, or it is no longer listed, the change counts as the person's.
    if (!storeOn.empty()) {
      const auto* first = mirrorFirstWith(agreements, *storeOn.begin());
      if (first) {
        const auto entry = working.find(*storeOn.begin());
        const bool mine = first->pausedBy == Actor::me || first->stoppedBy == Actor::me ||
                          (entry != working.end() && entry->second.pausedByMeAt);
        by = mine ? marlowgate::ChangedBy::person : marlowgate::ChangedBy::account;
      }
    }
    setup_.standingConsent(false, by);
  }

  // Several people can belong to one account, so announced keeps a change from being recorded once
  // per person. carried holds the agreements that the last loop leaves out.
  std::set<base::UUID> announced;
  std::set<base::UUID> carried;
  for (const auto& [personID, sharing] : rows) {
    const SharingAgreement* agreement = mirrorFirstWith(agreements, sharing.accountID);
    if (agreement) carried.insert(agreement->id);
    // Falls back to the agreement id kept in the row, for a listing that does not name the
    // account.
    if (!agreement && sharing.sharingAgreementID) {
      auto byID = std::ranges::find(agreements, *sharing.sharingAgreementID, &SharingAgreement::id);
      if (byID != agreements.end()) agreement = &*byID;
    }
    // Named only by a listing that was not theirs: what the person saw of them stays.
    if (!agreement && disownedPartners.contains(sharing.accountID)) continue;
    // Stays empty when no listing is found, which clears the state in the row.
    std::optional<SharingState> state;
    if (agreement) {
      state = agreement->state;
      // Only "on" is checked against the file and may become paused or asked; other states are
      // taken as listed.
      if (state == SharingState::on) {
        auto entry = working.find(sharing.accountID);
        if (mirrorOnHere(working, sharing.accountID))
          state = SharingState::on;
        else if (entry != working.end() && entry->second.pausedByMeAt)
          state = SharingState::paused;
        else
          state = SharingState::asked;
      }
    }
    const auto agreementID = agreement ? std::optional(agreement->id) : std::nullopt;
    // Rows that already match are not written again.
    if (state == sharing.sharingState && agreementID == sharing.sharingAgreementID) continue;
    // A row without an earlier state is being filled for the first time, so that is not recorded
    // as a change.
    if (agreement && sharing.sharingState && sharing.sharingState != state && announced.insert(agreement->id).second)
      recordOthersChange(*agreement, state);
    // Starts from the old row so that the partner's pinned key and the rest are kept.
    auto changed = sharing;
    changed.sharingState = state;
    changed.sharingAgreementID = agreementID;
    (void)store.shares().setSharing(changed, personID, nowStamp());
  }
  // Agreements that no person's row carries have their last state in seenStates_ instead. The
  // first sight only notes the state; going from on to paused in a later run is a change.
  for (const auto& agreement : agreements) {
    if (carried.contains(agreement.id)) continue;
    auto seen = seenStates_.find(agreement.id);
    const auto previous = seen == seenStates_.end() ? std::nullopt : std::optional(seen->second);
    seenStates_[agreement.id] = agreement.state;
    if (previous && *previous != agreement.state) recordOthersChange(agreement, agreement.state);
  }
}

// Records only stops and pauses made by the other side; any other change passes without an event.
void SharesPass::recordOthersChange(const SharingAgreement& agreement, std::optional<SharingState> state) {
  if (state == SharingState::stopped && agreement.stoppedBy == Actor::them)
    setup_.record(events::standingShareStopped(usage::SharingBy::them, agreement.sharedDeleted));
  else if (state == SharingState::paused && agreement.pausedBy == Actor::them)
    setup_.record(events::standingSharePaused(usage::SharingBy::them));
}

// Gives the other side's latest ask while it still waits for an answer. Once that one is agreed
// to, no older ask is offered in its place.
std::optional<PartnersAgreement::Ask> SharesPass::shownAsk(const std::optional<PartnersAgreement>& agreement) {
  if (!agreement || agreement->hasBothWords()) return std::nullopt;
  auto ask = agreement->latestOtherAsk();
  if (ask && agreement->hasAgreed(*ask)) return std::nullopt;
  return ask;
}

}  // namespace tallowmere
