#pragma once

#include <string>

#include "core/Environment/AppNotification.hpp"

namespace tallowmere::L10n {
class Strings;
}  // namespace tallowmere::L10n

namespace tallowmere::app {

struct NotificationText {
  std::string title;
  std::string body;  // empty: the notification has none
  bool operator==(const NotificationText&) const = default;
};

// The title and body of each notification, from the catalogue. Names and file names are
// arguments of their entries, never read as words of the catalogue.
NotificationText notificationWords(const L10n::Strings& strings, const AppNotification& notification);

}  // namespace tallowmere::app
