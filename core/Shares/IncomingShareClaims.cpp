/*
 * Works from one reading of the service's incoming list, so that the clean-up, the pruning of
 * remembered refusals and the claiming agree on what is offered. `claimIncoming` runs them in that
 * order, then takes the key pair and the partners once for the whole list and passes each share to
 * `claimOne`. What earlier passes left is read through `run_` and the store: a remembered claim or
 * record means the share is only claimed again, a remembered refusal that its parts are not
 * fetched. Uploading, claiming and taking back are left to `ClaimedShareWriter`.
 */
#include "core/Shares/IncomingShareClaims.hpp"

#include <map>
#include <set>

#include "core/Account/ShareKeyPair.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/ClaimedShareWriter.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Every-meeting sharing with the partner is on here: both sides gave their word, as this
// account's own record of the agreement shows, and this side has not paused it. What the service
// lists as incoming never turns sharing on by itself.
bool incomingSharingOn(const PartnersFile::Partner& partner) {
  return partner.agreement && partner.agreement->hasBothWords() && !partner.agreement->pausedByMeAt;
}

// No answer came: the step ends and the shares after this one wait for the next pass.
bool incomingEndsStep(const SharesFailure& failure) {
  const auto* service = std::get_if<ServiceError>(&failure);
  // A refusal is an answer about one share, and a `ShareRefusal` is no service error at all, so
  // both let the loop go on.
  return service && !std::holds_alternative<ServiceRefused>(*service);
}

// Failures that end the step have returned before this is asked, so no refusal here means the
// share itself could not be read. A refusal code outside the table still gets a code, the general
// `shareSendFailed`.
ErrorCode incomingCodeOf(const SharesFailure& failure) {
  const auto* refused = refusalOf(failure);
  if (!refused) return ErrorCode::shareUnreadable;
  static const std::map<std::string, ErrorCode, std::less<>> codes{
      {"share.already_claimed", ErrorCode::shareAlreadyClaimed},
      {"share.withdrawn", ErrorCode::shareRemoved},
      {"share.not_found", ErrorCode::shareRemoved},
      {"share.wrong_key", ErrorCode::shareWrongKey},
      {"share.record_missing", ErrorCode::shareRecordMissing},
  };
  auto found = codes.find(refused->code);
  return found == codes.end() ? ErrorCode::shareSendFailed : found->second;
}

// The share as listed, with the pin its copy is checked against: what a refusal of its copy is
// remembered by.
RefusedCopy incomingRefusedCopy(const IncomingShare& share, const std::string& pinnedKey) {
  RefusedCopy copy{share.senderAccountID, share.senderRecordID, share.keyWrap, share.createdAt, {}, pinnedKey};
  for (const auto& part : share.parts) copy.parts.push_back({part.name, part.size});
  return copy;
}

// Keeping the service error intact matters: `incomingEndsStep` looks for it to tell a silent
// service from a share that is merely broken.
SharesFailure incomingFailureOf(const ShareTransfer::FetchFailure& failure) {
  if (const auto* service = std::get_if<ServiceError>(&failure)) return *service;
  return ShareRefusal::unreadable;
}

}  // namespace

SharesDone IncomingShareClaims::claimIncoming(SharesPassOutcome& outcome) {
  const SharesSetup& setup = run_.setup();
  if (!setup.syncOn()) return {};
  auto incoming = run_.call<std::vector<IncomingShare>>(
      [&](const std::string& accessToken) { return setup.service->shares().incomingShares(accessToken); });
  if (!incoming) return std::unexpected(incoming.error());
  // Must stay ahead of the return for an empty list: with nothing offered, every remembered claim
  // is a candidate for retiring.
  if (auto retired = retireUnbacked(*incoming); !retired) return retired;
  forgetRefusedCopies(*incoming);
  if (incoming->empty()) return {};
  auto pair = run_.sharePair();
  if (!pair) return std::unexpected(pair.error());
  auto partners = run_.readPartners();
  if (!partners) return std::unexpected(partners.error());
  for (const auto& share : *incoming) {
    auto handled = claimOne(share, *pair, partners->file, outcome);
    if (handled) continue;
    // Shares handled before this one stay claimed and counted in `outcome`.
    if (incomingEndsStep(handled.error())) return handled;
    setup.log->error(LogCategories::sharing, incomingCodeOf(handled.error()));
  }
  return {};
}

// Being absent from the offered list is not enough to give a record up, since a claimed share may
// leave that list too. Example: a claim of share S into record R got no answer and S is no longer
// offered. If the account's claimed shares show S into R, the claim went through and only its
// memory is dropped; if S is missing there or stands claimed into another record, R is discarded.
SharesDone IncomingShareClaims::retireUnbacked(const std::vector<IncomingShare>& incoming) {
  const SharesSetup& setup = run_.setup();
  std::set<base::UUID> offered;
  for (const auto& share : incoming) offered.insert(share.id);
  // Both lists are taken now, before anything is retired.
  std::vector<std::pair<base::UUID, UnansweredClaim>> stale;
  for (const auto& [shareID, claim] : run_.unansweredClaims())
    if (!offered.contains(shareID)) stale.emplace_back(shareID, claim);
  std::vector<std::pair<base::UUID, base::UUID>> unbacked;
  for (const auto& [recordID, shareID] : setup.store->shares().recordsReceivedOngoing())
    if (!offered.contains(shareID)) unbacked.emplace_back(recordID, shareID);
  if (stale.empty() && unbacked.empty()) return {};

  auto listed = run_.call<AccountShares>(
      [&](const std::string& accessToken) { return setup.service->shares().shares(accessToken); });
  // Leaves before anything is dropped or discarded, so a failed read is never taken for an empty
  // list of claims.
  if (!listed) return std::unexpected(listed.error());
  std::map<base::UUID, base::UUID> claimedInto;
  for (const auto& claimed : listed->claimed) claimedInto.try_emplace(claimed.id, claimed.claimedRecordID);
  auto standsClaimed = [&](const base::UUID& shareID, const base::UUID& recordID) {
    auto found = claimedInto.find(shareID);
    return found != claimedInto.end() && found->second == recordID;
  };

  ClaimedShareWriter writer(run_);
  for (const auto& [shareID, claim] : stale) {
    // Forgotten in both cases, as the list has now settled the claim. `claim` is a copy held in
    // `stale`, so its written objects are still there for `discard`.
    run_.dropUnansweredClaim(shareID);
    if (!standsClaimed(shareID, claim.recordID)) writer.discard(claim.recordID, claim.written);
  }
  // No list of uploaded objects is kept for these records, hence the empty one.
  for (const auto& [recordID, shareID] : unbacked)
    if (!standsClaimed(shareID, recordID)) writer.discard(recordID, {});
  return {};
}

