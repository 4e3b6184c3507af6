/*
 * Withdraws single shares on the service and in the local store, and notes by which way a share
 * was sent. Both ways of withdrawing send their request before they change the row, within one
 * onActor step, and take a share the service doesn't know as already withdrawn there. withdraw
 * also removes the ask that went with a link, in a separate step afterwards, while
 * withdrawKeepingMine sends share seals along with its request.
 */
#include "core/Events/SharingEvents.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/DeletionSealer.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

usage::ShareKindWord shareKindWord(ShareKind kind) {
  return kind == ShareKind::link ? usage::ShareKindWord::link : usage::ShareKindWord::standing;
}

// The last case breaks out to the shared return, which also covers a value outside those listed.
usage::ShareViaWord shareViaWord(ShareSentVia via) {
  switch (via) {
    case ShareSentVia::messages:
      return usage::ShareViaWord::messages;
    case ShareSentVia::mail:
      return usage::ShareViaWord::mail;
    case ShareSentVia::copy:
      return usage::ShareViaWord::copy;
    case ShareSentVia::other:
      break;
  }
  return usage::ShareViaWord::other;
}

// "share.not_found": the service holds no such share, so there is nothing left to withdraw there.
bool shareGoneOrDone(const ServiceDone& done) {
  if (done) return true;
  const auto* refused = std::get_if<ServiceRefused>(&done.error());
  return refused && refused->code == "share.not_found";
}

}  // namespace

SharesDone SharesPass::withdraw(const base::UUID& shareID) {
  const auto row = onActor([&]() -> SharesResult<std::optional<ShareRow>> {
    auto found = setup_.store->shares().share(shareID);
    // An unknown share or one in another state ends the call without a request, an event or an
    // error.
    if (!found || (found->state != ShareState::pending && found->state != ShareState::sent)) return std::nullopt;
    auto done = call(SharesSetup::Body(
        [&](const std::string& token) { return setup_.service->shares().withdrawShare(token, shareID, false, {}); }));
    // Out of reach, the service copy goes later: reading shares withdraws again what is withdrawn here.
    if (!shareGoneOrDone(done) && !std::holds_alternative<ServiceUnreachable>(done.error()))
      return std::unexpected(done.error());
    if (!withdrawHere(shareID)) return std::nullopt;
    setup_.record(events::shareWithdrawn(found->recordID, shareKindWord(found->kind)));
    return found;
  });
  if (!row) return std::unexpected(row.error());
  // row is the copy read before the withdrawal. Only a link that asks for ongoing sharing with a
  // known person has an ask to remove.
  if (!*row || (*row)->kind != ShareKind::link || !(*row)->asksOngoing || !(*row)->personID) return {};
  // The ask that went with the link goes with it; a failure here leaves the withdrawal done.
  const auto sharing = onActor([&] { return setup_.store->shares().sharing(*(*row)->personID); });
  if (!sharing) return {};
  (void)changeAgreementRecord(sharing->accountID, [&](PartnersAgreement& agreement) {
    // The ask is found by the share's own id. The edit may run again after a conflict, and erasing
    // twice gives the same result.
    if (agreement.asks) std::erase_if(*agreement.asks, [&](const auto& ask) { return ask.id == shareID; });
  });
  return {};
}

// Unlike in withdraw, an unreachable service is a failure here and leaves the row unchanged. The
// seals are made first because they travel with the request.
SharesDone SharesPass::withdrawKeepingMine(const base::UUID& shareID) {
  return onActor([&]() -> SharesDone {
    const auto row = setup_.store->shares().share(shareID);
    if (!row) return {};
    const DeletionSealer sealer(setup_.store, setup_.service, setup_.accountID, setup_.accountKey, setup_.authorize);
    auto seals = sealer.shareSeal(*row);
    if (!seals) return std::unexpected(seals.error());
    auto done = call(SharesSetup::Body([&](const std::string& token) {
      return setup_.service->shares().withdrawShare(token, shareID, true, *seals);
    }));
    if (!shareGoneOrDone(done)) return std::unexpected(done.error());
    // Read again after the wait: only the state changes, and the key and link go with it.
    auto current = setup_.store->shares().share(shareID);
    // Any state but deleted becomes withdrawn, claimed included.
    if (!current || current->state == ShareState::deleted) return {};
    current->state = ShareState::withdrawn;
    current->key.reset();
    current->link.reset();
    (void)setup_.store->shares().putShare(*current, nowStamp());
    setup_.record(events::shareWithdrawn(current->recordID, shareKindWord(current->kind)));
    return {};
  });
}

// The latest way is stored each time, but the event is recorded only for a link that had none
// before: messages and then mail leaves mail in the row and one event, naming messages.
void SharesPass::setSentVia(ShareSentVia via, const base::UUID& shareID) {
  onActor([&] {
    auto row = setup_.store->shares().share(shareID);
    if (!row) return;
    const auto before = row->sentVia;
    row->sentVia = via;
    (void)setup_.store->shares().putShare(*row, nowStamp());
    if (before || row->kind != ShareKind::link) return;
    // The event says true only when the share was to carry images and the record's details list at
    // least one. A missing record or unreadable details give false.
    bool withImages = false;
    if (row->withImages) {
      const auto record = setup_.store->record(row->recordID);
      const auto details = record ? DetailsStore::read(record->folder()) : std::nullopt;
      withImages = details && !details->images.empty();
    }
    setup_.record(events::recordShared(row->recordID, withImages, shareViaWord(via), row->asksOngoing));
  });
}

}  // namespace tallowmere
