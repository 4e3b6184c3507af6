/*
 * Takes one opened link through to a claimed record and reduces whatever stops it to a
 * `LinkOutcome`. The cheap answers come first: the sync setting, the store, then the share's state
 * on the service, before its parts are fetched. Key pair, receipt and record are made only once
 * the copy has opened, and `ClaimedShareWriter` uploads and claims last, so an earlier end has
 * uploaded nothing.
 */
#include "core/Shares/LinkShareReceiver.hpp"

#include <utility>
#include <variant>

#include "core/Account/AESGCM.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Shares/ClaimedShareWriter.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

using LinkOutcome = LinkReceiving::Outcome;

// Known codes are matched before the status, so a 503 with "share.withdrawn" is `withdrawn`, while
// a 503 with an unlisted code is `unreachable` and a 400 with one is `failed`. An answer that is
// neither unreachable nor a refusal is `failed` as well.
LinkOutcome linkOutcomeOf(const ServiceError& error) {
  if (std::holds_alternative<ServiceUnreachable>(error)) return LinkOutcome::unreachable;
  const auto* refused = std::get_if<ServiceRefused>(&error);
  if (!refused) return LinkOutcome::failed;
  if (refused->code == "share.not_found") return LinkOutcome::notFound;
  if (refused->code == "share.withdrawn") return LinkOutcome::withdrawn;
  if (refused->code == "share.already_claimed") return LinkOutcome::alreadyReceived;
  if (refused->code == "share.not_committed") return LinkOutcome::notYet;
  if (refused->code == "share.not_for_you") return LinkOutcome::ownShare;
  if (refused->code == "share.wrong_key") return LinkOutcome::unreadable;
  if (refused->status >= 500) return LinkOutcome::unreachable;
  return LinkOutcome::failed;
}

LinkOutcome linkOutcomeOf(const SharesFailure& failure) {
  if (const auto* service = std::get_if<ServiceError>(&failure)) return linkOutcomeOf(*service);
  return LinkOutcome::unreadable;
}

// Record id, title and sender stay empty for every ending except `received`.
LinkReceiving linkEnded(LinkOutcome outcome) { return LinkReceiving{outcome, {}, {}, {}}; }

}  // namespace

LinkReceiving LinkShareReceiver::receive(const ShareLink::Parsed& link) {
  const SharesSetup& setup = run_.setup();
  if (!setup.syncOn()) return linkEnded(LinkOutcome::needsSync);
  if (setup.store->shares().recordForShare(link.shareID)) return linkEnded(LinkOutcome::alreadyReceived);

  // Asked by id alone, without the access token that `run_.call` supplies elsewhere.
  const auto opened = setup.service->shares().share(link.shareID);
  if (!opened) return linkEnded(linkOutcomeOf(opened.error()));
  if (opened->state == ShareServiceState::claimed) return linkEnded(LinkOutcome::alreadyReceived);
  if (opened->state == ShareServiceState::withdrawn) return linkEnded(LinkOutcome::withdrawn);
  auto parts = ShareTransfer::fetch(opened->parts, *setup.service);
  if (!parts) {
    if (const auto* service = std::get_if<ServiceError>(&parts.error())) return linkEnded(linkOutcomeOf(*service));
    return linkEnded(LinkOutcome::unreadable);
  }
  auto share = ShareClaimer::open(*parts, link.shareID, link.key);
  if (!share) return linkEnded(LinkOutcome::unreadable);
  // Can only be checked now, as the sender is taken from the opened manifest.
  if (share->manifest.sender.accountID == setup.accountID) return linkEnded(LinkOutcome::ownShare);
  // Copied out before `share` is moved into the record below.
  const std::string from = share->manifest.sender.name;

  auto pair = run_.sharePair();
  if (!pair) return linkEnded(linkOutcomeOf(pair.error()));
  const auto receipt = ShareReceipt::of(setup.accountID, *pair, setup.senderName())
                           .sealed(link.shareID, link.key, AESGCM::randomNonce());
  if (!receipt) return linkEnded(LinkOutcome::unreadable);
  auto record = ShareReceiver::make(std::move(*share), RecordingDetails::Received::How::link, base::UUID::random(),
                                    run_.nowStamp(), setup.userID);
  if (!record) return linkEnded(LinkOutcome::unreadable);
  ClaimedShareWriter writer(run_);
  if (auto claimed = writer.claimAsOwn(*record, link.shareID, *receipt, link.key.claimToken(link.shareID)); !claimed)
    return linkEnded(linkOutcomeOf(claimed.error()));
  return LinkReceiving{LinkOutcome::received, record->recordID, record->details.title, from};
}

}  // namespace tallowmere
