#pragma once

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The closed choices of a details file that the store keeps in its columns, under the store's
// names. A column holds the same raw text the details file does: the texts are the details
// file's own table.
using RecordOrigin = RecordingDetails::Origin;
using ImageKind = RecordingDetails::Image::Kind;
using ReceivedHow = RecordingDetails::Received::How;

}  // namespace tallowmere
