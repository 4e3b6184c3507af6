/*
 * Reads and writes the update channel, falling back to release.
 */
#include "core/Settings/UpdateSettings.hpp"

namespace tallowmere {

UpdateChannel UpdateSettings::updateChannel() const {
  // An absent value compares unequal to the literal, so a missing key and a text like "nightly"
  // both give release.
  return values_.text(SettingsKey::updateChannel) == "beta" ? UpdateChannel::beta : UpdateChannel::release;
}

void UpdateSettings::setUpdateChannel(UpdateChannel value) {
  values_.setText(SettingsKey::updateChannel, std::string(base::toText(value)));
}

}  // namespace tallowmere
