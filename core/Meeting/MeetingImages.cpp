/*
 * Small lookups and edits on the image list of a recording's details, matched by id.
 */
#include "core/Meeting/MeetingImages.hpp"

#include <algorithm>

namespace tallowmere::MeetingImages {

marlowgate::LogValue kindToken(RecordingDetails::Image::Kind kind) {
  using marlowgate::LogValue;
  // Every kind other than `attendees` is logged as "screenshot".
  return kind == RecordingDetails::Image::Kind::attendees ? LogValue::token(marlowgate::LogToken("attendees"))
                                                          : LogValue::token(marlowgate::LogToken("screenshot"));
}

const RecordingDetails::Image* withID(const RecordingDetails& details, const base::UUID& id) {
  auto found = std::find_if(details.images.begin(), details.images.end(), [&](const auto& i) { return i.id == id; });
  // Points into `details.images`, so it must not be used after `remove` or another change to that
  // vector.
  return found == details.images.end() ? nullptr : &*found;
}

void remove(RecordingDetails& details, const base::UUID& id) {
  std::erase_if(details.images, [&](const RecordingDetails::Image& image) { return image.id == id; });
}

}  // namespace tallowmere::MeetingImages
