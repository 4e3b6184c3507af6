#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassOutcome.hpp"
#include "core/Shares/SharesSetup.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Sync/DeletionVerdict.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The partners file as read from the service, with the revision it was read at (0: never written).
struct PartnersRead {
  PartnersFile file;
  std::int64_t revision = 0;
  bool operator==(const PartnersRead&) const = default;
};

// A claim of an incoming share sent without a usable answer: the record made for it and the
// synced objects already written for that record.
struct UnansweredClaim {
  struct Written {
    SyncObjectKind kind = SyncObjectKind::details;
    base::UUID objectID;
    std::int64_t revision = 0;
    bool operator==(const Written&) const = default;
  };
  base::UUID recordID;
  std::vector<Written> written;
  bool operator==(const UnansweredClaim&) const = default;
};

// What a listed incoming share was when its copy was refused for naming another sender than the
// pinned one, and the pin it was checked against. A share listed the same way (its storage
// addresses aside, which are signed anew with every listing) under the same pin is refused again
// without fetching its parts.
struct RefusedCopy {
  struct Part {
    std::string name;
    std::int64_t size = 0;
    bool operator==(const Part&) const = default;
  };
  base::UUID senderAccountID;
  base::UUID senderRecordID;
  base::Bytes keyWrap;
  std::chrono::system_clock::time_point createdAt;
  std::vector<Part> parts;
  std::string pinnedKey;  // the partner's public key text the copy was checked against
  bool operator==(const RefusedCopy&) const = default;
};

// One share the other side deleted for both sides, as reading shares hands it to `deleteHere`.
struct SharedDeletion {
  base::UUID recordID;  // the record on this computer that the share concerns
  DeletionClaim claim;
  bool standing = false;
  bool operator==(const SharedDeletion&) const = default;
};

// What the steps of a pass may use of the pass. Every operation runs on the pass's own queue (it
// goes there itself when called from the pass's driving thread), so each is one step of the pass
// between which the person's actions run; nothing read before one is assumed unchanged after it.
class SharesPassRun {
 public:
  using PartnersEdit = std::function<SharesDone(PartnersFile& file)>;
  using AgreementEdit = std::function<void(PartnersAgreement& agreement)>;

  virtual ~SharesPassRun() = default;

  virtual const SharesSetup& setup() const = 0;
  // The present moment at the local zone's offset.
  virtual marlowgate::Timestamp nowStamp() const = 0;

  // One signed-in request through the set-up's `authorize`; its error, or authorize's, unchanged.
  // When authorize returns without a successful run of the body: a bad answer.
  virtual ServiceDone call(const SharesSetup::Body& body) = 0;
  // The same with a result carried back from the successful run.
  template <typename T>
  ServiceResult<T> call(const std::function<ServiceResult<T>(const std::string& accessToken)>& body) {
    std::optional<T> answer;
    auto done = call(SharesSetup::Body([&](const std::string& token) -> ServiceDone {
      auto result = body(token);
      if (!result) return std::unexpected(result.error());
      answer = std::move(*result);
      return {};
    }));
    if (!done) return std::unexpected(done.error());
    if (!answer) return std::unexpected(ServiceError(ServiceBadAnswer{}));
    return std::move(*answer);
  }

  // This account's share key pair, read once from the service and kept for the pass's life.
  virtual SharesResult<ShareKeyPair> sharePair() = 0;
  // The partners file opened under the account key; an empty file when none was ever written.
  virtual SharesResult<PartnersRead> readPartners() = 0;
  // Applies the edit to the file at its current revision and writes it; read again and retried
  // after a conflict, three tries in all. The edit may run more than once; its failure writes nothing.
  virtual SharesResult<PartnersFile> changePartners(const PartnersEdit& edit) = 0;
  // The edit on the agreement of the first entry for the account (an empty agreement when it
  // has none); nothing when the account has no entry.
  virtual SharesDone changeAgreementRecord(const base::UUID& accountID, const AgreementEdit& edit) = 0;
  // Judges the other side's deletions, carries out the proved ones within the hourly limit and
  // holds the rest; adds to `deletedForBoth`. Does nothing while record sync is on.
  virtual SharesDone deleteHere(const std::vector<SharedDeletion>& deletions, SharesPassOutcome& outcome) = 0;
  // Notes a sent standing share in the share ledger; the image count from the record's details
  // when none is given.
  virtual void recordStandingShare(const ShareRow& share, std::optional<std::int64_t> images) = 0;

  // The claims of incoming shares still waiting for an answer, by share id; in memory only.
  virtual std::map<base::UUID, UnansweredClaim> unansweredClaims() const = 0;
  virtual void setUnansweredClaim(const base::UUID& shareID, const UnansweredClaim& claim) = 0;
  virtual void dropUnansweredClaim(const base::UUID& shareID) = 0;

  // The copies refused for their sender, by share id; in memory only.
  virtual std::map<base::UUID, RefusedCopy> refusedCopies() const = 0;
  virtual void setRefusedCopy(const base::UUID& shareID, const RefusedCopy& copy) = 0;
  virtual void dropRefusedCopy(const base::UUID& shareID) = 0;
};

}  // namespace tallowmere
