#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/SyncObjects.hpp"

namespace tallowmere {

// An object's row as the tables keep it: what every row has inline; the facts of a deletion's
// seal (set on few tombstones) and a download address (never kept) behind one shared pointer, so
// that a live row costs what it holds. It converts to and from the row the wire carries, and is
// kept as that row.
class StoredRow {
 public:
  struct Sealed {
    std::optional<std::string> downloadURL;
    std::optional<base::Bytes> deletionSeal;
    std::optional<std::string> deletionSealedAt;
    std::optional<std::string> deletionKind;
    std::optional<base::UUID> deletionShareID;
    std::optional<base::UUID> deletionAgreementID;
    std::optional<base::UUID> deletionBy;
    std::optional<base::UUID> deletionSenderRecordID;
    bool operator==(const Sealed&) const = default;
  };

  StoredRow() = default;
  StoredRow(const SyncObjectRow& row);  // NOLINT(google-explicit-constructor): a row is kept as it is
  operator SyncObjectRow() const;       // NOLINT(google-explicit-constructor): and read as it was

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

  // The seal's facts (each none on a row without them), and a change of them.
  const Sealed& sealed() const;
  void setSealed(const Sealed& facts);

  bool operator==(const StoredRow& other) const;

 private:
  std::shared_ptr<const Sealed> sealed_;  // none: every fact none
};

}  // namespace tallowmere
