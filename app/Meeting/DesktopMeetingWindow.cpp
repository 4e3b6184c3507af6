#include "app/Meeting/MeetingScreens.hpp"
#include "app/Meeting/MeetingWindowController.hpp"
#include "app/UI/Announcer.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

std::unique_ptr<MeetingWindowController> MeetingWindowController::forDesktop(std::shared_ptr<AppModel> model,
                                                                             const L10n::Strings& strings,
                                                                             std::shared_ptr<StatusItemDisplay> display,
                                                                             std::function<void()> askToDiscard) {
  Hooks hooks;
  hooks.statusItemDisplay = [display] { return display->held(); };
  hooks.askToDiscard = std::move(askToDiscard);
  // Screen capture on X11 needs no permission; without X11 the desktop portal grants it when the
  // person chooses a screen in its dialog, so the refused card asks the portal again.
  hooks.openScreenSettings = [weak = std::weak_ptr(model)] {
    if (auto held = weak.lock()) held->environment().recording.capture->requestScreenPermission();
  };
  return std::make_unique<MeetingWindowController>(std::move(model), strings, platform::currentDesktopLook().appearance,
                                                   makeDesktopScreens(), nullptr, std::move(hooks));
}

}  // namespace tallowmere::app
