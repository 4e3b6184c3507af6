#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

// One dropped or pasted image: its bytes, and the file they came from when there was one.
struct DroppedImage {
  base::Bytes data;
  std::optional<std::filesystem::path> fileURL;
  bool operator==(const DroppedImage&) const = default;

  // The largest image file a drop reads.
  static constexpr std::int64_t largestFile = 100LL * 1024 * 1024;
  enum class Refusal { notARegularFile, tooLarge, unreadable };
  // Reads a dropped file: only a regular file (a pipe, device or folder named like an image is
  // refused without being waited on) of at most `largestFile` bytes.
  static std::expected<DroppedImage, Refusal> fromFile(const std::filesystem::path& file);
};

}  // namespace tallowmere
