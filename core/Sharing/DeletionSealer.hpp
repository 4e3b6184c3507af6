#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/SharingPairKey.hpp"
#include "core/Store/Shares/ShareRow.hpp"

namespace tallowmere {

class RecordStore;

// Makes the seals that let a partner believe a deletion of something shared with it: one per
// share of a record that reached a partner (and one for the share it came through), one for a
// stop that deletes what an agreement shared, one per partner when the account goes, and this
// account's own seal on a tombstone that lacks it. Partner seals are keyed with the pair key made
// from this account's share key pair and the key pinned in the partners file.
//
// A value: copies share the share key pair once opened (under its own lock, never held across a
// call). Every service call runs through `authorize`. Logs nothing; on disk it keeps only the
// newest partners file it has opened (PartnersRollbackGuard), and an older one, or none after one
// was seen, is a bad answer. A partner it cannot seal for gets no seal.
class DeletionSealer {
 public:
  using Call = std::function<ServiceDone(const std::string& accessToken)>;
  // Runs the call with a valid access token (renewing it as the account's rules say).
  using Authorize = std::function<ServiceDone(const Call& call)>;
  using PassOnFailure = std::variant<ServiceError, SealingFailure>;

  static constexpr std::size_t mostShareSeals = 64;
  static constexpr std::size_t mostAccountSeals = 500;

  struct AccountSeals {
    std::vector<AccountDeletionSeal> seals;
    std::string sealedAt;
    bool operator==(const AccountSeals&) const = default;
  };

  DeletionSealer(std::shared_ptr<RecordStore> store, std::shared_ptr<ServiceClient> service,
                 const base::UUID& accountID, const AccountKey& accountKey, Authorize authorize);

  // The seals of the record's shares that reached a partner, then of the share it came through;
  // at most 64, in that order. No service call for a record that was never shared or received.
  [[nodiscard]] ServiceResult<std::vector<ShareDeletionSeal>> shareSeals(const base::UUID& recordID) const;
  // Empty or one.
  [[nodiscard]] ServiceResult<std::vector<ShareDeletionSeal>> shareSeal(const ShareRow& row) const;
  [[nodiscard]] ServiceResult<std::optional<MomentSeal>> agreementSeal(const base::UUID& agreementID,
                                                                       const base::UUID& partnerAccount,
                                                                       SharingPairKey::Moment at) const;
  // For the first 500 partners of the file; the moment text even when there are none.
  [[nodiscard]] ServiceResult<AccountSeals> accountSeals(SharingPairKey::Moment at) const;
  // This account's seal put on the record's details tombstone when it lacks one: the new revision,
  // or none (not a tombstone, already sealed, or the service turned it down with 409).
  [[nodiscard]] std::expected<std::optional<std::int64_t>, PassOnFailure> passOn(const base::UUID& recordID) const;

  // The opened partners file, an empty one when the account never wrote one, none when it does
  // not open; a bad answer when it is older than the file seen here, or missing after one was.
  [[nodiscard]] ServiceResult<std::optional<PartnersFile>> partnersForSealing() const;
  [[nodiscard]] ServiceResult<std::optional<SharingPairKey>> pairKey(const base::UUID& partnerAccount,
                                                                     const std::optional<PartnersFile>& partners) const;

 private:
  template <typename T>
  ServiceResult<T> call(const std::function<ServiceResult<T>(const std::string&)>& body) const;
  // None when the keys hold no private key copy, it does not open, or it is not the published key.
  ServiceResult<std::optional<ShareKeyPair>> sharePair() const;
  std::optional<base::UUID> partnerOf(const ShareRow& row, const AccountShares& listed) const;
  ShareDeletionSeal recordSeal(const SharingPairKey& key, const base::UUID& shareID,
                               const base::UUID& senderRecord) const;

  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<ServiceClient> service_;
  base::UUID accountID_;
  AccountKey accountKey_;
  Authorize authorize_;
  std::shared_ptr<base::Locked<std::optional<ShareKeyPair>>> pair_;
};

}  // namespace tallowmere
