#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace tallowmere {

class RuleKnobs;

// The service's rules for sessions, failed secrets and one-time codes, as the double keeps them:
// token forms and lifetimes, how many tries an address gets and how long it must then wait. Every
// routine runs inside the critical section of the operation that uses it (the double's lock is
// held by the caller); none takes a lock, logs, or calls out.
class AccountRules {
 public:
  static constexpr std::int64_t accessSeconds = 900;
  static constexpr std::int64_t sessionChainSeconds = 15'552'000;  // 180 days from sign-in
  static constexpr std::int64_t failureWindowSeconds = 900;
  static constexpr std::int64_t longestFailureWait = 900;
  static constexpr std::int64_t codesPerHour = 5;
  static constexpr std::int64_t codeSendWindowSeconds = 3600;
  static constexpr std::int64_t codeSeconds = 600;
  static constexpr std::int64_t triesPerChallenge = 5;
  static constexpr std::int64_t wrongCodesBeforeBlock = 10;
  static constexpr std::int64_t wrongCodeWindowSeconds = 86'400;
  static constexpr std::int64_t blockSeconds = 86'400;

  AccountRules(RulesTables& tables, const RuleKnobs& knobs, const RulesClock& now)
      : tables_(tables), knobs_(knobs), now_(now) {}

  // A new session for the device; the device's earlier session in the account goes. The session
  // names the device by `deviceIDFor`, so nothing of another account is ended or moved.
  ServiceSession makeSession(const base::UUID& accountID, const ServiceDevice& device, bool locked);
  // The id a device that calls itself `asked` has in the account: its own while no other account
  // holds it; else an id of the account's own for it, the same at every sign-in. A device id is
  // written in every object row, so anyone may know another account's: an id belongs to the first
  // account that used it and no other can take it over.
  base::UUID deviceIDFor(const base::UUID& accountID, const base::UUID& asked) const;

  // The account and session behind an access token. `lockedToo` admits a locked session of an
  // account whose password copy is stale. The pointers are valid until the tables change.
  struct Found {
    RulesAccount* account = nullptr;
    RulesSession* session = nullptr;
  };
  ServiceResult<Found> account(const std::string& accessToken, bool lockedToo);
  // Who calls with the access token whose `tokenDigest` is given, checked as `account` checks it,
  // reading the tables only: a data-side call reaches no account or session row for a change, so
  // its keeper has none of them to write.
  struct Caller {
    base::UUID accountID;
    base::UUID deviceID;
    bool operator==(const Caller&) const = default;
  };
  ServiceResult<Caller> callerWithDigest(const std::string& accessDigest, bool lockedToo) const;

  // Removes every session of the account but the one under `keep`.
  void endOtherSessions(const base::UUID& accountID, const std::optional<std::string>& keep);

  // The current sign-in secret of the address, counted as a failure when wrong.
  ServiceDone checkCurrentSecret(const std::string& email, const std::optional<base::Bytes>& secret);
  // The same for an account whose records are open: while its password copy is stale it is
  // refused 403 "keys.records_locked", and no secret is tried.
  ServiceDone checkOpenAccountSecret(const RulesAccount& account, const std::optional<base::Bytes>& secret);
  // The account under the address whose `digest` is the secret's, else refused with `refusal` (a
  // status and its code): an unknown address and a wrong secret get the same answer and both
  // count as a failure, which a right secret forgets. While the address must wait after failures
  // it is refused 429 with `waitingCode`.
  struct Refusal {
    int status;
    std::string code;
  };
  ServiceResult<RulesAccount*> accountWithSecret(const std::string& email, const base::Bytes& secret,
                                                 base::Bytes RulesAccount::*digest, const std::string& waitingCode,
                                                 const Refusal& refusal);
  // Refuses 429 with `code` and the seconds left while the address must wait after failures.
  ServiceDone checkNotWaiting(const std::string& email, const std::string& code);
  void noteFailure(const std::string& email);

  bool codeLimitReached(const std::string& email, const std::string& purpose);
  ServiceDone refuseBlockedCode(const std::string& email, const std::string& purpose);
  void noteWrongCode(const std::string& email, const std::string& purpose);

  // A new challenge with its code. The caller tells `codeSent` once the lock is released.
  struct SentCode {
    base::UUID challengeID;
    std::string email;
    std::string purpose;
    std::string code;
  };
  ServiceResult<SentCode> sendCode(const std::string& email, const std::string& purpose);
  // Spends a right code once and answers the challenge's address.
  ServiceResult<std::string> checkCode(const base::UUID& challengeID, const std::string& code,
                                       const std::string& purpose);

  RulesAccount* accountWithID(const base::UUID& accountID);

 private:
  // The email the account of this id is kept under (reading the table only), if any account has it.
  const std::string* emailOfAccount(const base::UUID& accountID) const;
  bool secretMatches(const base::Bytes& secret, const base::Bytes& digest) const;
  RulesMoment now() const { return now_(); }

  RulesTables& tables_;
  const RuleKnobs& knobs_;
  const RulesClock& now_;
};

// 32 random bytes as unpadded base64url (43 characters).
std::string rulesToken();
// SHA-256 of the bytes.
base::Bytes rulesDigest(base::ByteView bytes);
// What the tables keep of a bearer token (an access or refresh token, a recovery token, a
// hand-over code, a part's or a report attachment's address): the lower-case hex SHA-256 of its
// text, under which it is looked up. The token itself is kept nowhere, so a copy of the tables (a
// backup of the store) signs no one in.
std::string tokenDigest(std::string_view token);
// Whether the text can be an address the service mails: 3 to 254 bytes (the longest a mail path
// carries) with an "@" between a local part and a domain, and no control character or space. The
// front reads no other address, so none of any length reaches a table, a code line or a log.
bool plausibleEmail(std::string_view email);
inline constexpr std::size_t mostEmailBytes = 254;
// The full lower-case mapping of an address; nothing trimmed.
std::string lowercasedEmail(const std::string& email);
// "<e-mail>|<purpose>".
std::string addressPurposeKey(const std::string& email, const std::string& purpose);
// Whole seconds from `now` until `later`, rounded up.
std::int64_t secondsLeft(RulesMoment now, RulesMoment later);
std::unexpected<ServiceError> rulesRefusal(int status, std::string code,
                                           std::optional<std::int64_t> seconds = std::nullopt);
std::unexpected<ServiceError> rulesUnreachable();

}  // namespace tallowmere
