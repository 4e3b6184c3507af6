#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/UsageEvent.hpp"
#include "packages/logging/LogName.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// How an image came to a record.
enum class ImageAdding { dropped, pasted };

// The usage events of a record's media in the library.
struct MediaUsageEvents {
  using ImageKind = RecordingDetails::Image::Kind;

  // The word of an image kind in events and log lines: "screenshot", "photo", "dropped", "still", "attendees".
  static marlowgate::LogToken kindToken(ImageKind kind);
  // The size bucket of a file: "under_10_mb", "10_to_100_mb", "100_to_500_mb", "500_mb_to_2_gb", "over_2_gb".
  static std::string_view sizeBucket(std::int64_t bytes);

  static UsageEvent imageAdded(ImageAdding how, ImageKind kind);
  static UsageEvent imageOpened(ImageKind kind);
  static UsageEvent imageRemoved(ImageKind kind);
  // "feature_used" with "screenshot_opened" or "screenshot_removed", entry "app": attendee
  // screenshots are counted apart from other images.
  static UsageEvent screenshotOpened();
  static UsageEvent screenshotRemoved();
  // Opened or removed, told apart by the image's kind.
  static UsageEvent opened(ImageKind kind);
  static UsageEvent removed(ImageKind kind);
  static UsageEvent stillSaved(std::int64_t stillsOfTheRecord);
  static UsageEvent screenRecordingRemoved(double lengthSeconds, std::int64_t bytes);
  static UsageEvent cameraRecordingRemoved();
};

}  // namespace tallowmere
