#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceDouble/DoubleDataRecords.hpp"
#include "core/ServiceDouble/DoubleRecords.hpp"
#include "core/ServiceDouble/DoubleState.hpp"

namespace tallowmere {

class AccountRules;

// The maker's service in memory, for tests and debug builds: accounts, sessions, one-time codes,
// sealed keys, recovery, password rules, intake of events and crash reports, and account deletion,
// with the service's own refusals, limits and lifetimes. Knobs inject faults; inspection calls
// show what it holds and what it was sent. See README.md.
//
// One non-recursive lock guards everything. Every service call first logs its request (and fails
// there while `unreachable` is on), then runs its checks and changes as one critical section.
// Nothing waits while holding the lock, and no callback is called with it held.
class FakeService final : public ServiceClient {
 public:
  explicit FakeService(DoubleClock now);
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;
  ~FakeService() override;

  using ServiceClient::deleteAccount;

  // Sign-up, sign-in, refresh and sign-out.
  ServiceResult<base::UUID> signUpStart(const std::string& email) override;
  ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID) override;
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override;
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override;
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                 const ServiceDevice& device) override;
  ServiceResult<ServiceSession> refresh(const std::string& refreshToken) override;
  ServiceDone signOut(const std::string& accessToken) override;

  // Keys, password and recovery.
  ServiceResult<ServiceKeys> keys(const std::string& accessToken) override;
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                  const NewRecoveryKey& recoveryKey) override;
  ServiceDone storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) override;
  ServiceDone proveCurrentPassword(const std::string& accessToken, const base::Bytes& currentSignInSecret) override;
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

  // Configuration, the account's usage setting, events and crash reports.
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& entityTag) override;
  ServiceResult<bool> usageReporting(const std::string& accessToken) override;
  ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on) override;
  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                         const EventBatch& batch) override;
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& accessToken) override;

  // Deleting the signed-in account, with a deletion seal per sharing partner.
  ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                            const std::vector<AccountDeletionSeal>& accountSeals,
                            const std::optional<std::string>& sealedAt) override;

  // The transcription allowance and transport come with the double's data side; until then they
  // answer as a service that cannot be reached.
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& accessToken) override;
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  // The largest events and diagnostics request bodies taken.
  static constexpr std::size_t eventsBodyLimit = 262'144;
  static constexpr std::size_t diagnosticsBodyLimit = 262'144;

  // Knobs, read and written under the lock. `change` runs with the lock held: it must not call
  // the double.
  DoubleKnobs knobs() const;
  void changeKnobs(const std::function<void(DoubleKnobs&)>& change);

  // Inspection. E-mail arguments are lowercased; an address without an account gives the empty
  // answer.
  std::vector<DoubleRequest> requests() const;
  std::vector<marlowgate::JSONObject> storedEvents() const;
  std::vector<base::Bytes> sentEventBodies() const;
  std::vector<CrashReport> storedCrashReports() const;
  std::vector<base::Bytes> sentDiagnosticsBodies() const;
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
  void setClock(DoubleClock now);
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

  // While one lives, the calls made on its thread log these bytes as their body in place of their
  // own encoding: the loopback front hands on what the client actually sent.
  class ClientBody {
   public:
    explicit ClientBody(const base::Bytes& body);
    ~ClientBody();
    ClientBody(const ClientBody&) = delete;
    ClientBody& operator=(const ClientBody&) = delete;

   private:
    const base::Bytes* previous_;
  };

  // Everything the double holds, copied under the lock.
  struct Snapshot {
    DoubleTables tables;
    DoubleDataTables data;
  };
  Snapshot snapshot() const;
  // For tests: puts records in place that no operation of the double makes yet (shares,
  // agreements, objects, approvals). Runs with the lock held.
  void seed(const std::function<void(DoubleTables&, DoubleDataTables&)>& change);

 private:
  // Waits `answerDelay` before a slow operation is logged; never with the lock held.
  void answerDelay();
  // Logs the request with its body as the client writes it; fails while `unreachable` is on.
  ServiceDone take(const char* method, std::string path, const std::optional<marlowgate::JSONObject>& body);
  // `take`, answering the body as logged.
  ServiceResult<base::Bytes> takeBody(const char* method, std::string path,
                                      const std::optional<marlowgate::JSONObject>& body);
  // The session and code rules over the tables; only with the lock held.
  AccountRules rules();
  // Tells `codeSent` of a code, with the lock released.
  void tellCodeSent(const std::string& email, const std::string& code);
  const DoubleAccount* accountAt(const std::string& email) const;
  // Removes the account and everything tied to it; the caller has checked the request.
  void removeAccount(const DoubleAccount& account, const std::optional<PairSeals>& seals);

  mutable std::mutex lock_;
  DoubleClock now_;
  DoubleKnobs knobs_;
  DoubleTables tables_;
  DoubleDataTables data_;
};

}  // namespace tallowmere
