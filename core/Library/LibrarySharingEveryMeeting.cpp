// What every-meeting sharing means for one record: to whom it can be offered, whose answer is
// awaited, the ask of a received record's sender, and the partner a sharing fact can stop.
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

// Joins three sources for one record: the senders and agreements held by the application, the
// store's shares, and the partner list kept in the sharing memo. Offers and waiting answers are
// worked out for records that were not received, while asks and agreed-but-waiting answers start
// from the account that sent the record. Each public operation that needs the memo checks it once
// before using the readers, which do not check it themselves.
std::optional<base::UUID> senderOf(const LibrarySharingApp& sharing, const base::UUID& recordID) {
  const auto& senders = sharing.receivedFrom();
  auto found = senders.find(recordID);
  return found == senders.end() ? std::nullopt : std::optional(found->second);
}

// Gives the first matching agreement in the list's order. The pointer leads into the caller's
// vector, so it holds only until the agreements are handed over anew.
const SharingAgreement* askOf(const std::vector<SharingAgreement>& agreements, const base::UUID& account,
                              bool (*wanted)(const SharingAgreement&)) {
  for (const auto& agreement : agreements)
    if (agreement.accountID == account && agreement.state == SharingState::asked && wanted(agreement))
      return &agreement;
  return nullptr;
}

}  // namespace

std::vector<SharingPartner> LibrarySharing::everyMeetingOffer(const base::UUID& recordID) {
  if (!sharingStore()) return {};
  checkedSharingMemo();
  // A received record came from someone else, so it is not a ground for offering every-meeting
  // sharing to its speakers.
  if (sharedRecord(recordID).received) return {};
  return SharingPartner::offered(partnersKept(), speakersOf(recordID));
}

std::vector<SharingPartner> LibrarySharing::everyMeetingWaiting(const base::UUID& recordID) {
  if (!sharingStore()) return {};
  checkedSharingMemo();
  if (sharedRecord(recordID).received) return {};
  return SharingPartner::waiting(partnersKept(), speakersOf(recordID));
}

// The caller must have checked the memo first. No name comes back when the store does not know the
// record as received, or when neither the claim nor the record's details name a sender.
std::optional<std::string> LibrarySharing::senderName(const base::UUID& recordID, const base::UUID& account) {
  auto& record = sharedRecord(recordID);
  if (!record.received) return std::nullopt;
  // The name this library pinned for the account, never one a share brings along, unless the
  // account is pinned to nobody here.
  for (const auto& partner : partnersKept())
    if (partner.accountID == account) return partner.name;
  return record.received->from ? record.received->from : detailsSender(record);
}

std::optional<EveryMeetingAsk> LibrarySharing::everyMeetingAsk(const base::UUID& recordID) {
  if (!sharing_) return std::nullopt;
  auto sender = senderOf(*sharing_, recordID);
  if (!sender) return std::nullopt;
  // The ask must be verified and not put away before it is shown. One that was put away stays in
  // the agreements but no longer counts here.
  const auto* ask = askOf(sharing_->sharingAgreements(), *sender, [](const SharingAgreement& agreement) {
    return agreement.askVerified && !agreement.askPutAway;
  });
  // The agreements are searched before the store is read, so a record whose sender has no open ask
  // ends here without a store read.
  if (!ask || !sharingStore()) return std::nullopt;
  checkedSharingMemo();
  auto name = senderName(recordID, *sender);
  if (!name) return std::nullopt;
  return EveryMeetingAsk{ask->id, std::move(*name)};
}

std::optional<std::string> LibrarySharing::everyMeetingAgreedWaiting(const base::UUID& recordID) {
  if (!sharing_) return std::nullopt;
  auto sender = senderOf(*sharing_, recordID);
  // Only `agreedWaiting` is tested on top of the asked state, so an ask that was agreed to counts
  // here whether or not it was put away.
  if (!sender || !askOf(sharing_->sharingAgreements(), *sender,
                        [](const SharingAgreement& agreement) { return agreement.agreedWaiting; }))
    return std::nullopt;
  if (!sharingStore()) return std::nullopt;
  checkedSharingMemo();
  return senderName(recordID, *sender);
}

std::optional<SharingPartner> LibrarySharing::stopPartner(const ShareFact& fact, const base::UUID& recordID) {
  auto store = sharingStore();
  if (!store) return std::nullopt;
  checkedSharingMemo();
  std::optional<SharingPartner> candidate;
  if (const auto* received = std::get_if<ShareFact::Received>(&fact.value)) {
    // A record received in another way, such as by a single link, has no ongoing sharing to stop.
    if (received->how != RecordingDetails::Received::How::ongoing) return std::nullopt;
    // `sharing_` cannot be null here, because `sharingStore` gives a store only when it is set.
    if (auto sender = senderOf(*sharing_, recordID))
      for (const auto& partner : partnersKept())
        if (partner.accountID == *sender) {
          candidate = partner;
          break;
        }
  } else if (const auto* ongoing = std::get_if<ShareFact::Ongoing>(&fact.value)) {
    std::optional<ShareRow> row;
    for (const auto& share : sharedRecord(recordID).shares)
      if (share.id == ongoing->shareID) row = share;
    if (!row) row = store->shares().share(ongoing->shareID);  // withdrawn or deleted since the fact was read
    // A share without a person cannot be matched to a partner, so nothing is offered to stop.
    if (row && row->personID)
      for (const auto& partner : partnersKept())
        if (partner.personID == *row->personID) {
          candidate = partner;
          break;
        }
  }
  // Finding the partner is not enough: one with whom nothing is shared any more leaves nothing to
  // stop.
  if (!candidate || !candidate->sharesWith()) return std::nullopt;
  return candidate;
}

// The name is the one in the received fact, from the claim or the record's details. Unlike
// `senderName`, this does not look at the partners' pinned names.
std::optional<std::string> LibrarySharing::receivedFromName(const base::UUID& recordID) {
  for (const auto& fact : shareFacts(recordID))
    if (const auto* received = std::get_if<ShareFact::Received>(&fact.value)) return received->name;
  return std::nullopt;
}

}  // namespace tallowmere
