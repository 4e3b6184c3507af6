#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/ShareKind.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The values the share calls of the service take and give. Moments are the service's, read from
// its answers; the bytes of a share travel sealed and are never looked into here.

using ShareMoment = std::chrono::system_clock::time_point;

enum class ShareServiceState { waiting, claimed, withdrawn };
// A claimer's answer to the every-meeting ask a share carries.
enum class ShareAnswerWord { agree, notNow, notAsked };

// A share the sender asks the service to create. The claim token itself goes only with a claim;
// the service keeps its hash.
struct ShareRequest {
  struct Part {
    std::string name;
    std::int64_t size = 0;  // the sealed part's byte count
    bool operator==(const Part&) const = default;

    static constexpr std::tuple wireFields{Wire::wireField("name", &Part::name), Wire::wireField("size", &Part::size)};
  };
  base::UUID id;
  ShareKind kind = ShareKind::link;
  base::UUID recordID;
  bool asksOngoing = false;
  std::optional<base::UUID> recipientAccountID;
  std::optional<base::Bytes> keyWrap;
  std::vector<Part> parts;  // in the copy's order
  base::Bytes claimTokenHash;
  bool operator==(const ShareRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &ShareRequest::id),
                                         Wire::wireField("kind", &ShareRequest::kind),
                                         Wire::wireField("recordId", &ShareRequest::recordID),
                                         Wire::wireField("asksOngoing", &ShareRequest::asksOngoing),
                                         Wire::wireField("recipientAccountId", &ShareRequest::recipientAccountID),
                                         Wire::wireField("keyWrap", &ShareRequest::keyWrap),
                                         Wire::wireField("parts", &ShareRequest::parts),
                                         Wire::wireField("claimTokenHash", &ShareRequest::claimTokenHash)};
};

// One part of a share on the service's storage: where it is put after creating, or fetched from.
struct SharePartAddress {
  std::string name;
  std::int64_t size = 0;
  std::string url;  // a signed storage address, https only
  bool operator==(const SharePartAddress&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("name", &SharePartAddress::name),
                                         Wire::wireField("size", &SharePartAddress::size),
                                         Wire::wireField("url", &SharePartAddress::url, Wire::storageAddressOnly)};
};

// Where the service takes one part of a new share: its name and a signed storage address.
struct SharePartUpload {
  std::string name;
  std::string url;  // https only: a part under another address is left out
  bool operator==(const SharePartUpload&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("name", &SharePartUpload::name),
                                         Wire::wireField("url", &SharePartUpload::url, Wire::storageAddressOnly)};
};

// The answer to a share's creation: where each part goes, and until when (which nobody reads).
struct ShareUploads {
  std::vector<SharePartUpload> uploads;
  std::string expiresAt;
  bool operator==(const ShareUploads&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("uploads", &ShareUploads::uploads, Wire::leftOutWhenUnread),
                                         Wire::wireField("expiresAt", &ShareUploads::expiresAt)};
};

struct ShareOpenedAnswer {
  ShareServiceState state = ShareServiceState::waiting;
  std::vector<SharePartAddress> parts;
  bool operator==(const ShareOpenedAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("state", &ShareOpenedAnswer::state),
                                         Wire::wireField("parts", &ShareOpenedAnswer::parts, Wire::mayBeAbsent)};
};

// An opened share as answered, beside the kind it was opened as: always a link's, required.
struct OpenedShareAnswer {
  ShareOpenedAnswer opened;
  std::string kind = "link";
  bool operator==(const OpenedShareAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("opened", &OpenedShareAnswer::opened, Wire::flattened),
                                         Wire::wireField("kind", &OpenedShareAnswer::kind)};
};

// The other side's proof that it deleted its copy of a shared record, relayed unchanged.
struct OtherDeletion {
  base::Bytes seal;
  std::optional<std::string> kind;
  std::optional<std::string> sealedAt;  // the text that was sealed, never read as a moment
  std::optional<base::UUID> by;
  bool operator==(const OtherDeletion&) const = default;

  // Flattened into the share's row, where it is there only with a seal that reads.
  static constexpr std::tuple wireFields{Wire::wireField("otherDeletionSeal", &OtherDeletion::seal),
                                         Wire::wireField("otherDeletionKind", &OtherDeletion::kind),
                                         Wire::wireField("otherDeletionSealedAt", &OtherDeletion::sealedAt),
                                         Wire::wireField("otherDeletionBy", &OtherDeletion::by)};
};

