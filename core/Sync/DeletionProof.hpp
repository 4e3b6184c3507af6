#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Locked.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Sync/DeletionVerdict.hpp"
#include "core/Sync/SharingSeals.hpp"

namespace tallowmere {

class RecordStore;

// Decides whether one tombstone from the service is proved: by this account's own seal (any
// object), or, for a record's details, by the pair key shared with the partner entitled to delete
// it. Only reads; one proof serves one exchange, so the partners file is read at most once.
class DeletionProof {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;

  // What this computer knows of one record's sharing.
  struct Own {
    std::vector<ShareRow> shares;  // live, sent, claimed or deleted; oldest first
    std::optional<RecordingDetails::Received> received;

    static Own of(RecordStore& store, const base::UUID& recordID);
    std::optional<base::UUID> sender(const std::optional<PartnersFile>& partners) const;
    bool isShared() const { return !shares.empty() || received.has_value(); }
  };

  DeletionProof(std::shared_ptr<RecordStore> store, base::UUID accountID, AccountKey accountKey,
                std::shared_ptr<SharingSeals> sealer, Now now);

  [[nodiscard]] ServiceResult<DeletionVerdict> judge(const SyncObjectRow& row);
  [[nodiscard]] ServiceResult<DeletionVerdict> judge(const base::UUID& recordID, SyncObjectKind kind,
                                                     const base::UUID& objectID, const DeletionClaim& claim,
                                                     bool writtenByService);
  [[nodiscard]] ServiceResult<bool> provedByPair(const base::UUID& recordID, const DeletionClaim& claim,
                                                 const Own& own);
  [[nodiscard]] ServiceResult<std::optional<PartnersFile>> partners();

  static DeletionClaim claimOf(const SyncObjectRow& row);

 private:
  [[nodiscard]] ServiceResult<bool> verifies(base::ByteView seal, const SharingPairKey::Deletion& deletion,
                                             const base::UUID& partner);
  [[nodiscard]] ServiceResult<bool> agreementMayBe(const base::UUID& agreementID, const base::UUID& partner);
  [[nodiscard]] ServiceResult<bool> provedByPairOverTime(const DeletionClaim& claim, const Own& own);

  std::shared_ptr<RecordStore> store_;
  base::UUID accountID_;
  AccountKey accountKey_;
  std::shared_ptr<SharingSeals> sealer_;
  Now now_;
  // Not read (none), or read with or without a file.
  std::shared_ptr<base::Locked<std::optional<std::optional<PartnersFile>>>> partnersRead_;
};

}  // namespace tallowmere
