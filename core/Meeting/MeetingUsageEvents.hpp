#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// How attendees reached a recording, and where; how the meeting window came to be shown. The
// meeting code uses the events' own lists.
using AttendeeMethod = usage::AttendeeMethod;
using AttendeePlace = usage::AttendeePlace;
using MeetingWindowShowing = usage::MeetingWindowShowing;

// The usage events of the meeting panel and window; consent is checked where they are queued.
struct MeetingUsageEvents {
  static TallowmereEvent markMade(std::int64_t level);
  static TallowmereEvent markChanged();     // "feature_used" with "mark_changed"
  static TallowmereEvent meetingDetails();  // "feature_used" with "meeting_details"
  static TallowmereEvent attendeeRename();  // "feature_used" with "attendee_rename"
  static TallowmereEvent attendeesAdded(AttendeeMethod method, std::int64_t count, AttendeePlace where);
  static TallowmereEvent screenshotTaken(std::int64_t count);
  static TallowmereEvent imageRemoved(RecordingDetails::Image::Kind kind);
  static TallowmereEvent meetingWindowShown(MeetingWindowShowing how);
  static TallowmereEvent meetingWindowClosed();
  static TallowmereEvent errorShown(ErrorCode code);
};

}  // namespace tallowmere
