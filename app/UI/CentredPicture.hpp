#pragma once

#include <QtCore/qnamespace.h>

class QRectF;
class QSizeF;

namespace tallowmere::app {

// Where a picture of `drawn` size stands centred in a box of `box` size whose corner is the
// origin (a widget's own rectangle): what does not fit overhangs both sides evenly.
QRectF centredIn(const QSizeF& drawn, const QSizeF& box);
// The same for a picture brought to the box with its proportions kept: inside it
// (`Qt::KeepAspectRatio`, a movie) or filling it (`Qt::KeepAspectRatioByExpanding`, a thumbnail,
// the box clipping the rest).
QRectF centredScaledIn(const QSizeF& picture, const QSizeF& box, Qt::AspectRatioMode mode);

}  // namespace tallowmere::app
