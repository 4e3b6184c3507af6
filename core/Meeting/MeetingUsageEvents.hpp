#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/UsageEvent.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// How attendees reached a recording, and where.
enum class AttendeeMethod { typed, pasted, screenshot };
enum class AttendeePlace { meetingWindow, library };
// How the meeting window came to be shown.
enum class MeetingWindowShowing { byItself, fromPanel };

std::string_view toText(AttendeeMethod method);
std::string_view toText(AttendeePlace place);
std::string_view toText(MeetingWindowShowing how);

// The usage events of the meeting panel and window; consent is checked where they are queued.
struct MeetingUsageEvents {
  static UsageEvent markMade(std::int64_t level);
  static UsageEvent markChanged();      // "feature_used" with "mark_changed"
  static UsageEvent meetingDetails();   // "feature_used" with "meeting_details"
  static UsageEvent attendeeRename();   // "feature_used" with "attendee_rename"
  static UsageEvent attendeesAdded(AttendeeMethod method, std::int64_t count, AttendeePlace where);
  static UsageEvent screenshotTaken(std::int64_t count);
  static UsageEvent imageRemoved(RecordingDetails::Image::Kind kind);
  static UsageEvent meetingWindowShown(MeetingWindowShowing how);
  static UsageEvent meetingWindowClosed();
  static UsageEvent errorShown(ErrorCode code);
};

}  // namespace tallowmere
