#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/SQLite/SQLCondition.hpp"
#include "core/Store/Shares/PartnersSeen.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Shares/SharingCounts.hpp"
#include "core/Store/StorePart.hpp"

namespace tallowmere {

// The store's sharing side: share rows, a person's sharing columns, received records, what is kept
// back, the sharing counts and revision, and the partners file seen (`store.shares()`).
class StoreShares final : public StorePart {
 public:
  using StorePart::StorePart;

  // ---- shares and the sharing revision
  std::optional<ShareRow> share(const base::UUID& shareID);
  std::vector<ShareRow> shares(const base::UUID& recordID);
  std::vector<ShareRow> allShares();
  Outcome putShare(const ShareRow& row, const marlowgate::Timestamp& writeTime);
  Outcome setProvedAccount(const base::UUID& accountID, const base::UUID& shareID,
                           const marlowgate::Timestamp& writeTime);
  Outcome leaveWithThem(const base::UUID& shareID, const marlowgate::Timestamp& writeTime);
  std::int64_t sharingRevision() const { return host_.sharingWrites(); }

  // ---- people sharing columns, received records, sharing counts
  std::optional<PersonSharing> sharing(const base::UUID& personID);
  std::vector<std::pair<base::UUID, PersonSharing>> peopleSharing();
  Outcome setSharing(const std::optional<PersonSharing>& sharing, const base::UUID& personID,
                     const marlowgate::Timestamp& writeTime);
  std::optional<RecordReceived> received(const base::UUID& recordID);
  std::vector<std::pair<base::UUID, base::UUID>> recordsReceivedOngoing();
  std::optional<base::UUID> recordForShare(const base::UUID& shareID);
  std::map<base::UUID, std::string> receivedNames();
  Outcome setReceived(const RecordReceived& received, const base::UUID& recordID,
                      const std::optional<std::string>& name);
  // On the queue, inside the caller's transaction: copies a details file's received block.
  [[nodiscard]] SQLResult<void> syncReceived(const base::UUID& recordID, const std::optional<RecordReceived>& block,
                                             SQLiteConnection& db);
  bool isKeptBackFromSharing(const base::UUID& recordID);
  Outcome setKeptBackFromSharing(bool keptBack, const base::UUID& recordID);
  SharingCounts sharingCounts();

  // ---- the newest partners file of the account seen here, so that an older answer cannot undo it
  // (RecordStorePartnersSeen.cpp); none before the first. The sharing pass keeps the newest
  // revision the account's partners checkpoint named here under the checkpoint's own id.
  std::optional<PartnersSeen> partnersSeen(const base::UUID& accountID);
  // Kept only when newer than the one kept, or the first; never backwards.
  Outcome notePartnersSeen(const base::UUID& accountID, const PartnersSeen& seen);

 private:
  [[nodiscard]] SQLResult<void> markSharing(SQLResult<void> done);
  std::vector<ShareRow> readShares(SQLiteConnection& db, SQLCondition where, const std::vector<SQLValue>& values);
  std::vector<std::pair<base::UUID, PersonSharing>> readSharing(SQLiteConnection& db, SQLCondition where,
                                                                const std::vector<SQLValue>& values);
};

}  // namespace tallowmere
