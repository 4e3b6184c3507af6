/*
 * Answers the Notifier calls from memory: notifications and permission questions are recorded, and
 * the permission reported is the one a test set last. A single mutex guards all of this state, and
 * readers get copies, so a test can look while other threads post.
 */
#pragma once

#include <mutex>
#include <vector>

#include "core/Environment/AppNotification.hpp"
#include "core/Environment/NotificationPermission.hpp"
#include "core/Environment/Notifier.hpp"

namespace tallowmere {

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
  // Takes no lock itself, because permissionAnswer does and a std::mutex must not be locked twice
  // by one thread.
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
  // Mutable so that the const readers can lock it.
  mutable std::mutex lock_;
  std::vector<AppNotification> kept_;
  int asked_ = 0;
  NotificationPermission answer_;
};

}  // namespace tallowmere
