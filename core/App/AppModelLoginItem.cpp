/*
 * Both commands end by rereading the login item through readLoginItem, the only place that changes
 * the flag and notifies.
 */
#include "core/App/AppModelLoginItem.hpp"

#include "core/Environment/LoginItem.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere {

AppModelLoginItem::AppModelLoginItem(Settings settings, std::shared_ptr<LoginItem> loginItem,
                                     std::shared_ptr<Events> events, base::ChangeNotifier& changes)
    : settings_(std::move(settings)), loginItem_(std::move(loginItem)), events_(std::move(events)), changes_(changes) {}

void AppModelLoginItem::registerLoginItemOnce() {
  if (!settings_.loginItemRegisteredOnce()) {
    if (loginItem_) loginItem_->setOn(true);
    // Set even without a login item, so such a launch uses up the single try too.
    settings_.setLoginItemRegisteredOnce(true);
  }
  readLoginItem();
}

void AppModelLoginItem::setOpensAtLogin(bool on) {
  if (loginItem_) loginItem_->setOn(on);
  if (events_) events_->record(events::loginItemChanged(on));
  readLoginItem();
}

void AppModelLoginItem::readLoginItem() {
  bool now = loginItem_ && loginItem_->isOn();
  if (now == opensAtLogin_) return;
  // Stored before the notice, so a listener that reads the flag at once gets the new value.
  opensAtLogin_ = now;
  changes_.notifyChanged();
}

}  // namespace tallowmere
