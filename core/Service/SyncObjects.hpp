#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// One object of the account's store as the service describes it. Moments are the texts their
// writers sent, kept unchanged; the deletion facts are kept without interpretation.
struct SyncObjectRow {
  SyncObjectKind kind = SyncObjectKind::details;
  base::UUID objectID;
  base::UUID recordID;
  std::string createdAt;
  std::string updatedAt;
  std::optional<std::string> deletedAt;
  base::UUID deviceID;
  std::optional<std::string> formatKind;
  std::optional<std::int64_t> formatVersion;
  std::int64_t size = 0;
  std::int64_t revision = 0;
  std::optional<std::string> downloadURL;  // https only: any other address reads as absent
  std::optional<base::Bytes> deletionSeal;
  std::optional<std::string> deletionSealedAt;
  std::optional<std::string> deletionKind;  // "record", "agreement" or "account"
  std::optional<base::UUID> deletionShareID;
  std::optional<base::UUID> deletionAgreementID;
  std::optional<base::UUID> deletionBy;
  std::optional<base::UUID> deletionSenderRecordID;

  bool isTombstone() const { return deletedAt.has_value(); }
  // The device the service writes on rows it makes itself (a partner deleted a shared record).
  static base::UUID serviceDeviceID();

  bool operator==(const SyncObjectRow&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("kind", &SyncObjectRow::kind, Wire::UnknownAs{SyncObjectKind::other}),
      Wire::wireField("objectId", &SyncObjectRow::objectID),
      Wire::wireField("recordId", &SyncObjectRow::recordID),
      Wire::wireField("createdAt", &SyncObjectRow::createdAt),
      Wire::wireField("updatedAt", &SyncObjectRow::updatedAt),
      Wire::wireField("deletedAt", &SyncObjectRow::deletedAt),
      Wire::wireField("deviceId", &SyncObjectRow::deviceID),
      Wire::wireField("formatKind", &SyncObjectRow::formatKind),
      Wire::wireField("formatVersion", &SyncObjectRow::formatVersion),
      Wire::wireField("size", &SyncObjectRow::size),
      Wire::wireField("revision", &SyncObjectRow::revision),
      Wire::wireField("downloadUrl", &SyncObjectRow::downloadURL, Wire::storageAddressOnly),
      Wire::wireField("deletionSeal", &SyncObjectRow::deletionSeal),
      Wire::wireField("deletionSealedAt", &SyncObjectRow::deletionSealedAt),
      Wire::wireField("deletionKind", &SyncObjectRow::deletionKind),
      Wire::wireField("deletionShareId", &SyncObjectRow::deletionShareID),
      Wire::wireField("deletionAgreementId", &SyncObjectRow::deletionAgreementID),
      Wire::wireField("deletionBy", &SyncObjectRow::deletionBy),
      Wire::wireField("deletionSenderRecordId", &SyncObjectRow::deletionSenderRecordID)};
};

// A new revision of one object, announced before its sealed bytes are put.
struct SyncUpload {
  SyncObjectKind kind = SyncObjectKind::details;
  base::UUID objectID;
  base::UUID recordID;
  std::string createdAt;
  std::string updatedAt;
  std::string formatKind;
  std::int64_t formatVersion = 0;
  std::int64_t size = 0;
  std::int64_t baseRevision = 0;  // 0 for an object that does not exist yet
  bool operator==(const SyncUpload&) const = default;

  // The kind and the object's id travel in the path.
  static constexpr std::tuple wireFields{Wire::wireField("recordId", &SyncUpload::recordID),
                                         Wire::wireField("createdAt", &SyncUpload::createdAt),
                                         Wire::wireField("updatedAt", &SyncUpload::updatedAt),
                                         Wire::wireField("formatKind", &SyncUpload::formatKind),
                                         Wire::wireField("formatVersion", &SyncUpload::formatVersion),
                                         Wire::wireField("size", &SyncUpload::size),
                                         Wire::wireField("baseRevision", &SyncUpload::baseRevision)};
};

