#pragma once

#include <optional>
#include <string>

namespace tallowmere::VideoPaneGeometry {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// The tiles of the video pane for a pane of `pane` size. A present video gives its pixel size.
struct Tiles {
  std::optional<Rect> screen;
  std::optional<Rect> camera;
  bool smallCamera = false;  // the camera lies over the screen's bottom-right corner
  bool operator==(const Tiles&) const = default;
};

static constexpr double gap = 12;
static constexpr Size smallCamera{128, 72};
static constexpr double smallInset = 8;
static constexpr double defaultAspect = 1.6;

// Width over height, or the default for a video whose size was not kept.
double aspect(double width, double height);
Tiles tiles(Size pane, std::optional<Size> screen, std::optional<Size> camera);

// The pane's height in a record column: the stored share of the column (or the default height),
// at least the minimum, and never so tall that the words under it lose their room.
static constexpr double minimumHeight = 110;
static constexpr double defaultHeight = 170;
double maximumHeight(double column, double heading, double player);
double height(std::optional<double> proportion, double column, double heading, double player);

// The movie time to show for a playhead: not before the video's start when it was on from the
// recording's start, and, while paused, not before its first picture once that is known.
double followed(double position, std::optional<double> onAtStartFrom, bool playing, std::optional<double> firstImage);

// What the layer over a movie shows of its first picture (none known: nothing): the picture
// while the playhead is before it or no picture of the movie was shown yet, and the start mark
// while the playhead is before it, where a mark may show.
struct Still {
  bool image = false;
  bool mark = false;
  bool operator==(const Still&) const = default;
};
Still still(std::optional<double> firstImageTime, bool showsImage, double shown, bool marked);

// The clock on the start mark of a movie that begins later than the audio: its first picture's
// time rounded up to a whole second, as the running clock writes it.
std::string stillClock(double firstImageTime);

}  // namespace tallowmere::VideoPaneGeometry
