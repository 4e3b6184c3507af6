#include "app/Shell/LoginItemRegistration.hpp"

#include "core/Environment/LoginItem.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere::app {

bool registerLoginItemOnce(Settings& settings, LoginItem& item) {
  if (settings.loginItemRegisteredOnce()) return false;
  if (item.setOn(true)) settings.setLoginItemRegisteredOnce(true);
  return true;
}

}  // namespace tallowmere::app
