#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Reports/ReportDraftStore.hpp"
#include "core/Reports/ReportsAccount.hpp"
#include "core/Service/ServiceClient.hpp"
#include "packages/formats/Timestamp.hpp"

namespace base {
class MainQueue;
}
namespace marlowgate {
class ConsentLedger;
class Log;
}  // namespace marlowgate

namespace tallowmere {

class ReportTranscriber;

// Delivers submitted problem-report drafts: creates the report, uploads and confirms each
// attachment, writes the report's consent share record, sends the transcript of the spoken
// description and deletes the draft folder. Every step that changes what the service holds is
// written back into the draft at once, so a delivery cut off anywhere resumes where it stopped.
//
// `send` blocks on the network and the disk: it runs on the caller's worker (the composer's) or,
// for `sendWaiting` and the timed retry, where `run` puts it. A second `send` of a draft whose
// delivery runs returns at once. No road sends before the current terms are agreed. The published
// values (phases, counters) may be read from any thread; their observers are told on the main queue.
class ReportSender : public std::enable_shared_from_this<ReportSender> {
 public:
  struct Received {
    std::string supportID;
    bool operator==(const Received&) const = default;
  };
  struct Failed {
    std::string code;
    bool operator==(const Failed&) const = default;
  };
  struct Sending {
    bool operator==(const Sending&) const = default;
  };
  struct WaitingForNetwork {
    bool operator==(const WaitingForNetwork&) const = default;
  };
  struct Ended {
    bool operator==(const Ended&) const = default;
  };
  // Kept on this computer: nothing of the person leaves before the current terms are agreed.
  struct WaitingForTerms {
    bool operator==(const WaitingForTerms&) const = default;
  };
  using Phase = std::variant<Received, Failed, Sending, WaitingForNetwork, Ended, WaitingForTerms>;

  struct Diagnostics {
    int sent = 0;
    int waiting = 0;
    std::optional<marlowgate::Timestamp> lastSentAt;
    std::optional<std::string> lastFailureCode;
    bool operator==(const Diagnostics&) const = default;
  };

  // Cancels the timed work it was given back for.
  using Cancel = std::function<void()>;

  struct Setup {
    ReportDraftStore store;
    std::shared_ptr<ReportsAccount> account;
    std::shared_ptr<ServiceClient> service;
    std::shared_ptr<marlowgate::ConsentLedger> consentLedger;
    std::shared_ptr<marlowgate::Log> log;
    std::function<marlowgate::Timestamp()> now;  // the wall clock with the zone's offset then
    std::shared_ptr<ReportTranscriber> transcriber;
    base::MainQueue* mainQueue = nullptr;
    std::function<void(std::function<void()>)> run;  // a worker for deliveries started here
    // Runs the work after that many seconds on a monotonic clock, unless cancelled first.
    std::function<Cancel(double seconds, std::function<void()>)> after;
  };

  static constexpr double defaultFirstBackoff = 30;
  static constexpr double defaultMostBackoff = 900;

  static std::shared_ptr<ReportSender> make(Setup setup);
  ~ReportSender();

  // One delivery attempt of the draft; blocks. Before the current terms are agreed nothing is
  // sent: the draft waits (`WaitingForTerms`) and goes with `sendWaiting` once they are.
  void send(const base::UUID& clientID);
  // A delivery of every submitted draft of the signed-in account, where `run` puts them; nothing
  // before the current terms are agreed.
  void sendWaiting();

  std::map<base::UUID, Phase> phases() const;
  std::optional<Phase> phase(const base::UUID& clientID) const;
  int sentThisRun() const;
  std::optional<marlowgate::Timestamp> lastSentAt() const;
  std::optional<std::string> lastFailureCode() const;
  // The report the service made of a draft delivered in this run (its id and support id), kept
  // after the draft's folder is gone.
  std::optional<ReportDraft::Sent> sentReport(const base::UUID& clientID) const;
  // Submitted drafts the service does not yet hold whole, of every account, oldest first.
  std::vector<ReportDraft> waiting() const;
  Diagnostics diagnostics() const;

  // Called after every completed delivery pass, on the main queue.
  void setFirstSent(std::function<void()> firstSent);
  void setBackoff(double first, double most);
  double backoff() const;

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

 private:
  explicit ReportSender(Setup setup);

  // No ledger given (tests of delivery alone): nothing waits for the terms.
  bool termsAgreed() const;
  void deliver(ReportDraft& draft);
  bool isGone(const base::UUID& reportID, std::optional<ServiceError>& failure);
  void end(const base::UUID& clientID);
  std::optional<ServiceError> sendWhole(ReportDraft& draft, bool& otherFailure);
  ServiceResult<ReportCreated> create(const ReportDraft& draft);
  void adopt(const ReportCreated& created, ReportDraft& draft);
  void writeLedger(ReportDraft& draft);
  void sendTranscript(ReportDraft& draft);
  void classify(ReportDraft& draft, const std::optional<ServiceError>& failure);
  void scheduleRetry();
  void setPhase(const base::UUID& clientID, Phase phase);
  // The draft is held by the service: its report is kept and its phase is `Received`.
  void received(const ReportDraft& draft);

  Setup setup_;
  base::ChangeNotifier notifier_;
  mutable std::mutex lock_;
  std::map<base::UUID, Phase> phases_;
  std::map<base::UUID, ReportDraft::Sent> sent_;
  int sentThisRun_ = 0;
  std::optional<marlowgate::Timestamp> lastSentAt_;
  std::optional<std::string> lastFailureCode_;
  std::function<void()> firstSent_;
  std::set<base::UUID> running_;
  double firstBackoff_ = defaultFirstBackoff;
  double mostBackoff_ = defaultMostBackoff;
  double backoff_ = defaultFirstBackoff;
  Cancel retry_;
};

}  // namespace tallowmere
