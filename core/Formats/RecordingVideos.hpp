#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Formats/DeviceKinds.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The screen and camera videos of a recording as its details tell them
// (`RecordingDetails::Screen`, `RecordingDetails::Camera`). A video starts at `startedAt` on the
// recording's time line and shows nothing over its off stretches; a removed video keeps its
// entry, with the moment of removal and the bytes it freed.

// A stretch of recording time that a video does not show, and why.
struct VideoOffStretch {
  enum class Cause { switchedOff, displayAsleep, permissionRevoked, diskFull, failed, mergedGap };
  marlowgate::Seconds at;
  marlowgate::Seconds length;  // covers [at, at + length)
  Cause cause = Cause::failed;
  bool operator==(const VideoOffStretch&) const = default;
};

// What a screen and a camera video of a recording share: the movie file's facts, where its time 0
// lies in the recording, when it showed nothing, and whether it was removed to free space.
struct VideoFile {
  using OffStretch = VideoOffStretch;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t imagesPerSecond = 0;
  std::string codec;
  marlowgate::Seconds length;
  std::int64_t bytes = 0;
  marlowgate::Seconds startedAt;  // the video's own time 0 lies here
  std::vector<OffStretch> offStretches;
  bool onAtStart = false;
  std::optional<marlowgate::Timestamp> removedAt;
  std::optional<std::int64_t> bytesFreed;

  bool isKept() const { return !removedAt; }
  // Whether the video shows nothing at this recording second.
  bool isOff(double second) const;
  // The recording second whose image the video shows at this one.
  double shownTime(double second) const;
  bool operator==(const VideoFile&) const = default;
};

struct ScreenVideo : VideoFile {
  std::int64_t displayWidth = 0;
  std::int64_t displayHeight = 0;
  bool operator==(const ScreenVideo&) const = default;
};

struct CameraVideo : VideoFile {
  struct Device {
    using Kind = CameraKind;
    Kind kind = Kind::external;
    std::string name;
    bool operator==(const Device&) const = default;
  };
  Device device;
  bool operator==(const CameraVideo&) const = default;
};

}  // namespace tallowmere
