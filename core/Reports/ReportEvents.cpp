#include "core/Reports/ReportEvents.hpp"

#include "base/EnumText.hpp"

namespace tallowmere::ReportEvents {

namespace {
std::string reportEventImageWord(ImageResult result) {
  switch (result) {
    case ImageResult::added: return "added";
    case ImageResult::notImage: return "not_image";
    case ImageResult::tooLarge: return "too_large";
    case ImageResult::limit: return "limit";
  }
  return "added";
}
std::string reportEventScreenshotWord(ScreenshotResult result) {
  switch (result) {
    case ScreenshotResult::added: return "added";
    case ScreenshotResult::nothingToTake: return "nothing_to_take";
    case ScreenshotResult::failed: return "failed";
  }
  return "failed";
}
}  // namespace

UsageEvent reportOpened(bool signedIn) { return {"report_opened", {{"signedIn", signedIn}}}; }
UsageEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted) {
  return {"report_submitted",
          {{"hasRecording", hasRecording}, {"images", images}, {"hasText", hasText}, {"transcriptWanted", transcriptWanted}}};
}
UsageEvent reportFailed(ErrorCode code) { return {"report_failed", {{"code", std::string(toText(code))}}}; }
UsageEvent reportAbandoned(bool hadContent) { return {"report_abandoned", {{"hadContent", hadContent}}}; }
UsageEvent reportScreenshotTaken(ScreenshotResult result) {
  return {"report_screenshot_taken", {{"result", reportEventScreenshotWord(result)}}};
}
UsageEvent reportImageDropped(ImageResult result) {
  return {"report_image_dropped", {{"result", reportEventImageWord(result)}}};
}
UsageEvent reportRecordingMade(std::int64_t seconds) { return {"report_recording_made", {{"seconds", seconds}}}; }
UsageEvent errorShown(ErrorCode code) { return {"error_shown", {{"code", std::string(toText(code))}}}; }
UsageEvent myReportsOpened(std::int64_t count) { return {"my_reports_opened", {{"count", count}}}; }
UsageEvent reportMessageAdded(ReportStatus status) {
  return {"report_message_added", {{"status", std::string(base::toText(status))}}};
}
UsageEvent reportPageOpened(ReportStatus status) {
  return {"report_page_opened", {{"status", std::string(base::toText(status))}}};
}
UsageEvent reportWithdrawn() { return {"report_withdrawn", {}}; }
UsageEvent reportEmailsChanged() { return {"setting_changed", {{"setting", std::string("report_emails")}}}; }

}  // namespace tallowmere::ReportEvents
