/*
 * Pins an account from an opened receipt in two places, first the partners file and then the
 * share's person in the store, so a failed file write leaves the person without sharing and a
 * later call can try again. The same receipt check decides which account a link share's row keeps
 * as proved, while a standing share takes it from its person's sharing. Asks carried by links pass
 * one shared test, run before the partners file is changed and again inside the change.
 */
#include "core/Shares/ReceiptPins.hpp"

#include <algorithm>

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Whether a link's ask at `madeAt` still belongs in the agreement: not when both sides already
// gave their word, not when it came before a stop, not twice.
bool pinsTakeAsk(const PartnersAgreement& agreement, const base::UUID& shareID, const marlowgate::Timestamp& madeAt) {
  if (agreement.hasBothWords() || !agreement.isAfterStop(madeAt)) return false;
  // A missing list counts as empty, so a first ask passes. An id already listed is turned away, so
  // repeated calls for one share add one ask at most.
  const auto& asks = agreement.asks;
  return !asks || std::ranges::none_of(*asks, [&](const PartnersAgreement::Ask& ask) { return ask.id == shareID; });
}

}  // namespace

std::optional<ShareReceipt> ReceiptPins::openedReceipt(const SentShare& share, const ShareRow& row) const {
  if (!share.receipt || !row.key || !share.claimedByAccountID) return std::nullopt;
  auto key = ShareKey::fromBase64url(*row.key);
  if (!key) return std::nullopt;
  auto receipt = ShareReceipt::opened(*share.receipt, row.id, *key);
  // A receipt that opens but names another account gets the same empty answer as one that does not
  // open.
  if (!receipt || receipt->accountID != *share.claimedByAccountID) return std::nullopt;
  return receipt;
}

SharesResult<bool> ReceiptPins::pin(const SentShare& share, const ShareRow& row) {
  if (row.kind != ShareKind::link) return false;
  const SharesSetup& setup = run_.setup();
  const auto& claimer = share.claimedByAccountID;
  // A later link to someone already pinned as this claimer still carries its ask.
  if (row.asksOngoing && claimer && row.personID) {
    // This runs again on each call for such a share, because the pinning below is skipped once the
    // person has sharing; the test by share id keeps the ask from piling up.
    auto sharing = setup.store->shares().sharing(*row.personID);
    if (sharing && sharing->accountID == *claimer)
      if (auto asked = recordLinkAsk(*claimer, row.id, row.createdAt); !asked) return std::unexpected(asked.error());
  }
  // A person who already has sharing keeps it, even when this claimer is a different account.
  if (!row.personID || setup.store->shares().sharing(*row.personID)) return false;
  const base::UUID person = *row.personID;
  auto receipt = openedReceipt(share, row);
  // The entry below takes the key as the receipt's text, so the text must first prove to be a real
  // point.
  if (!receipt || !receipt->key()) return false;

  PartnersFile::Partner entry;
  entry.accountID = receipt->accountID;
  entry.publicKey = receipt->publicKey;
  const auto people = setup.store->people();
  auto named = std::ranges::find(people, person, &PersonRow::id);
  entry.name = named == people.end() ? std::string() : named->name;
  entry.personIDs = {person};
  entry.pinnedAt = run_.nowStamp();
  entry.viaShareID = row.id;

  // A key conflict and a failed read or write both come back as an error; only this flag tells
  // them apart. Each run of the edit sets it anew.
  bool mismatched = false;
  auto written = run_.changePartners([&](PartnersFile& file) -> SharesDone {
    mismatched = !file.pin(entry);
    if (mismatched) return std::unexpected(ShareRefusal::notAllowed);
    return {};
  });
  if (!written && mismatched) {
    setup.log->error(LogCategories::sharing, ErrorCode::sharePinMismatch,
                     {{"from", marlowgate::LogValue::token("receipt")}});
    return false;
  }
  if (!written) return std::unexpected(written.error());
  // The person's sharing is filled from what the file now holds, not from `entry`, so that store
  // and file agree.
  const auto* pinned = written->partner(entry.accountID);
  if (!pinned) return false;
  (void)setup.store->shares().setSharing(
      PersonSharing{pinned->accountID, pinned->publicKey, pinned->pinnedAt, std::nullopt, std::nullopt}, person,
      run_.nowStamp());
  // The ask comes after the pin because `recordLinkAsk` does nothing for an account the file
  // lacks.
  if (row.asksOngoing)
    if (auto asked = recordLinkAsk(entry.accountID, row.id, row.createdAt); !asked)
      return std::unexpected(asked.error());
  return true;
}

void ReceiptPins::establishOtherAccount(const ShareRow& row, const SentShare& share) {
  if (row.provedAccountID) return;
  const SharesSetup& setup = run_.setup();
  std::optional<base::UUID> proved;
  // A standing share never looks at its receipt. Without a person or a sharing the row stays
  // unproved, and a later call may still settle it.
  if (row.kind == ShareKind::standing) {
    if (!row.personID) return;
    if (auto sharing = setup.store->shares().sharing(*row.personID)) proved = sharing->accountID;
  } else if (auto receipt = openedReceipt(share, row)) {
    proved = receipt->accountID;
  }
  if (proved) (void)setup.store->shares().setProvedAccount(*proved, row.id, run_.nowStamp());
}

SharesDone ReceiptPins::recordLinkAsk(const base::UUID& accountID, const base::UUID& shareID,
                                      const std::optional<marlowgate::Timestamp>& at) {
  auto partners = run_.readPartners();
  if (!partners) return std::unexpected(partners.error());
  const auto* partner = partners->file.partner(accountID);
  if (!partner) return {};
  // Without a given moment the ask counts as made now. It is fixed once here, so both tests judge
  // the same moment.
  const marlowgate::Timestamp madeAt = at.value_or(run_.nowStamp());
  // A partner without an agreement is judged as one with an empty agreement. Returning here spares
  // the file a change that would add nothing.
  if (!pinsTakeAsk(partner->agreement.value_or(PartnersAgreement{}), shareID, madeAt)) return {};
  // The file may have moved since it was read: the edit decides again on the one it changes.
  return run_.changeAgreementRecord(accountID, [&](PartnersAgreement& agreement) {
    if (!pinsTakeAsk(agreement, shareID, madeAt)) return;
    if (!agreement.asks) agreement.asks.emplace();
    agreement.asks->push_back({shareID, PartnersAgreement::Ask::Kind::link, std::nullopt, madeAt});
  });
}

}  // namespace tallowmere
