#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Listeners.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

// How the interface and the application model read and change the person's consents. It keeps no
// copy of its own: every value is read from the ledger when asked, and every change is records
// appended to it. Main thread only; the ledger's notifications come back through the main queue.
//
// A change that could not be written is answered as that failure (the ledger does not count it),
// so the interface can say so. Defaults are written only over a consent file that was read whole:
// a file this program cannot read, or one that lost lines, never has usage turned back on by them.
class ConsentModel {
 public:
  using Result = std::expected<void, marlowgate::FormatFailure>;
  using Date = base::Clock::WallTime;

  static constexpr std::int64_t tallowmereWordsVersion = 1;
  static constexpr std::string_view openAIRecipient = "openai";
  static constexpr std::string_view throughTallowmereRecipient = "openai_through_tallowmere";

  struct Dependencies {
    std::shared_ptr<marlowgate::ConsentLedger> ledger;
    std::shared_ptr<const base::Clock> clock;
    base::MainQueue* mainQueue = nullptr;
    std::string appVersion;
    // Record the usage events "usage_reporting_turned_off" and "terms_accepted".
    std::function<void()> usageReportingTurnedOff;
    std::function<void(std::int64_t termsVersion, std::int64_t policyVersion)> termsAcceptedEvent;
  };

  explicit ConsentModel(Dependencies dependencies);
  ~ConsentModel();
  ConsentModel(const ConsentModel&) = delete;
  ConsentModel& operator=(const ConsentModel&) = delete;

  // Told on the main thread inside the command.
  base::Listeners<bool, marlowgate::ChangedBy> usageTurned;  // on, and who turned it
  base::Listeners<> transcriptionConsentChanged;
  base::Listeners<bool> tallowmereTranscriptionTurned;  // on

  base::ChangeNotifier& changeNotifier() { return notifier_; }
  int changes() const { return changes_; }

  // Records usage and crash reporting "default_on" once the current terms are accepted (here, or
  // taken over from the account), and never before: until then the ledger allows neither.
  [[nodiscard]] Result recordDefaultsIfNeeded();
  [[nodiscard]] Result turnUsage(bool on, bool signedIn);
  [[nodiscard]] Result followAccount(bool usage, bool atSignIn);
  void accountEnded();
  [[nodiscard]] Result acceptTerms();
  [[nodiscard]] Result setOpenAI(bool on);
  [[nodiscard]] Result setTallowmereTranscription(bool on);
  [[nodiscard]] Result setSync(bool on);

  bool termsAccepted() const;
  std::optional<Date> earlierAcceptance() const;
  bool usageOn() const;
  std::optional<Date> usageOffSince() const;
  std::optional<marlowgate::ConsentRecord> usageRecord() const;
  std::optional<marlowgate::ConsentRecord> syncRecord() const;
  std::optional<marlowgate::ConsentRecord> openAIRecord() const;
  std::optional<marlowgate::ConsentRecord> tallowmereRecord() const;
  bool openAIAllowed() const;
  bool tallowmereAllowed() const;
  std::vector<marlowgate::ShareRecord> shares() const;

  std::optional<bool> accountUsage() const { return accountUsage_; }
  void setAccountUsage(std::optional<bool> value);
  std::optional<bool> signInDiffered() const { return signInDiffered_; }
  void setSignInDiffered(std::optional<bool> value);

  // Whether the current terms and policy were agreed on this computer: usage events from before
  // that are neither kept nor sent. Callable from any thread.
  static bool termsAgreed(const marlowgate::ConsentLedger& ledger);
  // Whether usage events may leave the computer now: the terms agreed and usage reporting allowed
  // (the default "on" a first launch writes counts only once the terms are agreed).
  static bool usageMaySend(const marlowgate::ConsentLedger& ledger);
  // Whether crash, hang and stall reports may be kept on this computer now: crash reporting is
  // allowed, or the person has not answered yet (no answer in a consent file read whole, before
  // the terms are agreed), so that what a first run caught waits, within the store's bound, for
  // their choice. Keeping is not sending: that waits for the terms and the consent.
  static bool crashReportsMayWait(const marlowgate::ConsentLedger& ledger);

  // Builders of the share records of audio sent for transcription and of a problem report sent.
  // Callable from any thread.
  static Result recordTranscriptionShare(marlowgate::ConsentLedger& ledger, double seconds,
                                         const marlowgate::Timestamp& at, bool throughTallowmere,
                                         std::optional<std::string> reference);
  static Result recordReportShare(marlowgate::ConsentLedger& ledger, std::string supportID,
                                  std::optional<double> recordingSeconds, std::int64_t pictures, bool hasText,
                                  std::int64_t wordsVersion, const marlowgate::Timestamp& at);

 private:
  [[nodiscard]] Result record(const marlowgate::PurposeID& purpose, marlowgate::ConsentState state,
                              marlowgate::ChangedBy by, std::optional<std::int64_t> wordsVersion = std::nullopt);
  [[nodiscard]] Result recordUsage(bool on, marlowgate::ChangedBy by);
  // This machine's own usage answer, failing closed when the file could not be trusted.
  bool machineUsage() const;
  // The newest record of the purpose, and the ledger with it, already give this answer.
  bool answered(const std::optional<marlowgate::ConsentRecord>& newest, const marlowgate::PurposeID& purpose,
                bool on) const;
  marlowgate::Timestamp now() const;
  // The acceptance of the current terms and policy, when there is one.
  std::optional<marlowgate::TermsRecord> currentAcceptance() const;
  void ledgerChanged();
  void changed();

  Dependencies dependencies_;
  base::ChangeNotifier notifier_;
  int changes_ = 0;
  std::optional<bool> accountUsage_;
  std::optional<bool> signInDiffered_;
  std::shared_ptr<ConsentModel*> self_;
};

}  // namespace tallowmere
