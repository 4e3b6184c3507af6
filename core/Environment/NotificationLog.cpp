/*
 * Writes the outcome of permission requests and of posting to the log it is given, keeping no
 * state of its own.
 */
#include "core/Environment/NotificationLog.hpp"

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

void NotificationLog::permissionAnswered(bool granted, std::optional<std::int32_t> error, marlowgate::Log& log) {
  // Does not return: a failure with status 5 and granted false leaves two lines, the error and
  // then the answer.
  if (error)
    log.error(LogCategories::notifications, ErrorCode::notificationsPermissionFailed,
              {{"status", LogValue::status(*error)}});
  log.event(LogCategories::notifications, LogEvent::notificationsPermissionAnswered,
            {{"granted", LogValue::flag(granted)}});
}

void NotificationLog::shown(std::optional<std::int32_t> error, marlowgate::Log& log) {
  // Presence counts, not the number: a status of 0 is still logged as a failure.
  if (!error) return;
  log.error(LogCategories::notifications, ErrorCode::notificationsShowFailed, {{"status", LogValue::status(*error)}});
}

}  // namespace tallowmere
