#pragma once

#include <filesystem>
#include <optional>

#include "base/Bytes.hpp"
#include "core/Playback/FirstImage.hpp"

namespace tallowmere::StillFrame {

// A decoded picture as PNG bytes; nothing when it cannot be encoded.
std::optional<base::Bytes> png(const FirstImage::Picture& picture);

// The PNG of a movie's picture at exactly that second (movie time is recording time; a negative
// second is 0), or of its first picture when that lies later; nothing without such a picture.
// Blocking file work.
std::optional<base::Bytes> at(const std::filesystem::path& movie, double second);

}  // namespace tallowmere::StillFrame
