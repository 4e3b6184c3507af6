/*
 * Sends the pending shares of the local store. sendPending lists them once, readyToSend checks
 * each again and settles its key and recipient, and sendOne makes the encrypted copy, wraps its
 * key for a standing share and passes it to upload. The copy is built outside the onActor steps,
 * so the steps that change a row read it again first. A refusal met while uploading is counted and
 * the loop goes on, while other service failures and status 429 end it.
 */
#include <algorithm>

#include "base/Base64.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Events/SharingEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/Wire.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/P256.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Each limit belongs to the bucket above it: 999,999 bytes is under1MB, 1,000,000 is already
// upTo10MB, and 100,000,000 is over100MB.
usage::ShareSizeBucket shareSizeBucket(std::int64_t bytes) {
  if (bytes < 1'000'000) return usage::ShareSizeBucket::under1MB;
  if (bytes < 10'000'000) return usage::ShareSizeBucket::upTo10MB;
  if (bytes < 100'000'000) return usage::ShareSizeBucket::upTo100MB;
  return usage::ShareSizeBucket::over100MB;
}

// Images are told from the copy's other parts by their name prefix alone.
std::int64_t shareImageParts(const ShareCopy& copy) {
  return std::ranges::count_if(copy.parts, [](const ShareCopy::Part& part) { return part.name.starts_with("image/"); });
}

bool isServiceError(const SharesFailure& failure) { return std::holds_alternative<ServiceError>(failure); }

}  // namespace

// Codes that would come back the same for an unchanged record. noteRefusal stores a code on the
// row, and readyToSend passes over a row with one of these until the record is newer than the row.
const std::set<std::string>& SharesPass::heldUntilTheRecordChanges() {
  // The service's two, and this side's own for a copy that can never be made as the record is.
  static const std::set<std::string> codes{"share.too_large", "request.invalid", "share.unreadable"};
  return codes;
}

SharesDone SharesPass::sendPending(SharesPassOutcome& outcome) {
  struct Chosen {
    std::vector<ShareRow> rows;
    bool sharing = false;
    bool standing = false;
  };
  // Rows and consent answers are taken in one step; with nothing pending, the consent hooks aren't
  // asked at all.
  const auto chosen = onActor([&] {
    Chosen taken;
    for (auto& row : setup_.store->shares().allShares())
      if (row.state == ShareState::pending) taken.rows.push_back(std::move(row));
    if (taken.rows.empty()) return taken;
    taken.sharing = setup_.sharingAllowed();
    const bool anyStanding =
        std::ranges::any_of(taken.rows, [](const ShareRow& row) { return row.kind == ShareKind::standing; });
    // partnersBehind is asked only when standing sharing is allowed and a standing share is
    // waiting. While it is true the standing shares are passed over, and link shares still go.
    taken.standing = setup_.standingAllowed() && !(anyStanding && partnersBehind());
    return taken;
  });
  for (const auto& row : chosen.rows) {
    const bool allowed = row.kind == ShareKind::standing ? chosen.standing : chosen.sharing;
    if (!allowed) continue;
    auto ready = readyToSend(row.id, outcome);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready) continue;
    if (auto sent = sendOne(**ready, outcome); !sent) return sent;
  }
  return {};
}

