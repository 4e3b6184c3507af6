/*
 * Works out where the pane's videos lie, how tall the pane is, which movie time it follows and
 * when a first picture covers the movie. The functions keep no state, and unusable sizes or
 * proportions fall back to defaults.
 */
#include "core/Playback/VideoPaneGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/Playback/FirstImage.hpp"

namespace tallowmere::VideoPaneGeometry {

double aspect(double width, double height) {
  // The negated comparisons also catch NaN, which fails every comparison.
  if (!(width >= 1) || !(height >= 1) || !std::isfinite(width) || !std::isfinite(height)) return defaultAspect;
  return width / height;
}

Tiles tiles(Size pane, std::optional<Size> screen, std::optional<Size> camera) {
  const Rect whole{0, 0, pane.width, pane.height};
  if (!screen || !camera) {
    Tiles one;
    (screen ? one.screen : one.camera) = whole;
    // With neither video present, the line above has filled the camera's tile, so it is emptied
    // again.
    if (!screen && !camera) one.camera.reset();
    return one;
  }
  // A 600 by 180 pane with a 16:9 screen and a 4:3 camera: the screen is 320 wide, the room is
  // 268, the camera takes 240 by 180, and `left` is 14.
  const double screenWidth = std::min(aspect(screen->width, screen->height) * pane.height, pane.width);
  const double room = pane.width - screenWidth - gap;
  Tiles two;
  if (room >= smallCamera.width) {
    // Side by side, the camera as tall as its own shape allows in the room left.
    const double cameraAspect = aspect(camera->width, camera->height);
    const double cameraWidth = std::min(cameraAspect * pane.height, room);
    const double cameraHeight = cameraWidth / cameraAspect;
    const double left = (pane.width - (screenWidth + gap + cameraWidth)) / 2;
    two.screen = Rect{left, 0, screenWidth, pane.height};
    two.camera = Rect{left + screenWidth + gap, (pane.height - cameraHeight) / 2, cameraWidth, cameraHeight};
    return two;
  }
  two.screen = whole;
  two.camera = Rect{pane.width - smallCamera.width - smallInset, pane.height - smallCamera.height - smallInset,
                    smallCamera.width, smallCamera.height};
  two.smallCamera = true;
  return two;
}

double maximumHeight(double column, double heading, double player) {
  return std::max(minimumHeight, column - heading - player - 8 - 240);
}

double height(std::optional<double> proportion, double column, double heading, double player) {
  const double wanted = proportion && std::isfinite(*proportion) ? *proportion * column : defaultHeight;
  // `maximumHeight` is itself never under the minimum, so the outer `min` cannot undo the inner
  // `max`.
  return std::min(maximumHeight(column, heading, player), std::max(minimumHeight, wanted));
}

double followed(double position, std::optional<double> onAtStartFrom, bool playing, std::optional<double> firstImage) {
  if (onAtStartFrom) position = std::max(position, *onAtStartFrom);
  if (!playing && firstImage) position = std::max(position, *firstImage);
  return position;
}

Still still(std::optional<double> firstImageTime, bool showsImage, double shown, bool marked) {
  if (!firstImageTime) return {};
  // At exactly the first picture's time the playhead has reached it, so the mark goes.
  const bool before = *firstImageTime > shown;
  return {before || !showsImage, before && marked};
}

std::string stillClock(double firstImageTime) { return ElapsedClock::menuBar(FirstImage::shownUntil(firstImageTime)); }

}  // namespace tallowmere::VideoPaneGeometry
