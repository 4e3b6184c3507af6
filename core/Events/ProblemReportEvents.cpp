/*
 * Builds the usage events of problem reports, from opening the window to withdrawing a report. The
 * events describe a report by flags, counts and fixed words, so its text, images and recording are
 * not part of them. Each function only returns its event; the caller passes it on.
 */
#include "core/Events/ProblemReportEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventToken;
using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

TallowmereEvent reportOpened(bool signedIn) {
  return EventMaker::make(Kind::reportOpened, {{"signedIn", EventValue::flag(signedIn)}});
}

// The transcript choice goes out as a word, "wanted" or "not_wanted", though it arrives as a bool.
// These two words are spelled in the function itself and have no Words table, so a search of the
// tables will not find them.
TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted) {
  return EventMaker::make(
      Kind::reportSubmitted,
      {{"hasRecording", EventValue::flag(hasRecording)},
       {"images", EventValue::count(images)},
       {"hasText", EventValue::flag(hasText)},
       {"transcript", EventValue::token(transcriptWanted ? EventToken("wanted") : EventToken("not_wanted"))}});
}

// An ErrorCode has no table in the words headers; its own literal is wrapped in an EventToken
// instead, as errorShown in ProgramEvents.cpp does.
TallowmereEvent reportFailed(ErrorCode code) {
  return EventMaker::make(Kind::reportFailed, {{"code", EventValue::token(EventToken(literal(code)))}});
}

TallowmereEvent reportAbandoned(bool hadContent) {
  return EventMaker::make(Kind::reportAbandoned, {{"hadContent", EventValue::flag(hadContent)}});
}

TallowmereEvent reportScreenshotTaken(usage::ReportScreenshotResult result) {
  return EventMaker::make(Kind::reportScreenshotTaken, {{"result", EventValue::token(usage::token(result))}});
}

TallowmereEvent reportImageDropped(usage::ReportImageResult result) {
  return EventMaker::make(Kind::reportImageDropped, {{"result", EventValue::token(usage::token(result))}});
}

// Carries exact seconds, not a LengthBucket.
TallowmereEvent reportRecordingMade(std::int64_t seconds) {
  return EventMaker::make(Kind::reportRecordingMade, {{"seconds", EventValue::count(seconds)}});
}

TallowmereEvent myReportsOpened(std::int64_t count) {
  return EventMaker::make(Kind::myReportsOpened, {{"count", EventValue::count(count)}});
}

TallowmereEvent reportPageOpened(usage::ReportStatusWord status) {
  return EventMaker::make(Kind::reportPageOpened, {{"status", EventValue::token(usage::token(status))}});
}

TallowmereEvent reportMessageAdded(usage::ReportStatusWord status) {
  return EventMaker::make(Kind::reportMessageAdded, {{"status", EventValue::token(usage::token(status))}});
}

TallowmereEvent reportWithdrawn() { return EventMaker::make(Kind::reportWithdrawn, {}); }

}  // namespace tallowmere::events
