/*
 * Paints the meeting window's grounds and glyphs by hand and changes a widget's colour or tooltip
 * only when the value differs. The two widget classes keep a wanted look: their setters hand old
 * and new value to repaintOnChange, and paintEvent draws from the stored fields alone. Glyphs all
 * go through draw, which works on any painter; GlyphView gives it a transparent image of its own
 * first, because the disc glyphs erase pixels of whatever they are painted on.
 */
#include "app/Meeting/MeetingDrawing.hpp"

#include <QPainter>
#include <QPainterPath>

#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"

namespace tallowmere::app::MeetingDrawing {

QLabel* plainLabel(QWidget* parent, const QFont& font, const PaletteColour& colour, Appearance appearance,
                   const char* objectName) {
  auto* label = plainTextLabel({}, font, parent, false);
  setColour(label, colour, appearance);
  if (objectName) label->setObjectName(objectName);
  return label;
}

// Only the given role is compared, so a widget that already has the colour keeps its palette
// untouched. For WindowText the Text role is set along with it, without being compared itself.
void setColour(QWidget* widget, const PaletteColour& colour, Appearance appearance, QPalette::ColorRole role) {
  const auto wanted = qColour(colour, appearance);
  if (widget->palette().color(role) == wanted) return;
  auto palette = widget->palette();
  palette.setColor(role, wanted);
  if (role == QPalette::WindowText) palette.setColor(QPalette::Text, wanted);
  widget->setPalette(palette);
}

void setToolTip(QWidget* widget, const std::string& words) {
  // The stored tooltip is the escaped text, so the comparison has to be made with the escaped form
  // too; raw words holding an ampersand would differ each time.
  const auto next = qText(words).toHtmlEscaped();
  if (widget->toolTip() != next) widget->setToolTip(next);
}

void RoundedGround::setLook(const Look& look) { repaintOnChange(*this, look_, look); }

void RoundedGround::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen straddles the path it follows, so the box shrinks by half the border: with a width of 2
  // the path runs 1 inside the edge and the stroke covers 0 to 2. The inset applies to a ground
  // without a visible border as well.
  const double inset = look_.borderWidth / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  painter.setBrush(look_.fill);
  if (look_.border.alpha() == 0) {
    painter.setPen(Qt::NoPen);
  } else {
    QPen pen(look_.border, look_.borderWidth);
    // Qt counts dash lengths in pen widths, so dividing by the width keeps dashes and gaps 4 units
    // long: at width 2 the pattern is 2, 2. Flat caps keep the dashes from growing into the gaps.
    if (look_.dashed) pen.setDashPattern({4 / look_.borderWidth, 4 / look_.borderWidth});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
  }
  painter.drawRoundedRect(box, look_.radius, look_.radius);
}

