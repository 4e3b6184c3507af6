#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/AccountModel/AccountOutcome.hpp"
#include "core/Service/ServiceClient.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace tallowmere {

struct AccountKey;
class AccountLocalItems;
class AccountQueue;
class TallowmereEvent;
struct AccountSession;
struct AppEnvironment;

// What the account model lends the parts that carry out its work (`AccountRecoveryKey`,
// `AccountApproval`, `AccountSync`, `AccountWeb`): its queue, the session's keeping, the pending
// code challenge and the service steps the parts share with the model's own operations. The model
// hands itself to each part as this when it makes it; everything else a part reads (the state, the
// session, the account key, signed-in calls), it reads through the model's public members. Main
// thread, except where a member says otherwise.
class AccountPartHost {
 public:
  // Where the account's operations run; any thread.
  virtual AccountQueue& queue() = 0;
  virtual base::MainQueue& mainQueue() const = 0;
  virtual AppEnvironment& partEnvironment() = 0;
  virtual marlowgate::Log& log() const = 0;
  virtual void record(const TallowmereEvent& event) const = 0;

  // The session as the keyring keeps it: stored, then shown.
  virtual void storeAndSet(const AccountSession& session) = 0;
  // The facts of a keys answer: the recovery key's, and the kinds of key copy the session holds.
  virtual void note(const ServiceKeys& keys) = 0;
  // What the keyring holds of the account besides the session (the pending recovery key).
  virtual AccountLocalItems& localItems() = 0;
  // Whether the account's key is in the keyring.
  virtual bool keyPresent() const = 0;

  // A flow by e-mailed code: its challenge and the address the code went to (main thread), and its
  // first step (off the main thread, as `AccountModel` runs it for a password reset).
  virtual std::optional<base::UUID>& challengeID() = 0;
  virtual void setCodeEmail(std::optional<std::string> email) = 0;
  virtual AccountOutcome startCodeChallenge(
      const std::string& email, const std::function<ServiceResult<base::UUID>(const std::string&)>& start) = 0;

  // Off the main thread: the steps of taking a session the service gave.
  virtual void dropServiceSession(const ServiceSession& session) = 0;
  virtual bool keepAccountKey(const base::UUID& accountID, const AccountKey& key) const = 0;
  virtual ServiceDevice thisDevice() const = 0;

 protected:
  ~AccountPartHost() = default;
};

}  // namespace tallowmere
