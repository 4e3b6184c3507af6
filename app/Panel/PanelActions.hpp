#pragma once

#include <functional>
#include <optional>

#include "core/Environment/SystemSettingsLink.hpp"

namespace tallowmere::app {

// What the panel asks of the application shell; the panel never reaches a window itself.
// Every action runs on the main thread; an action left empty does nothing.
struct PanelActions {
  std::function<void()> close;
  std::function<void()> openLibrary;
  std::function<void()> openSettings;
  std::function<void(SystemSettingsLink)> openSystemSettings;
  // What the desktop's page for a link is, none where this desktop has none to open: then the
  // panel offers no button for it.
  std::function<std::optional<SystemSettingsPage>(SystemSettingsLink)> systemSettingsPage;
  std::function<void()> askToDiscard;
  std::function<void()> quit;
  std::function<void()> openMeetingDetails;
  std::function<void()> finishAndTranscribe;
  std::function<void()> showTerms;
  std::function<void()> showUpdate;
  std::function<void()> openTranscriptionSettings;
  std::function<void()> useOwnKey;
};

// Calls an action when one was given.
template <typename Action, typename... Arguments>
void run(const Action& action, Arguments&&... arguments) {
  if (action) action(std::forward<Arguments>(arguments)...);
}

}  // namespace tallowmere::app
