/*
 * Checks the size given to a picture in a transcript, the box around it, and when its time is
 * told. The column is first held between 420 and 576; the picture is then fitted into that width
 * and a height cap that depends on it, and a missing picture takes the full area.
 */
#include "core/Library/TranscriptImageBox.hpp"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

using Size = TranscriptImageBox::Size;

TEST(TranscriptImageBox, FitsAPictureIntoTheMeasureWithoutEnlargingItOrPassingTheCap) {
  struct Case {
    std::string shows;
    double column;
    std::int64_t width;
    std::int64_t height;
    double scale;
    Size picture;
    Size box;
  };
  // The box is as wide as the measure and as high as the picture. For 800 by 1600 in 576, the full
  // width would need a height of 1152, so the cap of 360 decides and the width becomes 180. At 500
  // wide, 564 pixels come to 313.3 and 563 to 312.8, either side of the cap of 313.
  const std::vector<Case> cases = {
      {"a tall picture is held to the cap", 576, 800, 1600, 1, {180, 360}, {576, 360}},
      {"a small picture is never enlarged", 600, 100, 50, 1, {100, 50}, {576, 50}},
      {"pixels of a doubled display count half", 500, 960, 600, 2, {480, 300}, {500, 300}},
      {"a scale below 1 leaves the pixels as they are", 500, 300, 200, 0.5, {300, 200}, {500, 200}},
      {"a fitted height just above the cap is capped", 500, 900, 564, 1, {499, 313}, {500, 313}},
      {"a fitted height just below the cap is kept", 500, 900, 563, 1, {500, 313}, {500, 313}},
      {"no pixel width is a missing picture", 500, 0, 300, 1, {500, 313}, {500, 313}},
      {"no pixel height is a missing picture", 300, 300, 0, 1, {420, 263}, {420, 263}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto fitted = TranscriptImageBox::of(c.column, c.width, c.height, c.scale);
    EXPECT_EQ(fitted.picture, c.picture);
    EXPECT_EQ(fitted.box, c.box);
  }
}

TEST(TranscriptImageBox, GivesAMissingPictureTheWholeMeasureAndTheCap) {
  // A column of 300 is raised to 420 and one of 1000 lowered to 576, while 420 and 500 stay as
  // they are.
  const std::vector<std::pair<double, Size>> cases = {
      {300, {420, 263}}, {420, {420, 263}}, {500, {500, 313}}, {1000, {576, 360}}};
  for (const auto& [column, size] : cases) {
    auto missing = TranscriptImageBox::missingIn(column);
    EXPECT_EQ(missing.box, size) << column;
    EXPECT_EQ(missing.picture, size) << column;
  }
  EXPECT_EQ(TranscriptImageBox::measure(100), 420);
  EXPECT_EQ(TranscriptImageBox::measure(5000), 576);
}

TEST(TranscriptImageBox, SaysWhenTakenOnlyForTimedScreenshotsAndPhotos) {
  using Kind = RecordingDetails::Image::Kind;
  // Each row holds the kind, whether the image has a time, and the expected answer; a time alone
  // is not enough for the other kinds.
  const std::vector<std::tuple<Kind, bool, bool>> cases = {
      {Kind::screenshot, true, true}, {Kind::photo, true, true},    {Kind::screenshot, false, false},
      {Kind::still, true, false},     {Kind::dropped, true, false}, {Kind::attendees, true, false},
  };
  for (const auto& [kind, timed, says] : cases) {
    RecordingDetails::Image image;
    image.kind = kind;
    if (timed) image.time = Seconds(12);
    EXPECT_EQ(TranscriptImageBox::saysTaken(image), says) << base::toText(kind);
  }
}

}  // namespace
}  // namespace tallowmere
