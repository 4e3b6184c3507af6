#include "core/Meeting/MeetingUsageEvents.hpp"

#include <string>

namespace tallowmere {
namespace {

UsageEvent featureUsed(std::string_view feature) {
  return {"feature_used", {{"name", std::string(feature)}, {"entry", std::string("app")}}};
}

std::string_view imageKindText(RecordingDetails::Image::Kind kind) {
  using Kind = RecordingDetails::Image::Kind;
  switch (kind) {
    case Kind::screenshot: return "screenshot";
    case Kind::photo: return "photo";
    case Kind::dropped: return "dropped";
    case Kind::still: return "still";
    case Kind::attendees: return "attendees";
  }
  return "screenshot";
}

}  // namespace

std::string_view toText(AttendeeMethod method) {
  switch (method) {
    case AttendeeMethod::typed: return "typed";
    case AttendeeMethod::pasted: return "pasted";
    case AttendeeMethod::screenshot: return "screenshot";
  }
  return "typed";
}

std::string_view toText(AttendeePlace place) {
  return place == AttendeePlace::meetingWindow ? "meeting_window" : "library";
}

std::string_view toText(MeetingWindowShowing how) {
  return how == MeetingWindowShowing::byItself ? "by_itself" : "from_panel";
}

UsageEvent MeetingUsageEvents::markMade(std::int64_t level) { return {"mark_made", {{"level", level}}}; }
UsageEvent MeetingUsageEvents::markChanged() { return featureUsed("mark_changed"); }
UsageEvent MeetingUsageEvents::meetingDetails() { return featureUsed("meeting_details"); }
UsageEvent MeetingUsageEvents::attendeeRename() { return featureUsed("attendee_rename"); }

UsageEvent MeetingUsageEvents::attendeesAdded(AttendeeMethod method, std::int64_t count, AttendeePlace where) {
  return {"attendees_added",
          {{"method", std::string(toText(method))}, {"count", count}, {"where", std::string(toText(where))}}};
}

UsageEvent MeetingUsageEvents::screenshotTaken(std::int64_t count) { return {"screenshot_taken", {{"count", count}}}; }

UsageEvent MeetingUsageEvents::imageRemoved(RecordingDetails::Image::Kind kind) {
  return {"image_removed", {{"kind", std::string(imageKindText(kind))}}};
}

UsageEvent MeetingUsageEvents::meetingWindowShown(MeetingWindowShowing how) {
  return {"meeting_window_shown", {{"how", std::string(toText(how))}}};
}

UsageEvent MeetingUsageEvents::meetingWindowClosed() { return {"meeting_window_closed", {}}; }

UsageEvent MeetingUsageEvents::errorShown(ErrorCode code) {
  return {"error_shown", {{"code", std::string(toText(code))}}};
}

}  // namespace tallowmere
