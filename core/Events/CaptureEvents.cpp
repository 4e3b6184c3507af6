/*
 * Builds the usage events about recording, the meeting window, the screen, the camera and imported
 * files. Each function passes its Kind and its named values to EventMaker::make and returns the
 * event. Enumerated arguments become tokens through usage::token, numbers become counts and record
 * identifiers become UUID values. Nothing is kept between calls, so the order and pairing of
 * events, such as a start and its finish, rest with the caller.
 */
#include "core/Events/CaptureEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

TallowmereEvent recordingStarted(usage::RecordedSources sources, const base::UUID& recordID) {
  return EventMaker::make(Kind::recordingStarted, {{"sources", EventValue::token(usage::token(sources))},
                                                   {"recordID", EventValue::uuid(recordID)}});
}

// Carries both a length bucket and the minutes. They are not compared here, so the caller must
// derive both from the same length. Passing the recordID given to recordingStarted is what lets
// the two events be matched.
TallowmereEvent recordingFinished(usage::LengthBucket length, std::int64_t minutes, const base::UUID& recordID) {
  return EventMaker::make(Kind::recordingFinished, {{"length", EventValue::token(usage::token(length))},
                                                    {"minutes", EventValue::count(minutes)},
                                                    {"recordID", EventValue::uuid(recordID)}});
}

// Has no recordID, so this event alone cannot be tied to the start of the recording that was
// discarded.
TallowmereEvent recordingDiscarded(std::int64_t minutes) {
  return EventMaker::make(Kind::recordingDiscarded, {{"minutes", EventValue::count(minutes)}});
}

// Gives the length as a bucket only, without the minutes that recordingFinished adds.
TallowmereEvent recordingLimitReached(usage::LimitOutcome outcome, usage::LengthBucket length) {
  return EventMaker::make(Kind::recordingLimitReached, {{"outcome", EventValue::token(usage::token(outcome))},
                                                        {"length", EventValue::token(usage::token(length))}});
}

// The method and the place are separate enum types, so they cannot be swapped by mistake, and each
// is sent under its own key.
TallowmereEvent attendeesAdded(usage::AttendeeMethod method, std::int64_t count, usage::AttendeePlace where) {
  return EventMaker::make(Kind::attendeesAdded, {{"method", EventValue::token(usage::token(method))},
                                                 {"count", EventValue::count(count)},
                                                 {"where", EventValue::token(usage::token(where))}});
}

// The level is sent as a plain count and its range is not checked here.
TallowmereEvent markMade(std::int64_t level) {
  return EventMaker::make(Kind::markMade, {{"level", EventValue::count(level)}});
}

TallowmereEvent screenRecordingStopped(usage::ScreenStopReason reason) {
  return EventMaker::make(Kind::screenRecordingStopped, {{"reason", EventValue::token(usage::token(reason))}});
}

TallowmereEvent screenQualityChanged(usage::ScreenQualityWord choice) {
  return EventMaker::make(Kind::screenQualityChanged, {{"choice", EventValue::token(usage::token(choice))}});
}

// Sends the same length, minutes and recordID keys as recordingFinished, plus the kind of import,
// so both ways a record comes about can be read alike.
TallowmereEvent recordImported(usage::ImportedKind kind, usage::LengthBucket length, std::int64_t minutes,
                               const base::UUID& recordID) {
  return EventMaker::make(Kind::recordImported, {{"kind", EventValue::token(usage::token(kind))},
                                                 {"length", EventValue::token(usage::token(length))},
                                                 {"minutes", EventValue::count(minutes)},
                                                 {"recordID", EventValue::uuid(recordID)}});
}

TallowmereEvent meetingWindowShown(usage::MeetingWindowShowing how) {
  return EventMaker::make(Kind::meetingWindowShown, {{"how", EventValue::token(usage::token(how))}});
}

TallowmereEvent meetingWindowClosed() { return EventMaker::make(Kind::meetingWindowClosed, {}); }

// The meaning of the number is up to the caller; it is neither added up nor compared with earlier
// calls here.
TallowmereEvent screenshotTaken(std::int64_t count) {
  return EventMaker::make(Kind::screenshotTaken, {{"count", EventValue::count(count)}});
}

// Uses a reason type of its own, so a reason for stopping the screen recording does not compile
// here.
TallowmereEvent cameraRecordingStopped(usage::CameraStopReason reason) {
  return EventMaker::make(Kind::cameraRecordingStopped, {{"reason", EventValue::token(usage::token(reason))}});
}

}  // namespace tallowmere::events
