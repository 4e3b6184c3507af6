#pragma once

#include <memory>

#include "base/ChangeNotifier.hpp"
#include "core/Events/Events.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

class LoginItem;

// The application model's side of opening at login: registers the application once, on its
// first launch, then follows the person's switch. `opensAtLogin` always shows what the login
// item service last said, not what was asked of it, so a refused change is visible.
// Main thread only.
class AppModelLoginItem {
 public:
  AppModelLoginItem(Settings settings, std::shared_ptr<LoginItem> loginItem, std::shared_ptr<Events> events,
                    base::ChangeNotifier& changes);

  // Observable; false until the service was first read.
  bool opensAtLogin() const { return opensAtLogin_; }

  // Tried on one launch only, whatever the outcome: a person who later turns it off is not
  // registered again. Rereads the service in every case.
  void registerLoginItemOnce();

  // The person's choice from the settings. The usage event records the choice, not the outcome.
  void setOpensAtLogin(bool on);

  // Sets `opensAtLogin` from the service, announcing a change only when the value differs.
  void readLoginItem();

 private:
  Settings settings_;
  std::shared_ptr<LoginItem> loginItem_;
  std::shared_ptr<Events> events_;
  base::ChangeNotifier& changes_;
  bool opensAtLogin_ = false;
};

}  // namespace tallowmere
