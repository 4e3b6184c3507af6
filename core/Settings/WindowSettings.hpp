#pragma once

#include <optional>

#include "core/Settings/SettingsGroup.hpp"
#include "core/Settings/StoredFrame.hpp"
#include "core/Settings/StoredPoint.hpp"

namespace tallowmere {

// Where the windows were and which of their sections are open: the meeting window (and
// whether it shows itself) and the library window.
class WindowSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  std::optional<StoredPoint> meetingDetailsWindowOrigin() const;
  void setMeetingDetailsWindowOrigin(const std::optional<StoredPoint>& value);
  std::optional<StoredFrame> libraryWindowFrame() const;
  void setLibraryWindowFrame(const std::optional<StoredFrame>& value);
  bool meetingWindowShown() const { return values_.flag(SettingsKey::meetingWindowShown, true); }
  void setMeetingWindowShown(bool value) { values_.setFlag(SettingsKey::meetingWindowShown, value); }
  bool meetingAttendeesOpen() const { return values_.flag(SettingsKey::meetingAttendeesOpen, true); }
  void setMeetingAttendeesOpen(bool value) { values_.setFlag(SettingsKey::meetingAttendeesOpen, value); }
  bool meetingScreenshotsOpen() const { return values_.flag(SettingsKey::meetingScreenshotsOpen, true); }
  void setMeetingScreenshotsOpen(bool value) { values_.setFlag(SettingsKey::meetingScreenshotsOpen, value); }
};

}  // namespace tallowmere
