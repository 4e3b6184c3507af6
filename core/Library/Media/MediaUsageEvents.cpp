#include "core/Library/Media/MediaUsageEvents.hpp"

#include <string>

#include "core/Capture/RecordingUsageEvents.hpp"

namespace tallowmere {

marlowgate::LogToken MediaUsageEvents::kindToken(ImageKind kind) {
  switch (kind) {
    case ImageKind::screenshot: return "screenshot";
    case ImageKind::photo: return "photo";
    case ImageKind::dropped: return "dropped";
    case ImageKind::still: return "still";
    case ImageKind::attendees: return "attendees";
  }
  return "screenshot";
}

std::string_view MediaUsageEvents::sizeBucket(std::int64_t bytes) {
  if (bytes < 10'000'000) return "under_10_mb";
  if (bytes < 100'000'000) return "10_to_100_mb";
  if (bytes < 500'000'000) return "100_to_500_mb";
  if (bytes < 2'000'000'000) return "500_mb_to_2_gb";
  return "over_2_gb";
}

UsageEvent MediaUsageEvents::imageAdded(ImageAdding how, ImageKind kind) {
  return {"image_added",
          {{"how", std::string(how == ImageAdding::dropped ? "dropped" : "pasted")}, {"kind", std::string(kindToken(kind).text())}}};
}

UsageEvent MediaUsageEvents::imageOpened(ImageKind kind) { return {"image_opened", {{"kind", std::string(kindToken(kind).text())}}}; }

UsageEvent MediaUsageEvents::imageRemoved(ImageKind kind) {
  return {"image_removed", {{"kind", std::string(kindToken(kind).text())}}};
}

UsageEvent MediaUsageEvents::screenshotOpened() {
  return {"feature_used", {{"feature", std::string("screenshot_opened")}, {"entry", std::string("app")}}};
}

UsageEvent MediaUsageEvents::screenshotRemoved() {
  return {"feature_used", {{"feature", std::string("screenshot_removed")}, {"entry", std::string("app")}}};
}

UsageEvent MediaUsageEvents::opened(ImageKind kind) {
  return kind == ImageKind::attendees ? screenshotOpened() : imageOpened(kind);
}

UsageEvent MediaUsageEvents::removed(ImageKind kind) {
  return kind == ImageKind::attendees ? screenshotRemoved() : imageRemoved(kind);
}

UsageEvent MediaUsageEvents::stillSaved(std::int64_t stillsOfTheRecord) {
  return {"still_saved", {{"count", stillsOfTheRecord}}};
}

UsageEvent MediaUsageEvents::screenRecordingRemoved(double lengthSeconds, std::int64_t bytes) {
  return {"screen_recording_removed",
          {{"length", std::string(RecordingUsageEvents::lengthBucket(lengthSeconds))},
           {"size", std::string(sizeBucket(bytes))}}};
}

UsageEvent MediaUsageEvents::cameraRecordingRemoved() { return {"camera_recording_removed", {}}; }

}  // namespace tallowmere