void IncomingShareClaims::forgetRefusedCopies(const std::vector<IncomingShare>& incoming) {
  std::set<base::UUID> offered;
  for (const auto& share : incoming) offered.insert(share.id);
  for (const auto& [shareID, copy] : run_.refusedCopies())
    if (!offered.contains(shareID)) run_.dropRefusedCopy(shareID);
}

SharesDone IncomingShareClaims::claimOne(const IncomingShare& share, const ShareKeyPair& pair,
                                         const PartnersFile& partners, SharesPassOutcome& outcome) {
  const SharesSetup& setup = run_.setup();
  const auto* partner = partners.partner(share.senderAccountID);
  const auto partnerKey = partner ? partner->key() : std::nullopt;
  // A missing pin or agreement is logged here and returned as success, so the caller does not log
  // the share a second time and goes on to the next.
  if (!partnerKey) {
    setup.log->error(LogCategories::sharing, ErrorCode::shareNoPin);
    return {};
  }
  if (!incomingSharingOn(*partner)) {
    setup.log->error(LogCategories::sharing, ErrorCode::shareNoAgreement);
    return {};
  }
  auto key =
      StandingShareKeyWrap::unwrap(share.keyWrap, share.senderAccountID, *partnerKey, setup.accountID, pair, share.id);
  if (!key) return std::unexpected(ShareRefusal::unreadable);
  // The receipt is sealed under the share's key, and a share tried again in a later pass is sealed
  // again under that same key. AES-GCM needs a new nonce each time.
  auto receipt =
      ShareReceipt::of(setup.accountID, pair, setup.senderName()).sealed(share.id, *key, AESGCM::randomNonce());
  if (!receipt) return std::unexpected(ShareRefusal::unreadable);
  const auto token = key->claimToken(share.id);

  ClaimedShareWriter writer(run_);
  // A record made for this share before: claim it again, upload nothing.
  std::optional<UnansweredClaim> made;
  // The unanswered claim is asked first because it carries the list of uploaded objects, which a
  // refused claim needs to take them back. A record known only from the store comes with an empty
  // list.
  if (auto claims = run_.unansweredClaims(); claims.contains(share.id)) {
    made = claims.at(share.id);
  } else if (auto recordID = setup.store->shares().recordForShare(share.id)) {
    made = UnansweredClaim{*recordID, {}};
  }
  if (made) {
    if (auto claimed = writer.claim(share.id, made->recordID, *receipt, token, made->written); !claimed) return claimed;
    ++outcome.received;
    return {};
  }

  // A copy refused before is refused again as long as neither it nor the pin changed: its parts
  // would only be read to the same end.
  const auto asListed = incomingRefusedCopy(share, partner->publicKey);
  auto refusePin = [&] {
    setup.log->error(LogCategories::sharing, ErrorCode::sharePinMismatch,
                     {{"from", marlowgate::LogValue::token("copy")}});
    return SharesDone{};
  };
  if (auto refused = run_.refusedCopies(); refused.contains(share.id) && refused.at(share.id) == asListed)
    return refusePin();

  auto parts = ShareTransfer::fetch(share.parts, *setup.service);
  if (!parts) return std::unexpected(incomingFailureOf(parts.error()));
  auto opened = ShareClaimer::open(*parts, share.id, *key);
  if (!opened) return std::unexpected(ShareRefusal::unreadable);
  const auto& sender = opened->manifest.sender;
  // The manifest comes out of the opened copy, while `share` is only what the service listed.
  // Example: the pin is K1 and the manifest names the same account with K2, so the copy is
  // remembered and refused. Once the pin becomes K2, `asListed` differs from the remembered copy
  // and the parts are fetched again.
  if (sender.accountID != share.senderAccountID || sender.publicKey != partner->publicKey) {
    run_.setRefusedCopy(share.id, asListed);
    return refusePin();
  }
  // The copy has passed the check, so a refusal remembered for an earlier listing or pin no longer
  // applies.
  run_.dropRefusedCopy(share.id);
  // `sender` refers into `opened` and must not be read after this move.
  auto record = ShareReceiver::make(std::move(*opened), RecordingDetails::Received::How::ongoing, base::UUID::random(),
                                    run_.nowStamp(), setup.userID);
  if (!record) return std::unexpected(ShareRefusal::unreadable);
  if (auto claimed = writer.claimAsOwn(*record, share.id, *receipt, token); !claimed) return claimed;
  ++outcome.received;
  return {};
}

}  // namespace tallowmere
