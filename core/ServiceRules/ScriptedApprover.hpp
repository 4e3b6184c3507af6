#pragma once

#include <atomic>
#include <map>
#include <string>

#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ApprovalApprover.hpp"

namespace tallowmere {

// A signed-in computer the double plays itself, so that a new computer's side of device approval
// runs end to end without a second computer: installed on the double (`setScriptedApprover`), it
// offers on every request as soon as it is made or retried, checks every proof as soon as it is
// sent, and approves with the account key sealed for the new computer or counts a wrong code. With
// `refuses` set it answers every request as not the person's.
class ScriptedApprover {
 public:
  ScriptedApprover(AccountKey accountKey, std::string code)
      : accountKey_(std::move(accountKey)), code_(std::move(code)), deviceID_(base::UUID::random()) {}

  const AccountKey& accountKey() const { return accountKey_; }
  const std::string& code() const { return code_; }
  const base::UUID& deviceID() const { return deviceID_; }

  // Read by the double's own threads while its creator may set it: an atomic, so never a race.
  bool refuses() const { return refuses_.load(); }
  void setRefuses(bool refuses) { refuses_.store(refuses); }

  // The approving half of each request's exchange. Only the double touches it, with its lock held.
  std::map<base::UUID, ApprovalApprover>& approvers() { return approvers_; }

 private:
  AccountKey accountKey_;
  std::string code_;
  base::UUID deviceID_;
  std::atomic<bool> refuses_ = false;
  std::map<base::UUID, ApprovalApprover> approvers_;
};

}  // namespace tallowmere
