/*
 * Scales first, then centres: a 200 by 100 picture kept inside 100 by 100 becomes 100 by 50, at
 * (0, 25).
 */
#include "app/UI/CentredPicture.hpp"

#include <QRectF>
#include <QSizeF>

namespace tallowmere::app {

QRectF centredIn(const QSizeF& drawn, const QSizeF& box) {
  return QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn);
}

QRectF centredScaledIn(const QSizeF& picture, const QSizeF& box, Qt::AspectRatioMode mode) {
  return centredIn(picture.scaled(box, mode), box);
}

}  // namespace tallowmere::app
