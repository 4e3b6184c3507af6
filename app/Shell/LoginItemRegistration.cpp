/*
 * Turns the login item on until that has succeeded once; a failed attempt leaves the flag unset
 * and still answers true.
 */
#include "app/Shell/LoginItemRegistration.hpp"

#include "core/Environment/LoginItem.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere::app {

bool registerLoginItemOnce(Settings& settings, LoginItem& item) {
  if (settings.launch().loginItemRegisteredOnce()) return false;
  if (item.setOn(true)) settings.launch().setLoginItemRegisteredOnce(true);
  return true;
}

}  // namespace tallowmere::app
