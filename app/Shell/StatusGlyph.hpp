#pragma once

#include <QColor>
#include <QImage>

#include "core/App/MenuBarStatus.hpp"

namespace tallowmere::app {

// The pictures of the status item, drawn in code: the glyph (two triangles on one base line) at
// a sweep position while recording, and the glyph with a mark of the state otherwise (two bars
// while paused, a dot while voices wait for names, three lines while transcribing, nothing when
// idle). Square, `size` pixels, in one colour on a transparent ground.
namespace StatusGlyph {

QImage draw(StatusIcon icon, double sweepPosition, int size, QColor colour);

}  // namespace StatusGlyph
}  // namespace tallowmere::app
