#include "core/ServiceRules/StoredRow.hpp"

namespace tallowmere {

StoredRow::StoredRow(const SyncObjectRow& row)
    : kind(row.kind),
      objectID(row.objectID),
      recordID(row.recordID),
      createdAt(row.createdAt),
      updatedAt(row.updatedAt),
      deletedAt(row.deletedAt),
      deviceID(row.deviceID),
      formatKind(row.formatKind),
      formatVersion(row.formatVersion),
      size(row.size),
      revision(row.revision) {
  setSealed(Sealed{row.downloadURL, row.deletionSeal, row.deletionSealedAt, row.deletionKind, row.deletionShareID,
                   row.deletionAgreementID, row.deletionBy, row.deletionSenderRecordID});
}

StoredRow::operator SyncObjectRow() const {
  const Sealed& facts = sealed();
  return SyncObjectRow{kind,
                       objectID,
                       recordID,
                       createdAt,
                       updatedAt,
                       deletedAt,
                       deviceID,
                       formatKind,
                       formatVersion,
                       size,
                       revision,
                       facts.downloadURL,
                       facts.deletionSeal,
                       facts.deletionSealedAt,
                       facts.deletionKind,
                       facts.deletionShareID,
                       facts.deletionAgreementID,
                       facts.deletionBy,
                       facts.deletionSenderRecordID};
}

const StoredRow::Sealed& StoredRow::sealed() const {
  static const Sealed none;
  return sealed_ ? *sealed_ : none;
}

void StoredRow::setSealed(const Sealed& facts) {
  // Facts the row shares with a copy of it are never changed in place: it takes its own.
  sealed_ = facts == Sealed{} ? nullptr : std::make_shared<const Sealed>(facts);
}

bool StoredRow::operator==(const StoredRow& other) const {
  return kind == other.kind && objectID == other.objectID && recordID == other.recordID &&
         createdAt == other.createdAt && updatedAt == other.updatedAt && deletedAt == other.deletedAt &&
         deviceID == other.deviceID && formatKind == other.formatKind && formatVersion == other.formatVersion &&
         size == other.size && revision == other.revision && sealed() == other.sealed();
}

}  // namespace tallowmere
