#pragma once

#include <cstdint>
#include <optional>

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace tallowmere {

// The log lines about notification permission and posting, in category "notifications". The
// desktop notifier calls them from the completions of its requests; `error` is the numeric code
// of the desktop's failure, when there was one.
struct NotificationLog {
  // A failed request first logs "notifications.permission_failed" with its status; the answer
  // is always logged as "notifications.permission_answered" with "granted".
  static void permissionAnswered(bool granted, std::optional<std::int32_t> error, marlowgate::Log& log);
  // Only a failure is logged: "notifications.show_failed" with its status.
  static void shown(std::optional<std::int32_t> error, marlowgate::Log& log);
};

}  // namespace tallowmere
