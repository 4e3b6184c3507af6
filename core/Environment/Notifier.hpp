#pragma once

#include <mutex>
#include <vector>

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

// Keeps what it is asked to show, for exercising components without a desktop.
class RecordingNotifier final : public Notifier {
 public:
  void askPermissionIfNeeded() override {
    std::lock_guard guard(lock_);
    ++asked_;
  }
  void show(const AppNotification& notification) override {
    std::lock_guard guard(lock_);
    kept_.push_back(notification);
  }
  NotificationPermission permission() override { return permissionAnswer(); }

  std::vector<AppNotification> shown() const {
    std::lock_guard guard(lock_);
    return kept_;
  }
  int permissionAsked() const {
    std::lock_guard guard(lock_);
    return asked_;
  }
  NotificationPermission permissionAnswer() const {
    std::lock_guard guard(lock_);
    return answer_;
  }
  void setPermissionAnswer(NotificationPermission answer) {
    std::lock_guard guard(lock_);
    answer_ = std::move(answer);
  }

 private:
  mutable std::mutex lock_;
  std::vector<AppNotification> kept_;
  int asked_ = 0;
  NotificationPermission answer_;
};

}  // namespace tallowmere
