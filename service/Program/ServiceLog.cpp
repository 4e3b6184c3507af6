#include "service/Program/ServiceLog.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "packages/logging/LogLevel.hpp"
#include "packages/logging/SystemLog.hpp"

namespace tallowmere::service {

namespace {

constexpr const char* serviceLogSocket = "/run/systemd/journal/socket";

// One write per line, so that lines from the connections' threads never interleave.
void serviceLogOut(const std::string& line) {
  const std::string entry = line + "\n";
  [[maybe_unused]] auto written = ::write(STDOUT_FILENO, entry.data(), entry.size());
}

}  // namespace

ServiceLog::ServiceLog() {
  // Without a journal the lines are on standard output already; the journal log would repeat them
  // on standard error.
  std::error_code ignored;
  if (std::filesystem::exists(serviceLogSocket, ignored)) journal_ = marlowgate::makeJournalLog(serviceLogSocket);
}

ServiceLog::~ServiceLog() = default;

void ServiceLog::say(const std::string& line) {
  serviceLogOut(line);
  if (journal_) journal_->write("app.tallowmere.service", "service", marlowgate::LogLevel::notice, line);
}

void ServiceLog::sayFault(const std::string& line) {
  serviceLogOut(line);
  if (journal_) journal_->write("app.tallowmere.service", "service", marlowgate::LogLevel::error, line);
}

void ServiceLog::sayCode(const std::string& line) { serviceLogOut(line); }

}  // namespace tallowmere::service
