#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Observed.hpp"
#include "base/QueueDeclarations.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ApprovalApprover.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountQueue.hpp"
#include "core/Events/EventWords.hpp"

namespace tallowmere {

// The approving side of device approval on a computer signed in with its records open: it
// long-polls the service for requests of new computers, gives each a fresh six-digit code and an
// offer, shows it (`shown`, one approval window each), follows its status every `pollInterval`,
// checks the new computer's proof and answers with the sealed account key or a wrong code. The
// person may answer "not me". Nothing is stored: `stop` forgets everything.
//
// A main-thread model. The long poll runs on a queue of its own, and a stop ends its hold at once
// (the request is cancelled), so that its end, which waits for that queue, never waits out the
// service's hold and leaves no thread behind; every other call of the service
// runs on a second one, one request after another, and the pauses between rounds on a third. A
// generation counter, raised by every start and stop, drops work begun before. It goes right
// before its account model, and its end closes the account's queue (`AccountModel::close`), so
// that a call of its own waiting inside the account for the main thread does not hold it up.
class ApprovalWatcher {
 public:
  struct Shown {
    enum class Phase { waiting, approved, refused };
    base::UUID id;
    std::string deviceKind;
    std::optional<std::string> deviceModel;  // none when the new computer sent no usable name
    std::chrono::system_clock::time_point requestedAt;
    std::string code;
    Phase phase = Phase::waiting;
    bool operator==(const Shown&) const = default;
  };

  ApprovalWatcher(std::shared_ptr<AccountModel> account, base::MainQueue& mainQueue);
  ~ApprovalWatcher();
  ApprovalWatcher(const ApprovalWatcher&) = delete;
  ApprovalWatcher& operator=(const ApprovalWatcher&) = delete;

  base::ChangeNotifier& changeNotifier() { return notifier_; }
  const std::vector<Shown>& shown() const { return *shown_; }
  bool isRunning() const { return *isRunning_; }

  // Taken by `start`, with the account's `approvalPause`.
  std::chrono::nanoseconds pollInterval = std::chrono::seconds(2);
  std::int64_t longPollSeconds = 25;

  // Only while the account is signed in with its records open, its key and session here.
  void start();
  void stop();
  // The person at this computer says the request is not theirs; the entry stays, refused.
  void notMe(const base::UUID& id);
  // Closes an entry (once approved or refused).
  void dismiss(const base::UUID& id);

 private:
  struct OwedApproval {
    ApprovalGrant grant;
  };
  struct OwedWrongCode {
    bool ended = false;
  };
  using Owed = std::variant<OwedApproval, OwedWrongCode>;
  struct Key {
    AccountKey accountKey;
    base::UUID accountID;
  };

  // On the listening queue.
  // What a run of the watcher was started with, taken on the main thread.
  struct Pace {
    AccountApproval::Pause pause;
    std::chrono::nanoseconds pollInterval;
    std::int64_t longPollSeconds;
  };
  void listen(std::uint64_t generation, std::stop_token stop, Pace pace);
  void offer(const PendingApproval& pending, std::uint64_t generation);
  // On the answering queue: one look at every followed request, then a pause.
  void round(std::uint64_t generation, std::stop_token stop, const Pace& pace);
  void watch(const base::UUID& id, std::uint64_t generation);
  void check(const base::UUID& id, const ApprovalStatus& status, std::uint64_t generation);
  void settle(const base::UUID& id, std::uint64_t generation);
  // A copy of the entry under the id, read on the main thread; none once it is gone or the watch
  // has moved past `generation`.
  template <typename Value>
  std::optional<Value> heldEntry(const std::map<base::UUID, Value>& entries, const base::UUID& id,
                                 std::uint64_t generation);
  void offerAgain(const base::UUID& id, std::uint64_t generation);
  // Main thread.
  void startRound();
  void close(const base::UUID& id);
  void setPhase(const base::UUID& id, Shown::Phase phase);
  std::optional<Shown::Phase> phaseOf(const base::UUID& id) const;
  bool accountAllows() const;
  void logUnreachable() const;
  void recordAnswer(usage::ApprovalAnswerWord answer) const;

  std::shared_ptr<AccountModel> account_;
  base::MainQueue& mainQueue_;
  base::ChangeNotifier notifier_;
  base::Observed<std::vector<Shown>> shown_{notifier_};
  base::Observed<bool> isRunning_{notifier_, false};

  std::optional<Key> key_;
  std::map<base::UUID, ApprovalApprover> approvers_;
  std::map<base::UUID, Owed> owed_;
  std::set<base::UUID> known_;
  std::set<base::UUID> watching_;
  bool roundRunning_ = false;
  std::uint64_t generation_ = 0;
  Pace pace_;
  std::stop_source stop_;

  std::unique_ptr<base::SerialQueue> pauses_;
  AccountQueue answering_;
  AccountQueue listening_;
};

}  // namespace tallowmere
