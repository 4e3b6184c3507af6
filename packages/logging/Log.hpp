#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "packages/formats/Timestamp.hpp"
#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogLine.hpp"
#include "packages/logging/SystemLog.hpp"

namespace marlowgate {

class KeptLog;

// A closed list of codes (failures, events) that names the log code of each of its cases
// through a `logCode` function beside it.
template <typename Code>
concept NamesLogCode = requires(Code code) {
  { logCode(code) } -> std::same_as<LogCode>;
};

// The one logging service: every component is handed the same instance. Each line goes to the
// system log, the kept log (when there is one) and the observer (when there is one). There is
// no level filter here: only the system log decides which levels it keeps.
class Log {
 public:
  using Clock = std::function<Timestamp()>;
  using Observer = std::function<void(const LogLine&)>;

  Log(FixedText subsystem, std::shared_ptr<KeptLog> keptLog, Clock clock, Observer observer = nullptr,
      std::shared_ptr<SystemLog> systemLog = makeJournalLog());
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // From any thread; never fails and never waits for the disk.
  void record(LogLevel level, LogCategory category, LogCode code, const LogValues& values = {});
  void debug(LogCategory category, LogCode code, const LogValues& values = {});
  void info(LogCategory category, LogCode code, const LogValues& values = {});
  void notice(LogCategory category, LogCode code, const LogValues& values = {});
  void error(LogCategory category, LogCode code, const LogValues& values = {});

  // A failure code of a closed list, at level error.
  template <NamesLogCode Code>
  void error(LogCategory category, Code code, const LogValues& values = {}) {
    record(LogLevel::error, category, logCode(code), values);
  }
  // Something that happened, from a closed list of events, at level info.
  template <NamesLogCode Event>
  void event(LogCategory category, Event event, const LogValues& values = {}) {
    record(LogLevel::info, category, logCode(event), values);
  }

  // Returns once every line recorded before has been written to the kept log or has failed.
  void flush();
  // The kept log's newest lines, oldest first; empty without a kept log.
  std::vector<LogLine> recentLines(int count);

  std::string_view subsystem() const { return subsystem_.text(); }
  const std::shared_ptr<KeptLog>& keptLog() const { return keptLog_; }

 private:
  const FixedText subsystem_;
  const std::shared_ptr<KeptLog> keptLog_;
  const Clock clock_;
  const Observer observer_;
  const std::shared_ptr<SystemLog> systemLog_;
};

}  // namespace marlowgate
