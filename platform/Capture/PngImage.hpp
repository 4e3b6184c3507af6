#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// The picture as PNG bytes (opaque, the fourth byte ignored); nothing when it cannot be encoded.
std::optional<base::Bytes> encodePNG(const PixelBuffer& picture);

}  // namespace tallowmere::platform
