#pragma once

#include <cstdint>
#include <vector>

namespace tallowmere {

// The kinds of image a record's summary counts.
enum class ImageSummaryPart { screenshots, photos, stills, attendees, placed, addedLater };

// A record's images counted by kind, in the order they are to be shown, with their bytes in all.
struct ImageSummary {
  struct Entry {
    ImageSummaryPart part = ImageSummaryPart::screenshots;
    std::int64_t count = 0;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> parts;
  std::int64_t bytes = 0;
  bool operator==(const ImageSummary&) const = default;
};

}  // namespace tallowmere
