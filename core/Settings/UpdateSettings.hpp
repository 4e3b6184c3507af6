/*
 * Gives typed access to the update settings, with the accessors forwarding to the shared values
 * object under fixed keys. Nothing is held here beyond that view, so a value set through one copy
 * is read by another. Flags come back with a default, while texts, numbers and moments come back
 * as absent when nothing readable is stored.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Settings/SettingsGroup.hpp"
#include "core/Settings/UpdateChannel.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The choices and facts of software updates: on or off, the channel and since when, the builds
// run and replaced, the notice shown, the last check.
class UpdateSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  // Updates count as on until a false is stored.
  bool updatesOn() const { return values_.flag(SettingsKey::updatesOn, true); }
  void setUpdatesOn(bool value) { values_.setFlag(SettingsKey::updatesOn, value); }
  UpdateChannel updateChannel() const;
  void setUpdateChannel(UpdateChannel value);
  // Handled as plain text: this accessor neither parses nor checks it, so a reader must expect any
  // string.
  std::optional<std::string> updateChannelSince() const { return values_.text(SettingsKey::updateChannelSince); }
  void setUpdateChannelSince(const std::optional<std::string>& value) {
    values_.setText(SettingsKey::updateChannelSince, value);
  }
  // Absent is distinct from build 0. Passing no value to the setter removes the key, and
  // updatedFromBuild works the same way.
  std::optional<std::int64_t> lastRunBuild() const { return values_.number(SettingsKey::lastRunBuild); }
  void setLastRunBuild(std::optional<std::int64_t> value) { values_.setNumber(SettingsKey::lastRunBuild, value); }
  std::optional<std::int64_t> updatedFromBuild() const { return values_.number(SettingsKey::updatedFromBuild); }
  void setUpdatedFromBuild(std::optional<std::int64_t> value) {
    values_.setNumber(SettingsKey::updatedFromBuild, value);
  }
  bool updatesOffNoticeShown() const { return values_.flag(SettingsKey::updatesOffNoticeShown, false); }
  void setUpdatesOffNoticeShown(bool value) { values_.setFlag(SettingsKey::updatesOffNoticeShown, value); }
  // A stored text that is not a timestamp reads as absent, the same as when no check was recorded.
  std::optional<marlowgate::Timestamp> lastUpdateCheckAt() const {
    return values_.moment(SettingsKey::lastUpdateCheckAt);
  }
  void setLastUpdateCheckAt(const std::optional<marlowgate::Timestamp>& value) {
    values_.setMoment(SettingsKey::lastUpdateCheckAt, value);
  }
};

}  // namespace tallowmere
