#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/AccountService.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/AccountDeskHost.hpp"
#include "core/ServiceRules/RulesPart.hpp"

namespace tallowmere {

// The double's accounts as tests see and change them: codes, keys and sessions, the usage
// setting, devices, terms accepted on the web and transcription seconds. E-mail arguments are
// lowercased; an address without an account gives the empty answer.
class RulesAccounts final : public RulesPart, public AccountService {
 public:
  RulesAccounts(RulesGate& gate, AccountDeskHost& host) : RulesPart(gate), host_(host) {}

  // The service's calls: sign-up, sign-in, refresh and sign-out; keys, password and recovery; the account's deletion.
  using AccountService::deleteAccount;
  ServiceResult<base::UUID> signUpStart(const std::string& email) override;
  ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID) override;
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override;
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override;
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                 const ServiceDevice& device) override;
  ServiceResult<ServiceSession> refresh(const std::string& refreshToken) override;
  ServiceDone signOut(const std::string& accessToken) override;
  ServiceResult<ServiceKeys> keys(const std::string& accessToken) override;
  ServiceDone replacePassword(const std::string& accessToken, const NewPassword& password,
                              const std::optional<std::string>& recoveryToken,
                              const std::optional<base::Bytes>& currentSignInSecret) override;
  ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) override;
  ServiceResult<ServiceSession> recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                                                 const ServiceDevice& device) override;
  ServiceResult<base::UUID> passwordResetStart(const std::string& email) override;
  ServiceDone passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                    const base::Bytes& signInSecret, const base::Bytes& salt,
                                    const KDFParameters& kdf) override;
  ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                            const std::vector<AccountDeletionSeal>& accountSeals,
                            const std::optional<std::string>& sealedAt) override;
  ServiceDone proveCurrentPassword(const std::string& accessToken, const base::Bytes& currentSignInSecret) override;
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                  const NewRecoveryKey& recoveryKey) override;
  ServiceDone storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) override;

  // The terms accepted on the web site by the account under the address exactly as written.
  void acceptTermsOnTheWeb(const std::string& email, std::int64_t termsVersion, std::int64_t policyVersion,
                           RulesMoment at);
  // The code of the address's live challenge (any purpose) that expires last.
  std::optional<std::string> latestCode(const std::string& email) const;
  bool hasAccount(const std::string& email) const;
  std::optional<base::UUID> accountID(const std::string& email) const;
  std::optional<std::pair<KeyCopy, KeyCopy>> copies(const std::string& email) const;  // password, recovery
  std::optional<SealedBytes> recoveryKeyCopy(const std::string& email) const;
  std::optional<base::Bytes> recoveryHash(const std::string& email) const;
  void dropRecoveryKeyCopy(const std::string& email);
  // Sessions of the account, expired access tokens included.
  std::int64_t liveSessions(const std::string& email) const;
  // Everything the account's record holds of keys and secrets, one after the other: to show that no
  // password or key reaches the service in the clear.
  base::Bytes storedBytes(const std::string& email) const;
  void expireSessions(const std::string& email);
  void setDisabled(const std::string& email, bool disabled);
  std::optional<bool> usageReportingOf(const std::string& email) const;
  void setUsageReportingOf(const std::string& email, bool on);
  // The devices of the address's account: kind, local user and install, in no set order.
  struct DeviceRow {
    std::string kind;
    std::optional<base::UUID> localUserID;
    std::optional<base::UUID> installID;
    bool operator==(const DeviceRow&) const = default;
  };
  std::vector<DeviceRow> deviceRows(const std::string& email) const;
  // Transcription seconds the address's account used this month; every account starts afresh.
  std::int64_t transcriptionSeconds(const std::string& email) const;
  void startTranscriptionMonth();

  // Both settings of the account in one read: the front's answer to "GET /v1/account/settings",
  // which the usage and the report e-mail calls share.
  struct AccountSettings {
    bool usageReporting = true;
    bool reportEmails = false;
    bool operator==(const AccountSettings&) const = default;
  };
  ServiceResult<AccountSettings> accountSettings(const std::string& accessToken);

 private:
  AccountDeskHost& host_;
};

}  // namespace tallowmere
