/*
 * Carries the deletion of records in the local store over to the service for the shares of those
 * records, and does so only while record sync is off. Sent shares of a deleted record are
 * withdrawn first; claimed ones then get a sealed tombstone for the record's details object. Every
 * share is handled in its own onActor step, and a failure other than the expected refusals ends
 * the run there.
 */
#include "core/Account/AESGCM.hpp"
#include "core/Account/DeletionSeal.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/DeletionSealer.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

namespace {

bool deletionsRefusedWith(const ServiceError& error, std::string_view code) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && refused->code == code;
}

}  // namespace

SharesDone SharesPass::sendDeletions(SharesPassOutcome& outcome) {
  // While record sync is on, its own tombstones carry the share seals.
  if (onActor([&] { return setup_.syncOn(); })) return {};
  for (const auto& share : onActor([&] { return setup_.store->shares().allShares(); })) {
    if (share.state != ShareState::sent) continue;
    // The record is looked up inside the step, as it may have changed since the shares were
    // listed.
    auto withdrawn = onActor([&]() -> SharesResult<bool> {
      const auto record = setup_.store->record(share.recordID);
      if (!record || !record->deletedAt) return false;
      auto done = call(SharesSetup::Body([&](const std::string& token) {
        return setup_.service->shares().withdrawShare(token, share.id, false, {});
      }));
      // Claimed in the meantime: the share keeps its state here and isn't counted. With
      // share.not_found nothing is left to withdraw on the service, so only the local row remains
      // to be changed.
      if (!done && deletionsRefusedWith(done.error(), "share.already_claimed")) return false;
      if (!done && !deletionsRefusedWith(done.error(), "share.not_found")) return std::unexpected(done.error());
      return withdrawHere(share.id);
    });
    if (!withdrawn) return std::unexpected(withdrawn.error());
    if (*withdrawn) ++outcome.withdrawn;
  }
  // Listed afresh, since states may have changed during the requests above.
  for (const auto& share : onActor([&] { return setup_.store->shares().allShares(); })) {
    if (share.state != ShareState::claimed) continue;
    auto tombstoned = onActor([&]() -> SharesResult<bool> { return tombstoneClaimed(share); });
    if (!tombstoned) return std::unexpected(tombstoned.error());
    if (*tombstoned) ++outcome.deletedHere;
  }
  return {};
}

// Returns false without sending anything when the record is absent or not deleted, and also when
// the share has left the claimed state by the end of the requests.
SharesResult<bool> SharesPass::tombstoneClaimed(const ShareRow& share) {
  auto& store = *setup_.store;
  const auto record = store.record(share.recordID);
  if (!record || !record->deletedAt) return false;
  const auto object = store.sync().syncObject(SyncObjectKind::details, record->id);
  // One text goes into both the seal's binding and the request, so the two can't name different
  // moments.
  const auto deletedAt = record->deletedAt->text();
  const DeletionBinding binding{setup_.accountID, record->id, "details", record->id, deletedAt};
  auto seal = DeletionSeal::seal(binding, setup_.accountKey, AESGCM::randomNonce());
  if (!seal) return std::unexpected(ShareRefusal::unreadable);
  const DeletionSealer sealer(setup_.store, setup_.service, setup_.accountID, setup_.accountKey, setup_.authorize);
  auto shareSeals = sealer.shareSeals(record->id);
  if (!shareSeals) return std::unexpected(shareSeals.error());
  const auto tombstone = [&](std::int64_t base) {
    return call<std::int64_t>([&](const std::string& token) {
      return setup_.service->objects().tombstone(token, SyncObjectKind::details, record->id, record->id, base,
                                                 deletedAt, *seal, *shareSeals);
    });
  };
  auto done = tombstone(object ? object->revision : 0);
  if (!done) {
    // A conflict means the base revision was stale: say 3 was sent while the service holds 5. The
    // row is fetched and the tombstone sent once more on 5, and a failure of that try is returned.
    // A row already deleted needs no second try. The same seal serves both, as its binding names
    // no revision.
    if (!deletionsRefusedWith(done.error(), "sync.conflict")) return std::unexpected(done.error());
    auto row = call<SyncObjectRow>([&](const std::string& token) {
      return setup_.service->objects().object(token, SyncObjectKind::details, record->id);
    });
    if (!row) return std::unexpected(row.error());
    if (!row->deletedAt) {
      if (auto again = tombstone(row->revision); !again) return std::unexpected(again.error());
    }
  }
  // Read again after the waits: only the state changes, and the key and link go with the share.
  auto current = store.shares().share(share.id);
  if (!current || current->state != ShareState::claimed) return false;
  current->state = ShareState::deleted;
  current->key.reset();
  current->link.reset();
  (void)store.shares().putShare(*current, nowStamp());
  return true;
}

}  // namespace tallowmere
