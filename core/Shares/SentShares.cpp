/*
 * Reads the account's shares in one call, moves each sent row known here to the service's state,
 * and then settles the claimer's account and pin. The other side's deletions are gathered from
 * both the sent and the claimed list and applied together at the end. The first failure ends the
 * read: rows already stored stay, but the deletions gathered so far are not applied.
 */
#include "core/Shares/SentShares.hpp"

#include <map>

#include "core/Shares/ReceiptPins.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

std::optional<marlowgate::Timestamp> sentStampOf(const std::optional<ShareMoment>& moment) {
  if (!moment) return std::nullopt;
  return marlowgate::Timestamp::inLocalZone(*moment);
}

SharedDeletion sentDeletionOf(const base::UUID& recordID, const base::UUID& shareID, const base::UUID& senderRecordID,
                              const std::optional<OtherDeletion>& deletion, ShareKind kind) {
  DeletionClaim claim;
  // A deletion without details still makes a claim: the two ids are set and the other members keep
  // their defaults.
  if (deletion) {
    claim.seal = deletion->seal;
    claim.sealedAt = deletion->sealedAt;
    claim.kind = deletion->kind;
    claim.by = deletion->by;
  }
  claim.shareID = shareID;
  claim.senderRecordID = senderRecordID;
  return SharedDeletion{recordID, std::move(claim), kind == ShareKind::standing};
}

}  // namespace

SharesDone SentShares::follow(const SentShare& share, ShareRow& row) {
  switch (share.state) {
    case ShareServiceState::waiting:
      // Only a committed share is on its way; an uncommitted one stays pending and goes again.
      if (row.state == ShareState::pending && share.committed) row.state = ShareState::sent;
      if (row.state == ShareState::withdrawn) {
        const auto& service = run_.setup().service;
        auto withdrawn = run_.call([&](const std::string& accessToken) {
          return service->shares().withdrawShare(accessToken, share.id, false);
        });
        // A share the service no longer finds needs no withdrawing. Any other failure ends the
        // read, and as the row stays withdrawn here, the next read asks again.
        if (!withdrawn && !(refusalOf(withdrawn.error()) && refusalOf(withdrawn.error())->code == "share.not_found"))
          return std::unexpected(withdrawn.error());
      }
      break;
    case ShareServiceState::claimed:
      // A share claimed and deleted between two reads goes straight from sent to deleted, so it is
      // not counted as claimed below.
      row.state = share.otherDeletedAt ? ShareState::deleted : ShareState::claimed;
      row.claimedAt = sentStampOf(share.claimedAt);
      row.claimedByAccountID = share.claimedByAccountID;
      break;
    case ShareServiceState::withdrawn:
      row.state = ShareState::withdrawn;
      break;
  }
  row.otherDeletedAt = sentStampOf(share.otherDeletedAt);
  return {};
}

SharesDone SentShares::readShares(SharesPassOutcome& outcome) {
  const SharesSetup& setup = run_.setup();
  auto listed = run_.call<AccountShares>(
      [&](const std::string& accessToken) { return setup.service->shares().shares(accessToken); });
  if (!listed) return std::unexpected(listed.error());

  std::map<base::UUID, base::UUID> receivedFrom;
  // If a record id came twice, the first sender would stay.
  for (const auto& claimed : listed->claimed)
    receivedFrom.try_emplace(claimed.claimedRecordID, claimed.senderAccountID);
  // This comes before the steps that can fail, so a failing sent share does not keep it back.
  setup.claimsRead(receivedFrom);

  ReceiptPins pins(run_);
  std::vector<SharedDeletion> deletions;
  for (const auto& share : listed->sent) {
    auto row = setup.store->shares().share(share.id);
    if (!row) continue;  // never made here: nothing to follow, nothing to claim
    const ShareRow before = *row;
    if (auto followed = follow(share, *row); !followed) return followed;
    if (*row != before) {
      (void)setup.store->shares().putShare(*row, run_.nowStamp());
      // Counts the change, not the state: sent to claimed adds one, and the next read finds
      // claimed on both sides and adds nothing.
      if (row->state == ShareState::claimed && before.state != ShareState::claimed) ++outcome.claimed;
      // A standing share may already be claimed when its commit is first seen here, so leaving
      // pending for either state counts.
      if ((row->state == ShareState::sent || row->state == ShareState::claimed) &&
          before.state == ShareState::pending && row->kind == ShareKind::standing)
        run_.recordStandingShare(*row, std::nullopt);
    }
    if (share.state == ShareServiceState::claimed) pins.establishOtherAccount(*row, share);
    // A withdrawn share is neither pinned nor searched for a deletion.
    if (share.state == ShareServiceState::withdrawn) continue;
    // The sent record is this account's own, so its id serves as both the local and the sender's
    // record id.
    if (share.otherDeletedAt && share.otherDeletedBy)
      deletions.push_back(sentDeletionOf(share.recordID, share.id, share.recordID, share.otherDeletion, share.kind));
    if (share.state == ShareServiceState::claimed) {
      auto pinned = pins.pin(share, *row);
      if (!pinned) return std::unexpected(pinned.error());
      if (*pinned) ++outcome.pinned;
    }
  }
  // A claimed record has its own id here, so the sender's id is passed separately.
  for (const auto& claimed : listed->claimed)
    if (claimed.otherDeletedAt)
      deletions.push_back(sentDeletionOf(claimed.claimedRecordID, claimed.id, claimed.senderRecordID,
                                         claimed.otherDeletion, claimed.kind));
  return run_.deleteHere(deletions, outcome);
}

}  // namespace tallowmere
