#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Capture/ScreenQuality.hpp"

namespace tallowmere {

// The video settings of one screen quality, for the screen and the camera alike.
struct ScreenQualitySet {
  ScreenQuality quality = ScreenQuality::smallest;
  std::optional<int> width;     // largest output width in pixels; absent: the display's own width
  bool bestResolution = false;  // capture at the display's best pixel resolution
  int imagesPerSecond = 0;
  int averageBitRate = 0;               // bits per second
  int peakBitRate = 0;                  // bits per second
  std::int64_t bytesPerHour = 0;        // expected screen video bytes per hour
  std::int64_t cameraBytesPerHour = 0;  // expected camera video bytes per hour

  // The fixed settings of each quality.
  static ScreenQualitySet of(ScreenQuality quality);

  // The width to record at, given the width captured (the display's pixel width, or its width
  // in points at the nominal resolution): never wider than the display and never below 2.
  int outputWidth(int captureWidth) const;

  bool operator==(const ScreenQualitySet&) const = default;
};

// Settings of the screen video that do not depend on the quality.
namespace ScreenRecording {
inline constexpr int width = 1280;
inline constexpr int imagesPerSecond = 15;
inline constexpr int averageBitRate = 300'000;
inline constexpr int peakBitRate = 600'000;
inline constexpr double keyframeSeconds = 4.0;
inline constexpr std::int64_t bytesPerHour = 140'000'000;
inline constexpr std::int64_t minimumFreeBytes = 2'000'000'000;  // screen video stops below this
inline constexpr double permissionPollSeconds = 5.0;             // a missing permission is checked this often
inline constexpr std::string_view fileName = "screen.mp4";
}  // namespace ScreenRecording

namespace CameraRecording {
inline constexpr std::string_view fileName = "camera.mp4";
inline constexpr std::int64_t minimumFreeBytes = 2'500'000'000;  // camera video stops below this
}  // namespace CameraRecording

}  // namespace tallowmere
