#pragma once

#include <optional>
#include <string_view>

namespace tallowmere {

// The screen recording quality the person chose; stored in the settings by its raw text.
enum class ScreenQuality { smallest, balanced, sharpest };

std::string_view toText(ScreenQuality quality);
std::optional<ScreenQuality> screenQualityFromText(std::string_view text);

}  // namespace tallowmere
