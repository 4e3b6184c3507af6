#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Environment/SystemSettingsLink.hpp"
#include "core/Localization/Key.hpp"

namespace tallowmere {

class AppModel;
namespace L10n {
class Strings;
}

// What the tray panel shows, decided from the application model alone, so that the widgets
// only draw it. Main thread only, like the model.
namespace PanelFacts {

// The warnings of the status card, in the order they are shown, already in words.
std::vector<std::string> warnings(AppModel& model, const L10n::Strings& strings);

// The one banner that asks the person to act, and what its button does.
struct Banner {
  enum class Action { showTerms, openSystemSettings, openSettings, openTranscriptionSettings };
  L10n::Key text;
  L10n::Key button;
  Action action = Action::openSettings;
  std::optional<SystemSettingsLink> link;  // for openSystemSettings
  bool operator==(const Banner& other) const {
    return text.literal == other.text.literal && button.literal == other.button.literal && action == other.action &&
           link == other.link;
  }
};
std::optional<Banner> banner(AppModel& model);

// The band of a used-up transcription allowance of the maker's service, in words: shown only while
// no recording runs and the allowance is held until a known day. The amount is the service's
// monthly allowance, or 20 hours while the service has not said it.
std::optional<std::string> allowanceUsed(AppModel& model, const L10n::Strings& strings);

// The line under the screen or camera switch.
struct Detail {
  std::string text;
  bool isWarning = false;
  bool operator==(const Detail&) const = default;
};
std::optional<Detail> screenDetail(AppModel& model, const L10n::Strings& strings);
std::optional<Detail> cameraDetail(AppModel& model, const L10n::Strings& strings);

// The lengths offered to go on recording past the maximum, in menu order. With a maximum of one
// hour the third choice would repeat the second, so it is left out.
std::vector<double> extensionLengths(std::int64_t maximumHours);

// The person switches open-at-login from the panel: asks for the opposite of what the login item
// last said, records the usage event only when the change took effect, and reads the real state
// back, so a refused change leaves the check mark as it was.
void switchOpenAtLogin(AppModel& model);

}  // namespace PanelFacts
}  // namespace tallowmere
