/*
 * Forwards each call to a builder in the events namespace and returns the event it makes, leaving
 * the recording to the caller. Flags, counts, seconds and codes pass through unchanged, while a
 * report status is first turned into its usage word.
 */
#include "core/Reports/ReportEvents.hpp"

#include "core/Environment/UsageWords.hpp"
#include "core/Events/ProblemReportEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere::ReportEvents {

TallowmereEvent reportOpened(bool signedIn) { return events::reportOpened(signedIn); }
TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted) {
  return events::reportSubmitted(hasRecording, images, hasText, transcriptWanted);
}
TallowmereEvent reportFailed(ErrorCode code) { return events::reportFailed(code); }
TallowmereEvent reportAbandoned(bool hadContent) { return events::reportAbandoned(hadContent); }
TallowmereEvent reportScreenshotTaken(ScreenshotResult result) { return events::reportScreenshotTaken(result); }
TallowmereEvent reportImageDropped(ImageResult result) { return events::reportImageDropped(result); }
TallowmereEvent reportRecordingMade(std::int64_t seconds) { return events::reportRecordingMade(seconds); }
TallowmereEvent errorShown(ErrorCode code) { return events::errorShown(code); }
TallowmereEvent myReportsOpened(std::int64_t count) { return events::myReportsOpened(count); }
TallowmereEvent reportMessageAdded(ReportStatus status) { return events::reportMessageAdded(usage::word(status)); }
TallowmereEvent reportPageOpened(ReportStatus status) { return events::reportPageOpened(usage::word(status)); }
TallowmereEvent reportWithdrawn() { return events::reportWithdrawn(); }
// This is the shared settingChanged event with reportEmails as the setting; it tells that the
// choice changed, not which way.
TallowmereEvent reportEmailsChanged() { return events::settingChanged(usage::ChangedSetting::reportEmails); }

}  // namespace tallowmere::ReportEvents
