#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "base/Clock.hpp"
#include "core/Diagnostics/CrashReportSending.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceReports.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class CrashReportStore;

// Delivers the waiting crash, hang and stall reports to the service, one request at a time,
// oldest first, while the person allows crash reporting. A drain goes on until the store is empty
// or a send fails; after a failure it waits as long as the service asked ("Retry-After") or by a
// capped exponential back-off with a random stretch, and starts again at once when the network
// returns or consent is given again. Reports refused with 400 or 413 are dropped; withdrawn
// consent, or an account that answers that reporting is off, empties the store; reports kept
// before the person answered at all wait (`mayWait`). Nothing leaves
// before the person has agreed to the terms: until then the reports wait in the store, and a
// `consentChanged` after the agreement starts the drain.
//
// At most one drain runs at a time: a kick while one runs does nothing. Drains run where `run`
// puts them (the program: a background queue, since every send blocks on the network); the timed
// retry runs through `after`. The counters may be read from any thread.
class CrashReportSender final : public CrashReportSending, public std::enable_shared_from_this<CrashReportSender> {
 public:
  using Call = std::function<ServiceResult<DiagnosticsAnswer>(const std::string& accessToken)>;

  struct Setup {
    std::shared_ptr<CrashReportStore> store;
    std::shared_ptr<ServiceClient> service;  // only its diagnostics call is used
    std::function<bool()> consent;           // "crash_reporting" allowed now
    std::function<bool()> signedIn;          // an account session exists
    // Runs the call with the account's access token (refreshing it once after a 401).
    std::function<ServiceResult<DiagnosticsAnswer>(const Call&)> authorize;
    std::function<void()> accountTurnedOff;
    std::shared_ptr<marlowgate::Log> log;
    std::shared_ptr<base::Clock> clock;
    std::function<void(std::function<void()>)> run;                    // where a drain runs
    std::function<void(double seconds, std::function<void()>)> after;  // a timed retry
    std::function<double()> random;                                    // in [0, 1)
    std::function<bool()> termsAgreed;  // the current terms agreed; none given: nothing waits for them
    // Without consent, whether the reports may still wait (the person has not answered yet); none
    // given or false: they are deleted.
    std::function<bool()> mayWait;
  };

  struct Sent {
    bool operator==(const Sent&) const = default;
  };
  struct Refused {
    int status = 0;
    bool operator==(const Refused&) const = default;
  };
  struct Kept {
    double waitSeconds = 0;
    bool operator==(const Kept&) const = default;
  };
  struct NothingToSend {
    bool operator==(const NothingToSend&) const = default;
  };
  struct NotAllowed {
    bool operator==(const NotAllowed&) const = default;
  };
  struct TurnedOffByAccount {
    bool operator==(const TurnedOffByAccount&) const = default;
  };
  struct AwaitingTerms {
    bool operator==(const AwaitingTerms&) const = default;
  };
  using Outcome = std::variant<Refused, Kept, NothingToSend, NotAllowed, Sent, TurnedOffByAccount, AwaitingTerms>;

  static constexpr double longestBase = 21600;  // six hours

  // Made shared: drains and timed retries hold it weakly.
  static std::shared_ptr<CrashReportSender> make(Setup setup);

  void start() override;  // a first drain, once
  void kick();            // a drain unless one runs
  void reportAdded() override { kick(); }
  void networkReturned();          // forgets the wait, then kicks
  void consentChanged() override;  // off: every report goes; on: the back-off starts afresh
  void settle();                   // returns once no drain runs

  // Sends the oldest waiting report.
  Outcome sendOnce();

  int sentSinceLaunch() const override;
  std::optional<base::Clock::WallTime> lastSentAt() const override;
  int waiting() const;
  int droppedSinceLaunch() const;

 private:
  explicit CrashReportSender(Setup setup);
  void drain();
  bool waitingAhead() const;  // under the lock
  // Consent is not given: the store empties, unless its reports may wait for the person's answer.
  void dropUnlessWaiting();
  Outcome failed(const ServiceError& error);

  Setup setup_;
  mutable std::mutex lock_;
  std::condition_variable settled_;
  bool started_ = false;
  bool draining_ = false;
  int sent_ = 0;
  std::optional<base::Clock::WallTime> lastSentAt_;
  int failures_ = 0;
  std::optional<base::Clock::WallTime> waitUntil_;
};

}  // namespace tallowmere
