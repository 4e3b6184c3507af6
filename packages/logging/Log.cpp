/*
 * Builds one line per call and hands it to each receiver in turn on the calling thread: system
 * log, kept log, observer. The level shorthands all end in record(), while flush() and
 * recentLines() concern the kept log alone.
 */
#include "packages/logging/Log.hpp"

#include "packages/logging/KeptLog.hpp"

namespace marlowgate {

Log::Log(FixedText subsystem, std::shared_ptr<KeptLog> keptLog, Clock clock, Observer observer,
         std::shared_ptr<SystemLog> systemLog)
    : subsystem_(subsystem),
      keptLog_(std::move(keptLog)),
      clock_(std::move(clock)),
      observer_(std::move(observer)),
      systemLog_(std::move(systemLog)) {}

void Log::record(LogLevel level, LogCategory category, LogCode code, const LogValues& values) {
  // The clock is read once, so the kept log and the observer get the same time. It is called
  // unchecked and must hold a function.
  LogLine line(clock_(), category, level, code, values);
  if (systemLog_ && systemLog_->isEnabled(level)) systemLog_->write(subsystem(), category.text(), level, line.text());
  // The observer still needs the line after the append, so the kept log gets a copy here; without
  // an observer the line is moved instead.
  if (observer_) {
    if (keptLog_) keptLog_->append(line);
    observer_(line);
  } else if (keptLog_) {
    keptLog_->append(std::move(line));
  }
}

void Log::debug(LogCategory category, LogCode code, const LogValues& values) {
  record(LogLevel::debug, category, code, values);
}
void Log::info(LogCategory category, LogCode code, const LogValues& values) {
  record(LogLevel::info, category, code, values);
}
void Log::notice(LogCategory category, LogCode code, const LogValues& values) {
  record(LogLevel::notice, category, code, values);
}
void Log::error(LogCategory category, LogCode code, const LogValues& values) {
  record(LogLevel::error, category, code, values);
}

void Log::flush() {
  if (keptLog_) keptLog_->flush();
}

std::vector<LogLine> Log::recentLines(int count) { return keptLog_ ? keptLog_->recent(count) : std::vector<LogLine>{}; }

}  // namespace marlowgate
