#include "core/Meeting/MeetingUsageEvents.hpp"

namespace tallowmere {

namespace {

TallowmereEvent meetingFeatureUsed(usage::UsedFeature feature) {
  return TallowmereEvent::featureUsed(feature, usage::EntryMethod::app);
}

}  // namespace

TallowmereEvent MeetingUsageEvents::markMade(std::int64_t level) { return TallowmereEvent::markMade(level); }
TallowmereEvent MeetingUsageEvents::markChanged() { return meetingFeatureUsed(usage::UsedFeature::markChanged); }
TallowmereEvent MeetingUsageEvents::meetingDetails() { return meetingFeatureUsed(usage::UsedFeature::meetingDetails); }
TallowmereEvent MeetingUsageEvents::attendeeRename() { return meetingFeatureUsed(usage::UsedFeature::attendeeRename); }

TallowmereEvent MeetingUsageEvents::attendeesAdded(AttendeeMethod method, std::int64_t count, AttendeePlace where) {
  return TallowmereEvent::attendeesAdded(method, count, where);
}

TallowmereEvent MeetingUsageEvents::screenshotTaken(std::int64_t count) {
  return TallowmereEvent::screenshotTaken(count);
}

TallowmereEvent MeetingUsageEvents::imageRemoved(RecordingDetails::Image::Kind kind) {
  return TallowmereEvent::imageRemoved(usage::sameWord<usage::ImageKind>(kind));
}

TallowmereEvent MeetingUsageEvents::meetingWindowShown(MeetingWindowShowing how) {
  return TallowmereEvent::meetingWindowShown(how);
}

TallowmereEvent MeetingUsageEvents::meetingWindowClosed() { return TallowmereEvent::meetingWindowClosed(); }

TallowmereEvent MeetingUsageEvents::errorShown(ErrorCode code) { return TallowmereEvent::errorShown(code); }

}  // namespace tallowmere
