#pragma once

#include "packages/logging/DiagnosticToken.hpp"

namespace tallowmere {

// The desktop's notification permission for this application, in the words of the diagnostics
// file.
struct NotificationPermission {
  enum class Status { authorized, denied, notDetermined, provisional, other };
  enum class AlertStyle { banner, alert, none, other };

  // "allowed", "refused", "not_asked", "provisional" or "unknown"
  marlowgate::DiagnosticToken permission{"unknown"};
  // "banner", "alert", "none" or "unknown"
  marlowgate::DiagnosticToken alerts{"unknown"};

  NotificationPermission() = default;
  NotificationPermission(Status status, AlertStyle alertStyle);

  // What a notifier reports when it has no way to know.
  static NotificationPermission unknown() { return {}; }

  bool operator==(const NotificationPermission&) const = default;
};

}  // namespace tallowmere
