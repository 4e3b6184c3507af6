#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/ServiceDouble/DoubleRecords.hpp"

namespace tallowmere {

// The data side of the double's memory that the account side reaches into when an account or a
// shared record goes: synced objects, shares, every-meeting agreements and partners files. Only
// the fields those deletions read or write are here; the data-side operations bring the rest.

enum class DoubleShareState { waiting, claimed, withdrawn };

// The other side's deletion of a shared record, kept on a share for its owner's devices.
struct DoubleOtherDeletion {
  base::Bytes seal;
  std::optional<std::string> kind;
  std::optional<std::string> sealedAt;
  std::optional<base::UUID> by;
  bool operator==(const DoubleOtherDeletion&) const = default;
};

struct DoubleShare {
  base::UUID id;
  base::UUID senderAccountID;
  base::UUID senderRecordID;
  std::optional<base::UUID> recipientAccountID;
  DoubleShareState state = DoubleShareState::waiting;
  std::optional<base::UUID> claimedByAccountID;
  std::optional<base::UUID> claimedRecordID;
  std::optional<DoubleMoment> withdrawnAt;
  std::optional<DoubleMoment> otherDeletedAt;
  std::optional<std::string> otherDeletedBy;
  std::optional<DoubleOtherDeletion> deletion;
  bool operator==(const DoubleShare&) const = default;
};

enum class DoubleAgreementState { asked, on, paused, stopped };

// One account's words on an agreement; kept as the clients sent them.
struct DoubleAgreementSide {
  std::optional<base::Bytes> askProof;
  std::optional<std::string> askedAtText;
  std::optional<base::Bytes> agreeProof;
  std::optional<base::UUID> agreeAskID;
  std::optional<base::Bytes> ackProof;
  std::optional<base::Bytes> ackAgreeProof;
  bool operator==(const DoubleAgreementSide&) const = default;
};

struct DoubleAgreement {
  base::UUID id;
  base::UUID firstAccount;
  base::UUID secondAccount;
  DoubleAgreementState state = DoubleAgreementState::asked;
  std::optional<base::UUID> pausedBy;
  std::optional<std::string> stoppedBy;
  std::optional<DoubleMoment> stoppedAt;
  std::map<base::UUID, DoubleAgreementSide> sides;
  bool sharedDeleted = false;
  bool operator==(const DoubleAgreement&) const = default;

  bool includes(const base::UUID& account) const { return firstAccount == account || secondAccount == account; }
};

// One object of an account's store: its row and, while live, its sealed bytes.
struct DoubleStored {
  SyncObjectRow row;
  std::optional<base::Bytes> bytes;
  bool operator==(const DoubleStored&) const = default;
};

struct DoublePartners {
  SealedBytes file;
  std::int64_t revision = 0;
  bool operator==(const DoublePartners&) const = default;
};

// The seals a deletion brings for the owners of the other copies of a shared recording.
struct PairSeals {
  struct Record {
    std::map<base::UUID, base::Bytes> byShare;
    bool operator==(const Record&) const = default;
  };
  struct Agreement {
    base::UUID agreementID;
    MomentSeal seal;
    bool operator==(const Agreement&) const = default;
  };
  struct Account {
    std::map<base::UUID, base::Bytes> byPartner;
    std::string sealedAt;
    bool operator==(const Account&) const = default;
  };
  base::UUID by;  // the account that deletes
  std::variant<Record, Agreement, Account> kind;
  bool operator==(const PairSeals&) const = default;
};

// The data-side tables, each keyed as the service keys it.
struct DoubleDataTables {
  std::map<base::UUID, std::map<std::string, DoubleStored>> objects;  // account → object key → object
  std::map<base::UUID, std::int64_t> lastRevision;                   // account → last revision given
  std::map<base::UUID, DoubleShare> sharesByID;
  std::map<std::string, base::Bytes> shareParts;  // "shares/<share id>/<part name>" → bytes
  std::map<std::string, DoubleAgreement> agreementsByPair;
  std::map<base::UUID, DoublePartners> partnersByAccount;
  bool operator==(const DoubleDataTables&) const = default;
};

}  // namespace tallowmere
