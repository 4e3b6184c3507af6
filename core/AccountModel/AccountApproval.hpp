#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/AccountModel/AccountOutcome.hpp"
#include "core/AccountModel/ApprovalStep.hpp"
#include "core/AccountModel/PendingApprovalRequest.hpp"
#include "core/Service/ServiceClient.hpp"
#include "packages/logging/LogName.hpp"

namespace base {
class SerialQueue;
}  // namespace base

namespace tallowmere {

class AccountModel;
class AccountPartHost;

// Device approval, the account model's part for this computer's devices (`account.approval()`):
// this computer asking one of the account's signed-in computers for the account key, by e-mailed
// code and the six digits that computer shows, and the account's devices as the service lists
// them. Main thread, like the model; its service calls run on the account's queue.
class AccountApproval {
 public:
  using Done = std::function<void(AccountOutcome)>;
  using Finished = std::function<void()>;

  AccountApproval(AccountModel& model, AccountPartHost& host);
  ~AccountApproval();
  AccountApproval(const AccountApproval&) = delete;
  AccountApproval& operator=(const AccountApproval&) = delete;

  // ---- device approval: this computer asking one of the account's computers for the key
  const std::optional<ApprovalStep>& approvalStep() const { return *approvalStep_; }
  // The account's e-mail address: a code goes there and a challenge opens.
  void startApproval(std::string email, Done done);
  // The e-mailed code: the request goes to the account's computers and its status is read every
  // `approvalPollInterval` until it ends.
  void requestApproval(std::string emailCode, Done done);
  // The six digits the approving computer shows; anything else is ignored.
  void typeApprovalCode(std::string code);
  void cancelApproval(Finished finished = {});
  // Forgets an ended or approved step; nothing while a request is under way.
  void clearApprovalStep();
  // The pause between two status reads: returns after the duration, or early once `stop` is
  // requested. The application puts one on the clock that counts through sleep in its place.
  using Pause = std::function<void(std::chrono::nanoseconds, std::stop_token)>;
  Pause approvalPause;
  std::chrono::nanoseconds approvalPollInterval = std::chrono::seconds(2);

  // ---- the account's devices
  // As last read from the service, in its order (at launch, as a launch before kept them); none
  // before the first read and after the end.
  const std::optional<std::vector<AccountDevice>>& devices() const { return *devices_; }
  // When the list shown was read from the service.
  const std::optional<std::chrono::system_clock::time_point>& devicesReadAt() const { return *devicesReadAt_; }
  // The last read could not reach the service (no answer, or a status of 500 or above): the list
  // shown is the one read at `devicesReadAt`. A read that reaches it clears this.
  bool devicesUnreached() const { return *devicesUnreached_; }
  // None without an account or when the read fails (the list read before stays). A list read is
  // kept in the secret store for the next launch.
  void loadDevices(std::function<void(std::optional<std::vector<AccountDevice>>)> answer);
  // At launch, with the session restored: the list a launch before kept for this account.
  void restoreDevices(const base::UUID& accountID);
  // Ends every session of the device; this computer's own id is passed on like any other.
  void signOutDevice(base::UUID id, Done done);

  // ---- what the account model tells it
  // The model's queue is closed: a pause under way ends at once, and no check starts after it.
  void endPauses();
  // The account ended here (its kept list goes with the session's items).
  void forgetDevices();

 private:
  // One status read and what follows from it; on the account's queue.
  using PendingRequest = PendingApprovalRequest;
  void checkApproval();
  void proveApproval(const PendingRequest& pending, const ApprovalStatus& status);
  void postProof(const PendingRequest& pending, const ApprovalStatus& status, const base::Bytes& m1);
  void completeApproval(const ApprovalStatus& status, const PendingRequest& pending);
  // Main thread.
  void pollApproval();
  void stopApprovalPoll();
  struct PollPause {
    Pause pause;
    std::chrono::nanoseconds interval;
  };
  void scheduleApprovalCheck(std::stop_token stop, const PollPause& pause);
  void endApproval(ApprovalEnding ending, marlowgate::LogCode code);
  bool isCurrentApproval(const base::UUID& id) const { return approval_ && approval_->ticket.id == id; }

  AccountModel& model_;
  AccountPartHost& host_;
  base::Observed<std::optional<ApprovalStep>> approvalStep_;
  base::Observed<std::optional<std::vector<AccountDevice>>> devices_;
  base::Observed<std::optional<std::chrono::system_clock::time_point>> devicesReadAt_;
  base::Observed<bool> devicesUnreached_;
  // When the kept list was last written; the list is written again once this long has passed.
  std::optional<std::chrono::system_clock::time_point> keptAt_;
  static constexpr std::chrono::minutes keptAtMost{5};
  std::optional<PendingRequest> approval_;
  std::stop_source approvalPoll_;
  // The pauses of the status poll, so that they never hold up the account's queue.
  std::unique_ptr<base::SerialQueue> approvalPauses_;
};

}  // namespace tallowmere
