/*
 * Asks the given lookup for three variables in turn and stops at the first non-empty one.
 */
#include "app/Shell/GraphicalSession.hpp"

namespace tallowmere::app {

bool GraphicalSession::isPresent(const Variable& variable) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = variable(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace tallowmere::app
