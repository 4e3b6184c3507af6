/*
 * Checks the rectangles that centredIn and centredScaledIn answer for a picture and a box, the
 * first at the picture's own size and the second scaled by an aspect ratio mode. Both work on
 * plain sizes, so the tests need no widget and no application object.
 */
#include <gtest/gtest.h>

#include <QRectF>
#include <QSizeF>
#include <vector>

#include "app/UI/CentredPicture.hpp"

namespace tallowmere::app {
namespace {

struct PlacedPicture {
  const char* what;
  QSizeF picture;
  QSizeF box;
  Qt::AspectRatioMode mode;
  QRectF expected;
};

TEST(CentredPictureTest, APictureStandsInTheMiddleOfTheBoxAndOverhangsEvenly) {
  EXPECT_EQ(centredIn(QSizeF(40, 20), QSizeF(100, 60)), QRectF(30, 20, 40, 20)) << "smaller than the box";
  EXPECT_EQ(centredIn(QSizeF(100, 60), QSizeF(100, 60)), QRectF(0, 0, 100, 60)) << "the box's own size";
  EXPECT_EQ(centredIn(QSizeF(120, 60), QSizeF(100, 60)), QRectF(-10, 0, 120, 60)) << "wider than the box";
  // Positions are not rounded to whole pixels: (100 - 41) / 2 is 29.5 and (61 - 20) / 2 is 20.5.
  EXPECT_EQ(centredIn(QSizeF(41, 20), QSizeF(100, 61)), QRectF(29.5, 20.5, 41, 20)) << "an odd gap halves a pixel";
}

TEST(CentredPictureTest, AScaledPictureKeepsItsProportionsInsideOrFillingTheBox) {
  // Keeping takes the smaller factor: 160x90 in 80x80 is halved to 80x45, with (80 - 45) / 2 =
  // 17.5 above it. Expanding takes the larger: 30x60 in 200x100 grows to 200x400 and starts at
  // (100 - 400) / 2 = -150.
  const std::vector<PlacedPicture> cases = {
      {"a wide movie in a square: bands above and below",
       {160, 90},
       {80, 80},
       Qt::KeepAspectRatio,
       QRectF(0, 17.5, 80, 45)},
      {"a tall picture in a wide box: bands at the sides",
       {30, 60},
       {200, 100},
       Qt::KeepAspectRatio,
       QRectF(75, 0, 50, 100)},
      {"a small picture is brought up to the box", {16, 9}, {320, 180}, Qt::KeepAspectRatio, QRectF(0, 0, 320, 180)},
      {"a wide picture filling a square: the sides overhang",
       {160, 90},
       {90, 90},
       Qt::KeepAspectRatioByExpanding,
       QRectF(-35, 0, 160, 90)},
      {"a tall picture filling a wide box: top and bottom overhang",
       {30, 60},
       {200, 100},
       Qt::KeepAspectRatioByExpanding,
       QRectF(0, -150, 200, 400)},
  };
  for (const auto& c : cases) EXPECT_EQ(centredScaledIn(c.picture, c.box, c.mode), c.expected) << c.what;
}

}  // namespace
}  // namespace tallowmere::app
