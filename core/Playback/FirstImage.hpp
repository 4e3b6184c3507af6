#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tallowmere {

// Finds the picture of a movie (screen or camera) at a position, or its first picture when the
// position lies before it, with the picture's exact time. Movie time is recording time, so a
// camera that started late has its first picture well after 0. Blocking file work: callers run
// it off the main thread.
namespace FirstImage {

// A decoded picture: 8-bit red, green, blue, alpha, rows from the top, no padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool operator==(const Picture&) const = default;
};

struct Found {
  Picture image;
  double time = 0;  // seconds of the movie
  bool operator==(const Found&) const = default;
};

// The picture shown at max(position, 0), or the first picture when that lies before it, turned
// as the movie says; nothing when the movie cannot be read or has no picture there.
std::optional<Found> find(const std::filesystem::path& movie, double position);
// The time of the movie's first picture; nothing without a readable video track.
std::optional<double> firstFrameTime(const std::filesystem::path& movie);
// A time rounded up to a whole second (a whole number stays): until when a still is shown.
double shownUntil(double seconds);

}  // namespace FirstImage
}  // namespace tallowmere