// Where the sealed bytes of a started upload go.
struct StartedUpload {
  base::UUID uploadID;
  std::string url;
  bool operator==(const StartedUpload&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("uploadId", &StartedUpload::uploadID),
                                         Wire::wireField("url", &StartedUpload::url, Wire::storageAddressOnly)};
};

// A started upload as answered, with an expiry the client requires and does not use.
struct StartedUploadAnswer {
  StartedUpload started;
  std::string expiresAt;
  bool operator==(const StartedUploadAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("started", &StartedUploadAnswer::started, Wire::flattened),
                                         Wire::wireField("expiresAt", &StartedUploadAnswer::expiresAt)};
};

// An object's revision after a write.
struct RevisionAnswer {
  std::int64_t revision = 0;
  bool operator==(const RevisionAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("revision", &RevisionAnswer::revision)};
};

// One page of the change feed, in the service's order.
struct SyncChangesPage {
  std::vector<SyncObjectRow> changes;
  std::int64_t nextAfter = 0;
  bool hasMore = false;
  bool operator==(const SyncChangesPage&) const = default;

  // A row that does not read leaves the whole page unread: no page is taken in part.
  static constexpr std::tuple wireFields{Wire::wireField("changes", &SyncChangesPage::changes),
                                         Wire::wireField("nextAfter", &SyncChangesPage::nextAfter),
                                         Wire::wireField("hasMore", &SyncChangesPage::hasMore)};
};

struct ShareDeletionSeal {
  base::UUID shareID;
  base::Bytes seal;
  bool operator==(const ShareDeletionSeal&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("shareId", &ShareDeletionSeal::shareID),
                                         Wire::wireField("seal", &ShareDeletionSeal::seal)};
};

struct AccountDeletionSeal {
  base::UUID accountID;
  base::Bytes seal;
  bool operator==(const AccountDeletionSeal&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("accountId", &AccountDeletionSeal::accountID),
                                         Wire::wireField("seal", &AccountDeletionSeal::seal)};
};

// The account's deletion, proved by the current password's secret; with partners, the seals of
// the agreements it ends and the moment they were sealed at, which go only together.
struct AccountDeleteRequest {
  base::Bytes currentSignInSecret;
  std::vector<AccountDeletionSeal> accountSeals;
  std::optional<std::string> sealedAt;
  bool operator==(const AccountDeleteRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("currentSignInSecret", &AccountDeleteRequest::currentSignInSecret),
      Wire::wireField("accountSeals", &AccountDeleteRequest::accountSeals, Wire::omittedWhenEmpty),
      Wire::wireField("sealedAt", &AccountDeleteRequest::sealedAt)};
};

struct MomentSeal {
  base::Bytes seal;
  std::string sealedAt;
  bool operator==(const MomentSeal&) const = default;
};

// A record's tombstone as the client puts it; the kind and the object's id travel in the path.
struct TombstoneRequest {
  base::UUID recordID;
  std::int64_t baseRevision = 0;
  std::string deletedAt;
  std::optional<base::Bytes> seal;
  std::vector<ShareDeletionSeal> shareSeals;
  bool operator==(const TombstoneRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("recordId", &TombstoneRequest::recordID),
      Wire::wireField("baseRevision", &TombstoneRequest::baseRevision),
      Wire::wireField("deletedAt", &TombstoneRequest::deletedAt), Wire::wireField("seal", &TombstoneRequest::seal),
      Wire::wireField("shareSeals", &TombstoneRequest::shareSeals, Wire::omittedWhenEmpty)};
};

// The seal put on an object already deleted.
struct DeletionSealRequest {
  base::Bytes seal;
  std::string deletedAt;
  bool operator==(const DeletionSealRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("seal", &DeletionSealRequest::seal),
                                         Wire::wireField("deletedAt", &DeletionSealRequest::deletedAt)};
};

}  // namespace tallowmere
