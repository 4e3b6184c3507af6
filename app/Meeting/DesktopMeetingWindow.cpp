#include "app/Meeting/MeetingScreens.hpp"
#include "app/Meeting/MeetingWindowController.hpp"
#include "app/UI/Announcer.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

std::unique_ptr<MeetingWindowController> MeetingWindowController::forDesktop(
    std::shared_ptr<AppModel> model, const L10n::Strings& strings, std::shared_ptr<StatusItemDisplay> display,
    std::function<void()> askToDiscard) {
  Hooks hooks;
  hooks.statusItemDisplay = [display] { return display->held(); };
  hooks.askToDiscard = std::move(askToDiscard);
  // Screen capture on X11 needs no permission, and the portal asks by itself: there is no
  // settings page to open, so the card's button stays inert.
  return std::make_unique<MeetingWindowController>(std::move(model), strings,
                                                   platform::currentDesktopLook().appearance, makeDesktopScreens(),
                                                   nullptr, std::move(hooks));
}

}  // namespace tallowmere::app