// Fits the glyph into the largest square centred in the box, so a box that is not square does not
// stretch it. Pen, brush and composition mode change along the way; save and restore give the
// caller its painter back as it was.
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(box.width(), box.height());
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  // The stroke grows with the glyph but never gets thinner than 1.2: at a side of 18 it is 2, at 9
  // it would be 1 and becomes 1.2.
  QPen pen(colour, std::max(1.2, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Maps the unit square to the glyph's square, with y pointing down, so the shapes below are
  // written as fractions of the side.
  const auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
  switch (glyph) {
    case Glyph::chevronDown:
      painter.drawPolyline(QPolygonF{at(0.2, 0.35), at(0.5, 0.65), at(0.8, 0.35)});
      break;
    case Glyph::chevronForward:
      painter.drawPolyline(QPolygonF{at(0.35, 0.2), at(0.65, 0.5), at(0.35, 0.8)});
      break;
    case Glyph::xmark:
      painter.drawLine(at(0.25, 0.25), at(0.75, 0.75));
      painter.drawLine(at(0.75, 0.25), at(0.25, 0.75));
      break;
    case Glyph::xmarkCircle:
    case Glyph::checkmarkCircle: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(r.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
      // The mark is cut out of the disc.
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      // Clear mode erases whatever the stroke covers and ignores its colour, so black is arbitrary
      // here. It leaves a see-through mark only on a target with an alpha channel.
      QPen cut(Qt::black, std::max(1.2, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      painter.setPen(cut);
      if (glyph == Glyph::xmarkCircle) {
        painter.drawLine(at(0.36, 0.36), at(0.64, 0.64));
        painter.drawLine(at(0.64, 0.36), at(0.36, 0.64));
      } else {
        painter.drawPolyline(QPolygonF{at(0.3, 0.52), at(0.45, 0.66), at(0.7, 0.36)});
      }
      break;
    }
    case Glyph::personWave: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(QRectF(at(0.22, 0.18), at(0.48, 0.44)));
      QPainterPath body;
      body.moveTo(at(0.1, 0.84));
      // The curve peaks at y 0.585 (a quarter of 0.84 plus three quarters of 0.5), which leaves a
      // gap below the head, whose lowest point is 0.44.
      body.cubicTo(at(0.1, 0.5), at(0.6, 0.5), at(0.6, 0.84));
      body.closeSubpath();
      painter.drawPath(body);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // Qt takes angles in sixteenths of a degree, from three o'clock and counter-clockwise:
      // starting at -60 and spanning 120, each arc bulges to the right, away from the person.
      painter.drawArc(QRectF(at(0.5, 0.22), at(0.74, 0.56)), -60 * 16, 120 * 16);
      painter.drawArc(QRectF(at(0.52, 0.1), at(0.92, 0.68)), -60 * 16, 120 * 16);
      break;
    }
    case Glyph::camera: {
      painter.drawRoundedRect(QRectF(at(0.1, 0.3), at(0.9, 0.82)), s * 0.08, s * 0.08);
      painter.drawLine(at(0.36, 0.3), at(0.42, 0.2));
      painter.drawLine(at(0.42, 0.2), at(0.58, 0.2));
      painter.drawLine(at(0.58, 0.2), at(0.64, 0.3));
      painter.drawEllipse(QRectF(at(0.37, 0.4), at(0.63, 0.66)));
      break;
    }
    case Glyph::magnifier:
      painter.drawEllipse(QRectF(at(0.15, 0.15), at(0.62, 0.62)));
      painter.drawLine(at(0.56, 0.56), at(0.85, 0.85));
      break;
  }
  painter.restore();
}

GlyphView::GlyphView(Glyph glyph, QSize size, QColor colour, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colour_(colour) {
  setFixedSize(size);
  // Clicks pass through to the widget underneath, so a glyph laid over a button does not swallow
  // them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setGlyph(Glyph glyph) { repaintOnChange(*this, glyph_, glyph); }

void GlyphView::setGlyphColour(QColor colour) { repaintOnChange(*this, colour_, colour); }

void GlyphView::paintEvent(QPaintEvent*) {
  // Drawn once on a layer of its own, so that a mark cut out of a disc shows what lies behind;
  // redrawn only when the glyph, its colour or the size changed.
  const QSize pixels = size() * devicePixelRatioF();
  // The layer is measured in device pixels: a 12 by 12 glyph at a ratio of 2 gets a 24 by 24
  // image. Before the first paint the layer is empty, so the size check alone brings on the first
  // drawing.
  if (layer_.size() != pixels || layerGlyph_ != glyph_ || layerColour_ != colour_) {
    layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter below works in the widget's own units, and the image is
    // later drawn at the widget's size.
    layer_.setDevicePixelRatio(devicePixelRatioF());
    // A new QImage holds uninitialised pixels, so it must be cleared before drawing.
    layer_.fill(Qt::transparent);
    QPainter painter(&layer_);
    draw(painter, glyph_, QRectF(rect()), colour_);
    layerGlyph_ = glyph_;
    layerColour_ = colour_;
  }
  QPainter(this).drawImage(0, 0, layer_);
}

}  // namespace tallowmere::app::MeetingDrawing