struct SentShare {
  base::UUID id;
  ShareKind kind = ShareKind::link;
  base::UUID recordID;
  std::optional<base::UUID> recipientAccountID;
  ShareServiceState state = ShareServiceState::waiting;
  bool committed = false;
  bool asksOngoing = false;
  ShareMoment createdAt;
  std::optional<ShareMoment> firstOpenedAt;
  std::optional<ShareMoment> claimedAt;
  std::optional<base::UUID> claimedByAccountID;
  std::optional<base::UUID> claimedRecordID;
  std::optional<base::Bytes> receipt;
  std::optional<ShareMoment> withdrawnAt;
  std::optional<ShareMoment> otherDeletedAt;
  std::optional<std::string> otherDeletedBy;  // "sender" or "recipient", carried as sent
  std::optional<OtherDeletion> otherDeletion;
  bool operator==(const SentShare&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &SentShare::id),
                                         Wire::wireField("kind", &SentShare::kind),
                                         Wire::wireField("recordId", &SentShare::recordID),
                                         Wire::wireField("recipientAccountId", &SentShare::recipientAccountID),
                                         Wire::wireField("state", &SentShare::state),
                                         Wire::wireField("committed", &SentShare::committed),
                                         Wire::wireField("asksOngoing", &SentShare::asksOngoing),
                                         Wire::wireField("createdAt", &SentShare::createdAt),
                                         Wire::wireField("firstOpenedAt", &SentShare::firstOpenedAt),
                                         Wire::wireField("claimedAt", &SentShare::claimedAt),
                                         Wire::wireField("claimedByAccountId", &SentShare::claimedByAccountID),
                                         Wire::wireField("claimedRecordId", &SentShare::claimedRecordID),
                                         Wire::wireField("receipt", &SentShare::receipt),
                                         Wire::wireField("withdrawnAt", &SentShare::withdrawnAt),
                                         Wire::wireField("otherDeletedAt", &SentShare::otherDeletedAt),
                                         Wire::wireField("otherDeletedBy", &SentShare::otherDeletedBy),
                                         Wire::wireField("otherDeletion", &SentShare::otherDeletion, Wire::flattened)};
};

struct ClaimedShare {
  base::UUID id;
  ShareKind kind = ShareKind::link;
  base::UUID senderAccountID;
  base::UUID senderRecordID;
  base::UUID claimedRecordID;
  ShareMoment claimedAt;
  std::optional<ShareMoment> otherDeletedAt;
  std::optional<std::string> otherDeletedBy;
  std::optional<OtherDeletion> otherDeletion;
  bool operator==(const ClaimedShare&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("id", &ClaimedShare::id),
      Wire::wireField("kind", &ClaimedShare::kind),
      Wire::wireField("senderAccountId", &ClaimedShare::senderAccountID),
      Wire::wireField("senderRecordId", &ClaimedShare::senderRecordID),
      Wire::wireField("claimedRecordId", &ClaimedShare::claimedRecordID),
      Wire::wireField("claimedAt", &ClaimedShare::claimedAt),
      Wire::wireField("otherDeletedAt", &ClaimedShare::otherDeletedAt),
      Wire::wireField("otherDeletedBy", &ClaimedShare::otherDeletedBy),
      Wire::wireField("otherDeletion", &ClaimedShare::otherDeletion, Wire::flattened)};
};

// A standing share addressed to this account and not yet claimed.
struct IncomingShare {
  base::UUID id;
  base::UUID senderAccountID;
  base::UUID senderRecordID;
  base::Bytes keyWrap;
  ShareMoment createdAt;
  std::vector<SharePartAddress> parts;
  bool operator==(const IncomingShare&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &IncomingShare::id),
                                         Wire::wireField("senderAccountId", &IncomingShare::senderAccountID),
                                         Wire::wireField("senderRecordId", &IncomingShare::senderRecordID),
                                         Wire::wireField("keyWrap", &IncomingShare::keyWrap),
                                         Wire::wireField("createdAt", &IncomingShare::createdAt),
                                         Wire::wireField("parts", &IncomingShare::parts)};
};

// A withdrawal of a share; "shareSeals" only when there is at least one.
struct ShareWithdrawRequest {
  bool keepMine = false;
  std::vector<ShareDeletionSeal> shareSeals;
  bool operator==(const ShareWithdrawRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("keepMine", &ShareWithdrawRequest::keepMine),
      Wire::wireField("shareSeals", &ShareWithdrawRequest::shareSeals, Wire::omittedWhenEmpty)};
};

// A claim of a share into this account's record, with the answer to its every-meeting ask.
struct ShareClaimRequest {
  base::UUID recordID;
  ShareAnswerWord answer = ShareAnswerWord::notAsked;
  std::optional<base::Bytes> receipt;
  base::Bytes claimToken;
  std::optional<base::Bytes> agreeProof;
  bool operator==(const ShareClaimRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("recordId", &ShareClaimRequest::recordID),
                                         Wire::wireField("answer", &ShareClaimRequest::answer),
                                         Wire::wireField("receipt", &ShareClaimRequest::receipt),
                                         Wire::wireField("claimToken", &ShareClaimRequest::claimToken),
                                         Wire::wireField("agreeProof", &ShareClaimRequest::agreeProof)};
};

// The account's shares, sent and claimed; one that does not read leaves the lists unread.
struct AccountShares {
  std::vector<SentShare> sent;
  std::vector<ClaimedShare> claimed;
  bool operator==(const AccountShares&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("sent", &AccountShares::sent),
                                         Wire::wireField("claimed", &AccountShares::claimed)};
};

// The shares offered to the account; one that does not read leaves the list unread.
struct IncomingShares {
  std::vector<IncomingShare> shares;
  bool operator==(const IncomingShares&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("shares", &IncomingShares::shares)};
};

// When a share was committed (the client only checks it is said) and when it was claimed.
struct ShareCommitted {
  std::string committedAt;
  bool operator==(const ShareCommitted&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("committedAt", &ShareCommitted::committedAt)};
};

struct ShareClaimed {
  ShareMoment claimedAt;
  bool operator==(const ShareClaimed&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("claimedAt", &ShareClaimed::claimedAt)};
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ShareServiceState> {
  using E = tallowmere::ShareServiceState;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::waiting, "waiting"},
      {E::claimed, "claimed"},
      {E::withdrawn, "withdrawn"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::ShareAnswerWord> {
  using E = tallowmere::ShareAnswerWord;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::agree, "agree"},
      {E::notNow, "notNow"},
      {E::notAsked, "notAsked"},
  }};
};
