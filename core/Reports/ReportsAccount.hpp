#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceError.hpp"

namespace tallowmere {

// What the report parts need of the account: whose session it is, whether its records are
// locked, and signed-in calls. The account model implements it; until it does, `NoReportsAccount`
// stands in and every report surface behaves as signed out. Safe from any thread: the calls run
// on the report parts' workers.
class ReportsAccount {
 public:
  struct Session {
    base::UUID accountID;
    std::string email;
    bool operator==(const Session&) const = default;
  };
  using Call = std::function<ServiceDone(const std::string& accessToken)>;

  virtual ~ReportsAccount() = default;

  virtual std::optional<Session> session() const = 0;
  // Signed in, with the account's records locked on this computer.
  virtual bool recordsLocked() const = 0;
  // Runs the call with the current access token; renews it once after a 401 and runs it again.
  // Without a session: refused 401 "account.session_expired", and the call never runs.
  virtual ServiceDone authorized(const Call& call) = 0;
  // Reads the account's keys again and sets whether the records are locked. Blocks; never fails.
  virtual void readRecordsLock() = 0;
  // Tells the observer on the main queue after the session or the lock changed; an account that
  // never changes tells nothing.
  [[nodiscard]] virtual base::Observation observe(std::function<void()>) { return {}; }

  // `authorized` for a call with a result.
  template <typename T, typename Body>
  ServiceResult<T> authorizedResult(Body&& body) {
    std::optional<ServiceResult<T>> result;
    auto done = authorized([&](const std::string& token) -> ServiceDone {
      result = body(token);
      if (!*result) return std::unexpected(result->error());
      return {};
    });
    if (!done) return std::unexpected(done.error());
    return std::move(*result);
  }
};

// No account on this computer.
class NoReportsAccount final : public ReportsAccount {
 public:
  std::optional<Session> session() const override { return std::nullopt; }
  bool recordsLocked() const override { return false; }
  ServiceDone authorized(const Call&) override {
    return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
  }
  void readRecordsLock() override {}
};

}  // namespace tallowmere
