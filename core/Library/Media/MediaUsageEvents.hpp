#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/Media/ImageAdding.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The usage events of a record's media in the library.
struct MediaUsageEvents {
  using ImageKind = RecordingDetails::Image::Kind;

  // The word of an image kind in events and log lines: "screenshot", "photo", "dropped", "still", "attendees".
  static marlowgate::LogToken kindToken(ImageKind kind);

  static TallowmereEvent imageAdded(ImageAdding how, ImageKind kind);
  static TallowmereEvent imageOpened(ImageKind kind);
  static TallowmereEvent imageRemoved(ImageKind kind);
  // "feature_used" with "screenshot_opened" or "screenshot_removed", entry "app": attendee
  // screenshots are counted apart from other images.
  static TallowmereEvent screenshotOpened();
  static TallowmereEvent screenshotRemoved();
  // Opened or removed, told apart by the image's kind.
  static TallowmereEvent opened(ImageKind kind);
  static TallowmereEvent removed(ImageKind kind);
  static TallowmereEvent stillSaved(std::int64_t stillsOfTheRecord);
  static TallowmereEvent screenRecordingRemoved(double lengthSeconds, std::int64_t bytes);
  static TallowmereEvent cameraRecordingRemoved();
};

}  // namespace tallowmere