SharesResult<std::optional<SharesPass::ReadyShare>> SharesPass::readyToSend(const base::UUID& shareID,
                                                                            SharesPassOutcome& outcome) {
  return onActor([&]() -> SharesResult<std::optional<ReadyShare>> {
    // Read again: an action may have withdrawn or changed it since the pass listed it.
    auto row = setup_.store->shares().share(shareID);
    if (!row || row->state != ShareState::pending) return std::nullopt;
    const auto record = setup_.store->record(row->recordID);
    // The service comes first and the row second: on a failure other than share.not_found the row
    // stays pending, so a later pass can try again.
    if (!record || record->deletedAt) {
      auto gone = call(SharesSetup::Body(
          [&](const std::string& token) { return setup_.service->shares().withdrawShare(token, row->id, false, {}); }));
      const auto* refused = gone ? nullptr : std::get_if<ServiceRefused>(&gone.error());
      if (!gone && !(refused && refused->code == "share.not_found")) return std::unexpected(gone.error());
      if (withdrawHere(shareID)) ++outcome.withdrawn;
      return std::nullopt;
    }
    // The fresh key made here stays for a standing share. A link share takes the key stored in its
    // row instead, and is passed over when that is missing or unreadable rather than given a new
    // one.
    ReadyShare ready{*row, *record, ShareKey::make(), std::nullopt, {}};
    if (row->kind == ShareKind::link) {
      auto key = row->key ? ShareKey::fromBase64url(*row->key) : std::nullopt;
      if (!key) return std::nullopt;
      ready.key = *key;
    } else {
      const auto sharing = row->personID ? setup_.store->shares().sharing(*row->personID) : std::nullopt;
      const auto state = sharing ? sharing->sharingState : std::nullopt;
      // Paused keeps the share pending for later. Any other state than on, a missing person or
      // entry included, withdraws it here without a request to the service.
      if (state == SharingState::paused) return std::nullopt;
      if (state != SharingState::on) {
        if (withdrawHere(shareID)) ++outcome.withdrawn;
        return std::nullopt;
      }
      // Reaching this line means the state was on, so sharing holds a value.
      auto publicKey = Wire::bytes(sharing->sharePublicKey);
      if (!publicKey || !P256::isPublicKey(*publicKey)) return std::nullopt;
      // A new key for every attempt of a standing share: nothing of it is stored.
      ready.recipientAccount = sharing->accountID;
      ready.recipientKey = std::move(*publicKey);
    }
    // With a held code and a row updated at 5,000 ms, a record updated at 5,000 ms or earlier is
    // passed over and one updated at 5,001 ms is tried again. Other codes don't hold a share back.
    if (row->lastCode && heldUntilTheRecordChanges().contains(*row->lastCode) && row->updatedAt &&
        record->updatedAt.millisecondsSince1970 <= row->updatedAt->millisecondsSince1970)
      return std::nullopt;
    return ready;
  });
}

// True only when the row was pending or sent and the store reported done, so callers can count by
// it. Claimed, deleted and already withdrawn rows stay as they are. No request goes to the service
// from here.
bool SharesPass::withdrawHere(const base::UUID& shareID) {
  return onActor([&] {
    auto row = setup_.store->shares().share(shareID);
    if (!row || (row->state != ShareState::pending && row->state != ShareState::sent)) return false;
    row->state = ShareState::withdrawn;
    row->key.reset();  // a withdrawn share's link key is kept no longer
    row->link.reset();
    return setup_.store->shares().putShare(*row, nowStamp()) == RecordStore::Outcome::done;
  });
}

// A failure to get the key pair, make the copy or wrap its key counts as refused but returns
// success, so the remaining shares still get their turn. Only an error from uploadFailed ends the
// loop.
SharesDone SharesPass::sendOne(const ReadyShare& ready, SharesPassOutcome& outcome) {
  const auto& row = ready.row;
  const auto encryptFailed = [&] {
    setup_.log->error(LogCategories::sharing, ErrorCode::shareEncryptFailed);
    ++outcome.refused;
  };
  auto pair = sharePair();
  if (!pair) {
    encryptFailed();
    return {};
  }
  const ShareManifest::Sender sender{
      setup_.accountID,
      base::base64::encode(pair->publicKey(), base::base64::Alphabet::urlSafe, base::base64::Padding::without),
      setup_.senderName()};
  // Built and sealed off the pass's queue: reading and sealing a large record takes a while.
  auto copy = ShareCopy::make(ready.record, row.withImages, row.kind, sender, row.asksOngoing, setup_.userID,
                              row.createdAt, row.id, ready.key);
  if (!copy) {
    encryptFailed();
    // A copy that cannot be made from the record as it is waits for the record to change rather
    // than being read and sealed again on every pass.
    const auto* refusal = std::get_if<ShareCopy::Refusal>(&copy.error());
    // Both codes are among those readyToSend holds back on. Other failures leave lastCode
    // untouched, so they don't keep the share from being tried again.
    if (refusal && *refusal == ShareCopy::Refusal::tooLarge) noteRefusal(row.id, "share.too_large");
    if (refusal && *refusal == ShareCopy::Refusal::unreadable) noteRefusal(row.id, "share.unreadable");
    return {};
  }
  std::optional<base::Bytes> wrap;
  // readyToSend sets recipientAccount for standing shares alone, so a link share goes up without a
  // wrap.
  if (ready.recipientAccount) {
    auto wrapped = StandingShareKeyWrap::wrap(ready.key, setup_.accountID, *pair, *ready.recipientAccount,
                                              ready.recipientKey, row.id, ShareKeyPair::make(), AESGCM::randomNonce());
    if (!wrapped) {
      encryptFailed();
      return {};
    }
    wrap = base::Bytes(wrapped->begin(), wrapped->end());
  }
  auto uploaded = upload(*copy, ready.recipientAccount, wrap);
  if (!uploaded) return uploadFailed(ready, uploaded.error(), outcome);
  if (!*uploaded) return {};  // withdrawn while it went up: withdrawn it stays
  ++outcome.sent;
  setup_.record(events::shareEncrypted(shareSizeBucket(copy->size())));
  if (ready.recipientAccount) recordStandingShare(**uploaded, shareImageParts(*copy));
  return {};
}

