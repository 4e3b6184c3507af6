/*
 * Turns the permission and alert style enumerations into the fixed words of the diagnostics file.
 * The constructor sends each through its own function, and what has no word of its own becomes
 * "unknown".
 */
#include "core/Environment/NotificationPermission.hpp"

namespace tallowmere {

namespace {

marlowgate::DiagnosticToken permissionToken(NotificationPermission::Status status) {
  using S = NotificationPermission::Status;
  // There is no default label, so a compiler that checks switches over enumerations can point out
  // a newly added status that has no word here.
  switch (status) {
    case S::authorized:
      return marlowgate::DiagnosticToken("allowed");
    case S::denied:
      return marlowgate::DiagnosticToken("refused");
    case S::notDetermined:
      return marlowgate::DiagnosticToken("not_asked");
    case S::provisional:
      return marlowgate::DiagnosticToken("provisional");
    case S::other:
      break;
  }
  // Reached by S::other and by a value outside the enumeration, so a token is returned in every
  // case.
  return marlowgate::DiagnosticToken("unknown");
}

marlowgate::DiagnosticToken alertsToken(NotificationPermission::AlertStyle style) {
  using A = NotificationPermission::AlertStyle;
  switch (style) {
    case A::banner:
      return marlowgate::DiagnosticToken("banner");
    case A::alert:
      return marlowgate::DiagnosticToken("alert");
    case A::none:
      return marlowgate::DiagnosticToken("none");
    case A::other:
      break;
  }
  return marlowgate::DiagnosticToken("unknown");
}

}  // namespace

NotificationPermission::NotificationPermission(Status status, AlertStyle alertStyle)
    : permission(permissionToken(status)), alerts(alertsToken(alertStyle)) {}

}  // namespace tallowmere
