#pragma once

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "packages/logging/LogValue.hpp"

// The images of a meeting's details as its screenshot parts find, drop and log them.
namespace tallowmere::MeetingImages {

// The log's word for the kind of image: "attendees" or "screenshot".
marlowgate::LogValue kindToken(RecordingDetails::Image::Kind kind);
// The image with `id`; none when the details hold none.
const RecordingDetails::Image* withID(const RecordingDetails& details, const base::UUID& id);
// Drops every image with `id` from the details.
void remove(RecordingDetails& details, const base::UUID& id);

}  // namespace tallowmere::MeetingImages
