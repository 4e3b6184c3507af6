#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "packages/logging/LogLevel.hpp"

namespace marlowgate {

// The operating system's own log, where every line's one-line text goes under the program's
// subsystem and the line's category.
class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // Whether an entry of this level would be kept at all; a line is only written when it is.
  virtual bool isEnabled(LogLevel level) const = 0;
  virtual void write(std::string_view subsystem, std::string_view category, LogLevel level, std::string_view text) = 0;
};

// The systemd journal (the level as PRIORITY, subsystem and category as fields of their own);
// on a machine without a journal socket, standard error. The journal library drops entries
// silently when no journal listens, so the socket is looked for once, here.
// Safe to call from any thread.
std::shared_ptr<SystemLog> makeJournalLog(const std::string& journalSocket = "/run/systemd/journal/socket");

}  // namespace marlowgate
