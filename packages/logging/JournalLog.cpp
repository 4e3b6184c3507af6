#include <syslog.h>
#include <unistd.h>

#include <string>

#include "packages/logging/SystemLog.hpp"

// libsystemd's sending call, declared as the library exports it. Its header is kept out of the
// layers below the platform by the layering check; this one call is all the package needs.
extern "C" int sd_journal_send(const char* format, ...);

namespace marlowgate {
namespace {

int priorityOf(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return LOG_DEBUG;
    case LogLevel::info:
      return LOG_INFO;
    case LogLevel::notice:
      return LOG_NOTICE;
    case LogLevel::error:
      return LOG_ERR;
    case LogLevel::fault:
      return LOG_CRIT;
  }
  return LOG_CRIT;
}

// One write(2) per line, so that lines from several threads never interleave.
void writeToStandardError(std::string_view subsystem, std::string_view category, LogLevel level,
                          std::string_view text) {
  std::string entry;
  entry.reserve(subsystem.size() + category.size() + text.size() + 16);
  entry.append(subsystem).append(" ").append(category).append(" ").append(toText(level)).append(": ");
  entry.append(text).append("\n");
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, entry.data(), entry.size());
}

class JournalLog final : public SystemLog {
 public:
  explicit JournalLog(bool journalPresent) : journalPresent_(journalPresent) {}

  bool isEnabled(LogLevel) const override { return true; }

  void write(std::string_view subsystem, std::string_view category, LogLevel level, std::string_view text) override {
    if (journalPresent_) {
      const std::string subsystemText(subsystem), categoryText(category), message(text);
      if (sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%d", priorityOf(level), "SUBSYSTEM=%s",
                          subsystemText.c_str(), "CATEGORY=%s", categoryText.c_str(), nullptr) >= 0)
        return;
    }
    // Debug lines stay out of standard error, as a journal keeps them out of its default view.
    if (level != LogLevel::debug) writeToStandardError(subsystem, category, level, text);
  }

 private:
  const bool journalPresent_;
};

}  // namespace

std::shared_ptr<SystemLog> makeJournalLog(const std::string& journalSocket) {
  return std::make_shared<JournalLog>(::access(journalSocket.c_str(), F_OK) == 0);
}

}  // namespace marlowgate
