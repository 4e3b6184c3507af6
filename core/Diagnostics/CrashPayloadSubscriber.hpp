#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Diagnostics/CrashReportStripper.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class CrashReportStore;

// The door through which crash and hang payloads enter: the crash collector hands each payload
// (the JSON it made of a capture left by an earlier run) to `receive`, which strips it, stores the
// reports and tells the program that reports were added. Nothing happens while crash reporting is
// not allowed. Keeps no state of its own; every function it holds must be callable from any thread.
class CrashPayloadSubscriber {
 public:
  struct Setup {
    std::function<bool()> allowed;
    std::function<CrashReportStripper::Context(const marlowgate::Timestamp&)> context;
    std::shared_ptr<CrashReportStore> store;
    std::shared_ptr<marlowgate::Log> log;
    std::function<void()> added;
  };

  explicit CrashPayloadSubscriber(Setup setup);

  // One payload that ended at `endedAt`; answers the reports stored (none with consent off, for an
  // unreadable payload, which is logged as "crash.payload_unreadable", or for one of another build).
  std::vector<CrashReport> receive(std::string_view json, const marlowgate::Timestamp& endedAt);
  // Whether crash reporting is allowed now.
  bool allowed() const { return setup_.allowed(); }

 private:
  Setup setup_;
};

}  // namespace tallowmere
