/*
 * Puts pending share rows into the store, one for a link share or one per recipient for the
 * standing shares of a record, and derives the key shared with a pinned partner. Both kinds of row
 * start from sharesPendingRow and are then filled in for their kind. Standing shares first wait
 * for the store's writes and for the partners file to be up to date, and nudge the pass once rows
 * were made.
 */
#include "core/Events/SharingEvents.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/StandingShareTrigger.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

ShareRow sharesPendingRow(const base::UUID& recordID, ShareKind kind, const marlowgate::Timestamp& at) {
  ShareRow row;
  row.id = base::UUID::random();
  row.recordID = recordID;
  row.kind = kind;
  row.state = ShareState::pending;
  row.createdAt = at;
  return row;
}

}  // namespace

SharesResult<MadeLinkShare> SharesPass::makeLinkShare(const base::UUID& recordID,
                                                      const std::optional<base::UUID>& personID, bool images,
                                                      bool asksOngoing, const std::string& site) {
  return onActor([&]() -> SharesResult<MadeLinkShare> {
    if (!setup_.sharingAllowed()) return std::unexpected(ShareRefusal::notAllowed);
    const auto record = setup_.store->record(recordID);
    if (!record || record->deletedAt) return std::unexpected(ShareRefusal::unreadable);
    if (!ShareCopy::isFinal(*record)) return std::unexpected(ShareRefusal::transcriptNotFinal);
    auto row = sharesPendingRow(recordID, ShareKind::link, nowStamp());
    const auto key = ShareKey::make();
    // The link is built from the row's id and the key, so both must exist first; the same key is
    // kept in the row.
    auto link = ShareLink::make(site, row.id, key);
    row.personID = personID;
    row.key = key.base64url();
    row.link = link;
    row.asksOngoing = asksOngoing;
    row.withImages = images;
    // The link carries the key: it is handed out only once the row that sends the share is stored.
    if (setup_.store->shares().putShare(row, nowStamp()) != RecordStore::Outcome::done)
      return std::unexpected(ShareRefusal::unreadable);
    return MadeLinkShare{std::move(row), std::move(link)};
  });
}

std::int64_t SharesPass::makeStandingShares(const base::UUID& recordID) {
  const auto made = onActor([&]() -> std::int64_t {
    // Drains the store's queue: the record's final state, written just before, is then visible.
    setup_.store->waitForWrites();
    if (!setup_.standingAllowed()) return 0;
    // Before the recipients are read: catching up with the account's newest file may pause some.
    if (StandingShareTrigger::recipients(recordID, *setup_.store).empty() || partnersBehind()) return 0;
    // Read a second time because partnersBehind may have run mirrorAgreements, which rewrites
    // sharing states in the store: two recipients before can be one or none now.
    const auto recipients = StandingShareTrigger::recipients(recordID, *setup_.store);
    if (recipients.empty()) return 0;
    for (const auto& recipient : recipients) {
      auto row = sharesPendingRow(recordID, ShareKind::standing, nowStamp());
      row.personID = recipient.personID;
      row.withImages = true;
      (void)setup_.store->shares().putShare(row, nowStamp());
    }
    const auto count = static_cast<std::int64_t>(recipients.size());
    setup_.record(events::recordSharedAutomatically(recordID, count));
    return count;
  });
  if (made > 0) nudge();
  return made;
}

// An empty optional means the account is not in the file or has no usable key, and
// mirrorAgreements skips that listing. An error means this side's own pair or the derivation
// failed, and there it ends the whole run.
SharesResult<std::optional<SharesPass::PinnedPair>> SharesPass::pairKey(const base::UUID& accountID,
                                                                        const PartnersFile& file) {
  return onActor([&]() -> SharesResult<std::optional<PinnedPair>> {
    const auto* partner = file.partner(accountID);
    if (!partner) return std::nullopt;
    const auto key = partner->key();
    if (!key) return std::nullopt;
    auto pair = sharePair();
    if (!pair) return std::unexpected(pair.error());
    auto made = SharingPairKey::make(*pair, setup_.accountID, *key, accountID);
    if (!made) return std::unexpected(ShareRefusal::unreadable);
    return PinnedPair{std::move(*made), *partner};
  });
}

}  // namespace tallowmere
