#pragma once

#include "core/Environment/AppNotification.hpp"
#include "core/Environment/NotificationPermission.hpp"

namespace tallowmere {

// How every component posts notifications. May be called from any thread.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // Asks the desktop for permission if this run has not asked yet; returns at once.
  virtual void askPermissionIfNeeded() = 0;
  // Posts the notification; returns at once; a failure is only logged.
  virtual void show(const AppNotification& notification) = 0;
  // The current permission; may block briefly while the desktop answers.
  virtual NotificationPermission permission() = 0;
};

// The inert default: shows nothing, knows nothing.
class NoNotifier final : public Notifier {
 public:
  void askPermissionIfNeeded() override {}
  void show(const AppNotification&) override {}
  NotificationPermission permission() override { return NotificationPermission::unknown(); }
};

}  // namespace tallowmere
