#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"

// What usage events tell of recording and capture: a recording's start, end and length limit,
// the meeting window and its marks and screenshots, the screen and camera, imported files.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent recordingStarted(usage::RecordedSources sources, const base::UUID& recordID);
TallowmereEvent recordingFinished(usage::LengthBucket length, std::int64_t minutes, const base::UUID& recordID);
TallowmereEvent recordingDiscarded(std::int64_t minutes);
TallowmereEvent recordingLimitReached(usage::LimitOutcome outcome, usage::LengthBucket length);
TallowmereEvent attendeesAdded(usage::AttendeeMethod method, std::int64_t count, usage::AttendeePlace where);
TallowmereEvent markMade(std::int64_t level);
TallowmereEvent screenRecordingStopped(usage::ScreenStopReason reason);
TallowmereEvent screenQualityChanged(usage::ScreenQualityWord choice);
TallowmereEvent recordImported(usage::ImportedKind kind, usage::LengthBucket length, std::int64_t minutes,
                               const base::UUID& recordID);
TallowmereEvent meetingWindowShown(usage::MeetingWindowShowing how);
TallowmereEvent meetingWindowClosed();
TallowmereEvent screenshotTaken(std::int64_t count);
TallowmereEvent cameraRecordingStopped(usage::CameraStopReason reason);

}  // namespace tallowmere::events