// Registers the copy, puts the sealed parts at the addresses it gets back, and commits only after
// each put succeeded. An empty result means the share was no longer pending; on an error the row
// has not been touched here.
SharesResult<std::optional<ShareRow>> SharesPass::upload(const ShareCopy& copy,
                                                         const std::optional<base::UUID>& recipient,
                                                         const std::optional<base::Bytes>& wrap) {
  // One request per step, so the person's actions run between the parts of a large copy.
  auto addresses = call<std::vector<SharePartAddress>>([&](const std::string& token) {
    return setup_.service->shares().createShare(token, ShareTransfer::request(copy, recipient, wrap));
  });
  if (!addresses) return std::unexpected(addresses.error());
  for (const auto& address : *addresses) {
    // An address that matches no sealed part of this copy is a bad answer, and the share is not
    // committed.
    const auto* sealed = ShareTransfer::sealedFor(copy, address);
    if (!sealed) return std::unexpected(ServiceError(ServiceBadAnswer{}));
    if (auto put = setup_.service->objects().putObject(*sealed, address.url); !put) return std::unexpected(put.error());
  }
  return onActor([&]() -> SharesResult<std::optional<ShareRow>> {
    // Committing and marking the row are one step: a withdrawal comes before both or after both.
    auto row = setup_.store->shares().share(copy.shareID);
    // The share left the pending state during the upload, so the uncommitted copy is withdrawn on
    // the service. The result of that request is ignored.
    if (!row || row->state != ShareState::pending) {
      (void)call(SharesSetup::Body([&](const std::string& token) {
        return setup_.service->shares().withdrawShare(token, copy.shareID, false, {});
      }));
      return std::nullopt;
    }
    auto committed = call(SharesSetup::Body(
        [&](const std::string& token) { return setup_.service->shares().commitShare(token, copy.shareID); }));
    if (!committed) return std::unexpected(committed.error());
    const auto now = nowStamp();
    row->state = ShareState::sent;
    row->sentAt = now;
    row->lastCode.reset();
    (void)setup_.store->shares().putShare(*row, now);
    if (recipient) (void)setup_.store->shares().setProvedAccount(*recipient, row->id, now);
    return row;
  });
}

// A returned error stops the loop in sendPending; an empty success lets it go on to the next
// share. A failure that isn't a refusal by the service is returned with nothing noted on the row.
SharesDone SharesPass::uploadFailed(const ReadyShare& ready, const SharesFailure& failure, SharesPassOutcome& outcome) {
  if (!isServiceError(failure)) return std::unexpected(failure);
  const auto* refused = refusalOf(failure);
  // These two concern the partner and not the record, so no code is noted and the row stays
  // pending as it was. For a link share they are treated like any other refusal.
  if (ready.recipientAccount && refused && (refused->code == "share.paused" || refused->code == "share.no_agreement")) {
    setup_.log->error(LogCategories::sharing,
                      refused->code == "share.paused" ? ErrorCode::sharePaused : ErrorCode::shareNoAgreement);
    ++outcome.refused;
    return {};
  }
  if (!refused) return std::unexpected(failure);
  setup_.log->error(LogCategories::sharing, ErrorCode::shareSendFailed);
  noteRefusal(ready.row.id, refused->code);
  ++outcome.refused;
  // Too many requests: the refusal is noted and counted like the others, but the run ends too,
  // since the remaining shares would only add more.
  if (refused->status == 429) return std::unexpected(failure);
  return {};
}

// Does nothing once the share is no longer pending, so a late refusal can't write over a
// withdrawal.
void SharesPass::noteRefusal(const base::UUID& shareID, const std::string& code) {
  onActor([&] {
    auto row = setup_.store->shares().share(shareID);
    if (!row || row->state != ShareState::pending) return;
    row->lastCode = code;
    (void)setup_.store->shares().putShare(*row, nowStamp());
  });
}

}  // namespace tallowmere
