/*
 * Sorts its own by-value copy of the images with one three-part key, compared left to right.
 */
#include "core/Library/RecordImages.hpp"

#include <algorithm>
#include <tuple>

namespace tallowmere::RecordImages {

std::vector<RecordingDetails::Image> ordered(std::vector<RecordingDetails::Image> images) {
  auto key = [](const RecordingDetails::Image& image) {
    bool untimed = !image.time.has_value();
    // False sorts before true, so timed images lead; untimed ones tie at 0.0 and are decided by
    // createdAt.
    return std::tuple(untimed, untimed ? 0.0 : image.time->value, image.createdAt.millisecondsSince1970);
  };
  std::stable_sort(images.begin(), images.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return images;
}

}  // namespace tallowmere::RecordImages
