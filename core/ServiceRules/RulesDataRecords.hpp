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
#include "core/ServiceRules/KeptTable.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/SharedBytes.hpp"
#include "core/ServiceRules/SignedAddresses.hpp"
#include "core/ServiceRules/StoredRow.hpp"

namespace tallowmere {

// The data side of the double's memory that the account side reaches into when an account or a
// shared record goes: synced objects, shares, every-meeting agreements and partners files. Only
// the fields those deletions read or write are here; the data-side operations bring the rest.

enum class RulesShareState { waiting, claimed, withdrawn };

// The other side's deletion of a shared record, kept on a share for its owner's devices.
struct RulesOtherDeletion {
  base::Bytes seal;
  std::optional<std::string> kind;
  std::optional<std::string> sealedAt;
  std::optional<base::UUID> by;
  bool operator==(const RulesOtherDeletion&) const = default;
};

struct RulesShare {
  base::UUID id;
  base::UUID senderAccountID;
  base::UUID senderRecordID;
  std::optional<base::UUID> recipientAccountID;
  RulesShareState state = RulesShareState::waiting;
  std::optional<base::UUID> claimedByAccountID;
  std::optional<base::UUID> claimedRecordID;
  std::optional<RulesMoment> withdrawnAt;
  std::optional<RulesMoment> otherDeletedAt;
  std::optional<std::string> otherDeletedBy;
  std::optional<RulesOtherDeletion> deletion;
  ShareKind kind = ShareKind::link;
  std::optional<base::Bytes> keyWrap = {};
  bool asksOngoing = false;
  RulesMoment createdAt = {};
  bool committed = false;  // only ever goes from false to true
  std::optional<RulesMoment> firstOpenedAt = {};
  std::optional<RulesMoment> claimedAt = {};
  std::optional<base::Bytes> receipt = {};
  std::map<std::string, std::int64_t> parts = {};  // part name → declared size
  base::Bytes claimTokenHash = {};                 // SHA-256 of the claim token
  bool operator==(const RulesShare&) const = default;
};

enum class RulesAgreementState { asked, on, paused, stopped };

// One account's words on an agreement; kept as the clients sent them.
struct RulesAgreementSide {
  std::optional<base::Bytes> askProof;
  std::optional<std::string> askedAtText;
  std::optional<base::Bytes> agreeProof;
  std::optional<base::UUID> agreeAskID;
  std::optional<base::Bytes> ackProof;
  std::optional<base::Bytes> ackAgreeProof;
  bool operator==(const RulesAgreementSide&) const = default;
};

struct RulesAgreement {
  base::UUID id;
  base::UUID firstAccount;
  base::UUID secondAccount;
  RulesAgreementState state = RulesAgreementState::asked;
  std::optional<base::UUID> pausedBy;
  std::optional<std::string> stoppedBy;
  std::optional<RulesMoment> stoppedAt;
  std::map<base::UUID, RulesAgreementSide> sides;
  bool sharedDeleted = false;
  std::optional<base::UUID> askedBy = {};
  std::optional<RulesMoment> askedAt = {};
  std::optional<RulesMoment> agreedAt = {};
  std::optional<RulesMoment> pausedAt = {};
  std::optional<MomentSeal> stopSeal = {};
  std::optional<base::UUID> stopSealedBy = {};
  bool operator==(const RulesAgreement&) const = default;

  bool includes(const base::UUID& account) const { return firstAccount == account || secondAccount == account; }
  // A stopped agreement asked again: no words, no agreement, no stop facts (pauses are kept).
  void restartAsked() {
    state = RulesAgreementState::asked;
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
struct RulesStored {
  StoredRow row;
  std::optional<SharedBytes> bytes;
  bool operator==(const RulesStored&) const = default;
};

// A single-object upload started and not yet committed.
struct RulesPendingUpload {
  base::UUID accountID;
  SyncUpload upload;
  base::UUID deviceID;         // of the session that started it
  std::string token;           // the staging key, "uploads/<upload id>"
  RulesMoment expiresAt = {};  // the upload and its staged body go then, unless committed
  bool operator==(const RulesPendingUpload&) const = default;
};

// An upload's commit that landed: a retry of it (its answer lost on the way, or refused for a
// while after it landed) answers the same revision, for as long as an upload stays open.
struct RulesCommittedUpload {
  base::UUID accountID;
  std::int64_t revision = 0;
  RulesMoment expiresAt = {};
  bool operator==(const RulesCommittedUpload&) const = default;
};

struct RulesPartners {
  SealedBytes file;
  std::int64_t revision = 0;
  bool operator==(const RulesPartners&) const = default;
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
struct RulesPendingRecording {
  base::UUID accountID;
  RecordingUpload upload;
  base::UUID deviceID;                        // of the session that started it
  std::map<std::int64_t, SharedBytes> parts;  // part number (from 1) → the last body PUT
  std::vector<std::int64_t> sizes;            // the exact length of part n at n - 1
  RulesMoment expiresAt = {};                 // it goes then, parts and addresses too, unless committed
  bool operator==(const RulesPendingRecording&) const = default;
};

// What one signed part address is for.
struct RulesPartAddress {
  base::UUID uploadID;
  std::int64_t part = 0;
  std::int64_t size = 0;  // the length its body must have
  bool operator==(const RulesPartAddress&) const = default;
};

struct RulesPartPut {
  base::UUID uploadID;
  std::int64_t part = 0;
  bool operator==(const RulesPartPut&) const = default;
};

// The key of a pair of accounts' agreement: both ids in lower case, sorted, joined by "|".
std::string pairKey(const base::UUID& one, const base::UUID& other);

// The data-side tables, each keyed as the service keys it.
struct RulesDataTables {
  KeptTable<base::UUID, KeptTable<std::string, RulesStored>> objects;  // account → object key → object
  KeptTable<base::UUID, std::int64_t> lastRevision;                    // account → last revision given
  KeptTable<base::UUID, RulesShare> sharesByID;
  KeptTable<std::string, SharedBytes> shareParts;  // "shares/<share id>/<part name>" → bytes
  KeptTable<std::string, RulesAgreement> agreementsByPair;
  KeptTable<base::UUID, RulesPartners> partnersByAccount;
  KeptTable<base::UUID, RulesPendingUpload> pendingUploads;
  KeptTable<std::string, SharedBytes> staged;                      // staging key → the last body PUT there
  SignedAddresses signedAddresses;                                 // token → what it opens
  std::map<base::UUID, std::vector<SyncObjectRow>> forgedChanges;  // account → feed rows no object holds
  std::int64_t expireAfterChanges = 0;  // coming change pages whose download addresses expire at once
  KeptTable<base::UUID, RulesPendingRecording> pendingRecordings;
  KeptTable<std::string, RulesPartAddress> partAddressesSigned;  // `tokenDigest` of its token → part
  KeptTable<base::UUID, RulesCommittedUpload> committedUploads;  // upload id → what its commit answered
  // A scripted claim that lands on the claiming account's next read of its shares.
  struct ScriptedClaim {
    base::UUID shareID;
    base::UUID accountID;
    base::UUID recordID;
    bool operator==(const ScriptedClaim&) const = default;
  };
  std::optional<ScriptedClaim> claimAfterNextRead;
  bool operator==(const RulesDataTables&) const = default;

  // The account's next revision, taken: one counter per account for every writer of its table.
  std::int64_t nextRevision(const base::UUID& account) { return ++lastRevision[account]; }
};

}  // namespace tallowmere
