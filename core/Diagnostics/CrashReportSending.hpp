#pragma once

#include <optional>

#include "base/Clock.hpp"

namespace tallowmere {

// What the program asks of the sender of stored crash, hang and stall reports. The sender itself
// (CrashReportSender, beside the other senders of the service) needs the service and a signed-in
// account; while the program has neither, it holds `NoCrashReportSending`: reports wait in their
// store, nothing is sent, and the diagnostics file counts none as sent.
class CrashReportSending {
 public:
  virtual ~CrashReportSending() = default;
  virtual void start() = 0;
  virtual void reportAdded() = 0;
  virtual void consentChanged() = 0;
  virtual int sentSinceLaunch() const = 0;
  virtual std::optional<base::Clock::WallTime> lastSentAt() const = 0;
};

class NoCrashReportSending final : public CrashReportSending {
 public:
  void start() override {}
  void reportAdded() override {}
  void consentChanged() override {}
  int sentSinceLaunch() const override { return 0; }
  std::optional<base::Clock::WallTime> lastSentAt() const override { return std::nullopt; }
};

}  // namespace tallowmere
