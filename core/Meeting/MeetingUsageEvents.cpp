/*
 * Gives the meeting code one place to build its usage events, each made by the shared event
 * functions from the values passed in. Nothing is sent or stored here: the caller hands the
 * returned event on to be recorded.
 */
#include "core/Meeting/MeetingUsageEvents.hpp"

#include "core/Events/CaptureEvents.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere {

namespace {

// Fixes the entry method to `app` for the feature events below, so they differ only in the
// feature.
TallowmereEvent meetingFeatureUsed(usage::UsedFeature feature) {
  return events::featureUsed(feature, usage::EntryMethod::app);
}

}  // namespace

TallowmereEvent MeetingUsageEvents::markMade(std::int64_t level) { return events::markMade(level); }
TallowmereEvent MeetingUsageEvents::markChanged() { return meetingFeatureUsed(usage::UsedFeature::markChanged); }
TallowmereEvent MeetingUsageEvents::meetingDetails() { return meetingFeatureUsed(usage::UsedFeature::meetingDetails); }
TallowmereEvent MeetingUsageEvents::attendeeRename() { return meetingFeatureUsed(usage::UsedFeature::attendeeRename); }

TallowmereEvent MeetingUsageEvents::attendeesAdded(AttendeeMethod method, std::int64_t count, AttendeePlace where) {
  return events::attendeesAdded(method, count, where);
}

// `count` is the running total with the new screenshot in it, as `MeetingScreenshots` counts up
// before asking for the event.
TallowmereEvent MeetingUsageEvents::screenshotTaken(std::int64_t count) { return events::screenshotTaken(count); }

// The recording's details and the usage events have separate lists of kinds, so the kind is
// translated.
TallowmereEvent MeetingUsageEvents::imageRemoved(RecordingDetails::Image::Kind kind) {
  return events::imageRemoved(usage::sameWord<usage::ImageKind>(kind));
}

TallowmereEvent MeetingUsageEvents::meetingWindowShown(MeetingWindowShowing how) {
  return events::meetingWindowShown(how);
}

TallowmereEvent MeetingUsageEvents::meetingWindowClosed() { return events::meetingWindowClosed(); }

TallowmereEvent MeetingUsageEvents::errorShown(ErrorCode code) { return events::errorShown(code); }

}  // namespace tallowmere
