#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/ShareKind.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/ServiceRules/DoubleRecords.hpp"
#include "core/ServiceRules/KeptTable.hpp"
#include "core/ServiceRules/SharedBytes.hpp"
#include "core/ServiceRules/SignedAddresses.hpp"
#include "core/ServiceRules/StoredRow.hpp"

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
  ShareKind kind = ShareKind::link;
  std::optional<base::Bytes> keyWrap = {};
  bool asksOngoing = false;
  DoubleMoment createdAt = {};
  bool committed = false;  // only ever goes from false to true
  std::optional<DoubleMoment> firstOpenedAt = {};
  std::optional<DoubleMoment> claimedAt = {};
  std::optional<base::Bytes> receipt = {};
  std::map<std::string, std::int64_t> parts = {};  // part name → declared size
  base::Bytes claimTokenHash = {};                 // SHA-256 of the claim token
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
  std::optional<base::UUID> askedBy = {};
  std::optional<DoubleMoment> askedAt = {};
  std::optional<DoubleMoment> agreedAt = {};
  std::optional<DoubleMoment> pausedAt = {};
  std::optional<MomentSeal> stopSeal = {};
  std::optional<base::UUID> stopSealedBy = {};
  bool operator==(const DoubleAgreement&) const = default;

  bool includes(const base::UUID& account) const { return firstAccount == account || secondAccount == account; }
  // A stopped agreement asked again: no words, no agreement, no stop facts (pauses are kept).
  void restartAsked() {
    state = DoubleAgreementState::asked;
    agreedAt.reset();
    stoppedBy.reset();
    stoppedAt.reset();
    stopSeal.reset();
    stopSealedBy.reset();
    sharedDeleted = false;
    sides.clear();
  }
};

// One object of an account's store: its row (kept without a download address) and, while live,
// its sealed bytes.
struct DoubleStored {
  StoredRow row;
  std::optional<SharedBytes> bytes;
  bool operator==(const DoubleStored&) const = default;
};

// A single-object upload started and not yet committed.
struct DoublePendingUpload {
  base::UUID accountID;
  SyncUpload upload;
  base::UUID deviceID;          // of the session that started it
  std::string token;            // the staging key, "uploads/<upload id>"
  DoubleMoment expiresAt = {};  // the upload and its staged body go then, unless committed
  bool operator==(const DoublePendingUpload&) const = default;
};

// An upload's commit that landed: a retry of it (its answer lost on the way, or refused for a
// while after it landed) answers the same revision, for as long as an upload stays open.
struct DoubleCommittedUpload {
  base::UUID accountID;
  std::int64_t revision = 0;
  DoubleMoment expiresAt = {};
  bool operator==(const DoubleCommittedUpload&) const = default;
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

// A recording file's upload in parts, started and not yet committed or abandoned.
struct DoublePendingRecording {
  base::UUID accountID;
  RecordingUpload upload;
  base::UUID deviceID;                        // of the session that started it
  std::map<std::int64_t, SharedBytes> parts;  // part number (from 1) → the last body PUT
  std::vector<std::int64_t> sizes;            // the exact length of part n at n - 1
  DoubleMoment expiresAt = {};                // it goes then, parts and addresses too, unless committed
  bool operator==(const DoublePendingRecording&) const = default;
};

// What one signed part address is for.
struct DoublePartAddress {
  base::UUID uploadID;
  std::int64_t part = 0;
  std::int64_t size = 0;  // the length its body must have
  bool operator==(const DoublePartAddress&) const = default;
};

struct DoublePartPut {
  base::UUID uploadID;
  std::int64_t part = 0;
  bool operator==(const DoublePartPut&) const = default;
};

// The key of a pair of accounts' agreement: both ids in lower case, sorted, joined by "|".
std::string pairKey(const base::UUID& one, const base::UUID& other);

// The data-side tables, each keyed as the service keys it.
struct DoubleDataTables {
  KeptTable<base::UUID, KeptTable<std::string, DoubleStored>> objects;  // account → object key → object
  KeptTable<base::UUID, std::int64_t> lastRevision;                     // account → last revision given
  KeptTable<base::UUID, DoubleShare> sharesByID;
  KeptTable<std::string, SharedBytes> shareParts;  // "shares/<share id>/<part name>" → bytes
  KeptTable<std::string, DoubleAgreement> agreementsByPair;
  KeptTable<base::UUID, DoublePartners> partnersByAccount;
  KeptTable<base::UUID, DoublePendingUpload> pendingUploads;
  KeptTable<std::string, SharedBytes> staged;                      // staging key → the last body PUT there
  SignedAddresses signedAddresses;                                 // token → what it opens
  std::map<base::UUID, std::vector<SyncObjectRow>> forgedChanges;  // account → feed rows no object holds
  std::int64_t expireAfterChanges = 0;  // coming change pages whose download addresses expire at once
  KeptTable<base::UUID, DoublePendingRecording> pendingRecordings;
  KeptTable<std::string, DoublePartAddress> partAddressesSigned;  // `tokenDigest` of its token → part
  KeptTable<base::UUID, DoubleCommittedUpload> committedUploads;  // upload id → what its commit answered
  // A scripted claim that lands on the claiming account's next read of its shares.
  struct ScriptedClaim {
    base::UUID shareID;
    base::UUID accountID;
    base::UUID recordID;
    bool operator==(const ScriptedClaim&) const = default;
  };
  std::optional<ScriptedClaim> claimAfterNextRead;
  bool operator==(const DoubleDataTables&) const = default;

  // The account's next revision, taken: one counter per account for every writer of its table.
  std::int64_t nextRevision(const base::UUID& account) { return ++lastRevision[account]; }
};

}  // namespace tallowmere
