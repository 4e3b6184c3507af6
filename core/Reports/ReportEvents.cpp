#include "core/Reports/ReportEvents.hpp"

#include "core/Environment/UsageWords.hpp"

namespace tallowmere::ReportEvents {

TallowmereEvent reportOpened(bool signedIn) { return TallowmereEvent::reportOpened(signedIn); }
TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted) {
  return TallowmereEvent::reportSubmitted(hasRecording, images, hasText, transcriptWanted);
}
TallowmereEvent reportFailed(ErrorCode code) { return TallowmereEvent::reportFailed(code); }
TallowmereEvent reportAbandoned(bool hadContent) { return TallowmereEvent::reportAbandoned(hadContent); }
TallowmereEvent reportScreenshotTaken(ScreenshotResult result) {
  return TallowmereEvent::reportScreenshotTaken(result);
}
TallowmereEvent reportImageDropped(ImageResult result) { return TallowmereEvent::reportImageDropped(result); }
TallowmereEvent reportRecordingMade(std::int64_t seconds) { return TallowmereEvent::reportRecordingMade(seconds); }
TallowmereEvent errorShown(ErrorCode code) { return TallowmereEvent::errorShown(code); }
TallowmereEvent myReportsOpened(std::int64_t count) { return TallowmereEvent::myReportsOpened(count); }
TallowmereEvent reportMessageAdded(ReportStatus status) {
  return TallowmereEvent::reportMessageAdded(usage::word(status));
}
TallowmereEvent reportPageOpened(ReportStatus status) { return TallowmereEvent::reportPageOpened(usage::word(status)); }
TallowmereEvent reportWithdrawn() { return TallowmereEvent::reportWithdrawn(); }
TallowmereEvent reportEmailsChanged() { return TallowmereEvent::settingChanged(usage::ChangedSetting::reportEmails); }

}  // namespace tallowmere::ReportEvents
