/*
 * Hands codes from other threads to a notifier that is set later; the lock guards the pointer
 * alone.
 */
#include "app/Shell/ServiceCodeNotifier.hpp"

#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"

namespace tallowmere::app {

void ServiceCodeNotifier::reach(std::shared_ptr<Notifier> notifier) {
  std::lock_guard held(lock_);
  notifier_ = std::move(notifier);
}

void ServiceCodeNotifier::show(const std::string& code) {
  std::shared_ptr<Notifier> notifier;
  {
    // The copy keeps the notifier alive while it shows the code, and `reach` need not wait for
    // that.
    std::lock_guard held(lock_);
    notifier = notifier_;
  }
  if (notifier) notifier->show(AppNotification{AppNotification::ServiceDoubleCode{code}});
}

}  // namespace tallowmere::app
