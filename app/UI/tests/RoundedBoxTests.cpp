/*
 * Checks single pixels of what paintRoundedBox draws on a small transparent image, with and
 * without an edge. The helper painted makes the image and lends its painter to the test's
 * function.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>

#include "app/UI/RoundedBox.hpp"

namespace tallowmere::app {
namespace {

QImage painted(const std::function<void(QPainter&)>& paint) {
  QImage image(40, 20, QImage::Format_ARGB32);
  // A new image holds undefined pixels; clearing it makes an alpha of 0 mean that nothing was
  // painted there.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // With antialiasing, an outline lying between two pixels would be spread over both in a paler
  // colour, and the exact comparisons with the edge colour would fail.
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  return image;
}

TEST(RoundedBoxTest, TheEdgeFallsSharpOnTheOuterPixelsAndTheCornersStayOpen) {
  const QColor fill(Qt::white), edge(Qt::red);
  const auto image = painted([&](QPainter& painter) { paintRoundedBox(painter, QRect(0, 0, 40, 20), 6, fill, edge); });
  EXPECT_EQ(image.pixelColor(20, 10), fill) << "inside";
  // The outline runs through the middle of the outer pixels, so they are the edge's colour whole.
  for (const QPoint side : {QPoint(0, 10), QPoint(39, 10), QPoint(20, 0), QPoint(20, 19)})
    EXPECT_EQ(image.pixelColor(side), edge) << side.x() << "," << side.y();
  EXPECT_EQ(image.pixelColor(1, 10), fill) << "an edge of one pixel is one pixel wide";
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is rounded away";
}

TEST(RoundedBoxTest, WithoutAnEdgeOnlyTheFillIsPaintedAndThePainterKeepsItsPen) {
  const QColor fill(Qt::blue);
  QPen pen(Qt::green);
  QImage image = painted([&](QPainter& painter) {
    painter.setPen(pen);
    paintRoundedBox(painter, QRect(10, 0, 20, 20), 4, fill);
    EXPECT_EQ(painter.pen(), pen);
  });
  EXPECT_EQ(image.pixelColor(20, 10), fill);
  // The box covers x from 10 to 29, so 5 lies beside it and (10, 0) is its own corner.
  EXPECT_EQ(image.pixelColor(5, 10).alpha(), 0) << "nothing outside the area";
  EXPECT_EQ(image.pixelColor(10, 0).alpha(), 0) << "the corner is rounded away";
}

}  // namespace
}  // namespace tallowmere::app
