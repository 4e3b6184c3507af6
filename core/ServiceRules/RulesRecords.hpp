#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceApprovals.hpp"
#include "core/Service/ServiceSession.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// The account side of the service double's memory: what it keeps of accounts, sessions, codes and
// devices. Secrets are kept only as SHA-256 digests; e-mail keys are lower case.

using RulesMoment = std::chrono::system_clock::time_point;
// The double's clock; callable from any thread.
using RulesClock = std::function<RulesMoment()>;

struct RulesAccount {
  base::UUID id;      // chosen by the client at sign-up
  std::string email;  // lower case, equal to its key
  base::Bytes salt;
  KDFParameters kdf;
  base::Bytes signInHash;  // SHA-256 of the sign-in secret
  KeyCopy passwordCopy;
  KeyCopy recoveryCopy;
  base::Bytes recoveryHash;  // SHA-256 of the recovery secret
  base::Bytes publicKey;
  SealedBytes privateKeyCopy;
  // The password copy no longer opens with the current password (after a reset by e-mail code).
  bool passwordCopyStale = false;
  std::optional<RulesMoment> passwordResetAt;
  std::optional<SealedBytes> recoveryKeyCopy;
  RulesMoment createdAt;
  std::optional<RulesMoment> recoveryReplacedAt;
  bool usageReporting = true;
  bool madeViaShare = false;
  struct WebTerms {
    std::int64_t termsVersion = 0;
    std::int64_t policyVersion = 0;
    RulesMoment at;
    bool operator==(const WebTerms&) const = default;
  };
  std::optional<WebTerms> webTerms;

  bool operator==(const RulesAccount&) const = default;
};

// One one-time code sent by e-mail.
struct RulesChallenge {
  std::string email;
  std::string purpose;  // "sign_up", "password_reset" or "device_approval"
  std::string code;     // six digits
  std::int64_t attempts = 0;
  RulesMoment expiresAt;
  bool consumed = false;
  bool operator==(const RulesChallenge&) const = default;
};

// One session, kept under its access token's digest (`tokenDigest`).
struct RulesSession {
  base::UUID accountID;
  base::UUID deviceID;
  std::string refreshDigest;  // `tokenDigest` of its refresh token
  RulesMoment createdAt;      // when its current tokens were issued
  RulesMoment accessExpiresAt;
  bool locked = false;
  RulesMoment signedInAt;  // when the session was first made; kept across refreshes
  bool operator==(const RulesSession&) const = default;
};

struct RulesRecoveryToken {
  base::UUID accountID;
  RulesMoment expiresAt;
  bool operator==(const RulesRecoveryToken&) const = default;
};

// Failed secrets of one address and the wait they impose.
struct RulesFailures {
  std::int64_t count = 0;
  RulesMoment last;
  RulesMoment until;
  bool operator==(const RulesFailures&) const = default;
};

// Wrong one-time codes of one address and purpose.
struct RulesWrongCodes {
  std::int64_t count = 0;
  RulesMoment since;
  std::optional<RulesMoment> blockedUntil;
  bool operator==(const RulesWrongCodes&) const = default;
};

struct RulesDevice {
  base::UUID accountID;
  std::string kind;
  std::optional<base::UUID> localUserID;
  std::optional<base::UUID> installID;
  bool operator==(const RulesDevice&) const = default;
};

struct RulesDeviceFacts {
  std::optional<std::string> model;
  std::optional<base::UUID> approvedBy;
  std::optional<RulesMoment> approvedAt;
  RulesMoment firstSeen;
  bool operator==(const RulesDeviceFacts&) const = default;
};

// One request the double was sent: the route and the JSON body as the client's encoder writes it
// (empty for a call without a body). Holds sign-in secrets and codes: it stays in memory.
struct RulesRequest {
  std::string method;
  std::string path;
  base::Bytes body;
  bool operator==(const RulesRequest&) const = default;
};

// How the events intake answers.
struct EventsRefuse {
  int status = 0;
  std::string code;
  std::optional<std::int64_t> retryAfter;
  bool operator==(const EventsRefuse&) const = default;
};
struct EventsReject {
  std::set<std::string> names;
  std::string reason;
  bool operator==(const EventsReject&) const = default;
};
struct EventsStore {
  bool operator==(const EventsStore&) const = default;
};
struct EventsAnswerNothing {
  bool operator==(const EventsAnswerNothing&) const = default;
};
using EventsScript = std::variant<EventsRefuse, EventsReject, EventsStore, EventsAnswerNothing>;

// The remote configuration the double serves.
struct ServedConfiguration {
  base::Bytes envelope;
  std::string version;
  bool operator==(const ServedConfiguration&) const = default;
};

// One device approval as the double keeps it. The request token itself is never kept, only its
// digest. On entering `ended` or `delivered` the exchange's values (A, offer, M1, grant) go; the
// public key, the device and the count stay.
struct RulesApproval {
  base::UUID accountID;
  ApprovalState state = ApprovalState::waiting;
  std::int64_t wrongCodes = 0;
  RulesMoment createdAt;
  RulesMoment expiresAt;
  std::optional<std::string> endedReason;  // "expired", "wrong_codes", "cancelled" or "not_me"
  base::Bytes tokenHash;                   // SHA-256 of the request token's text
  ServiceDevice device;
  std::optional<base::Bytes> srpA;
  base::Bytes publicKey;
  std::optional<base::UUID> approver;  // the device whose offer was taken first
  std::optional<ApprovalOffer> offer;
  std::optional<base::Bytes> srpM1;
  std::optional<ApprovalGrant> grant;
  bool operator==(const RulesApproval&) const = default;
};

// A not-me answer the double would have e-mailed: the account's address and the asking device's kind.
struct RulesNotice {
  std::string email;
  std::string deviceKind;
  bool operator==(const RulesNotice&) const = default;
};

// The account key left for the web application under a one-time code.
struct RulesHandover {
  base::UUID accountID;
  base::Bytes sealedAccountKey;
  base::Bytes nonce;
  std::optional<base::UUID> recordID;
  RulesMoment madeAt = {};  // it is redeemed within `RulesWebReading::handoverLifetime` of this
  bool operator==(const RulesHandover&) const = default;
};

}  // namespace tallowmere
