#include "app/Reports/ReportKit.hpp"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStaticText>
#include <QStyleOption>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::reports {

RoundedBox::RoundedBox(const Look& look, Face face, QWidget* parent)
    : QFrame(parent), appearance_(look.appearance), face_(face) {}

// Only the rim, where the rounded corners and the edge lie, is copied from the face; inside it the
// face is its fill alone, which a solid fill draws many times faster than a copy that blends: the
// copy of the whole face of the pictures' drop area was a fifth of the pictures section's redraw.
void RoundedBox::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawn_.deviceIndependentSize() != QSizeF(size()))
    drawFace(ratio);
  QPainter painter(this);
  const int rim = int(std::ceil(face_.radius + face_.edgeWidth)) + 1;
  const QRect inside = rect().adjusted(rim, rim, -rim, -rim);
  if (!face_.fill || inside.isEmpty()) return painter.drawPixmap(0, 0, drawn_);
  painter.fillRect(inside, qColour(*face_.fill, appearance_));
  const int w = width();
  const int h = height();
  for (const QRect strip : {QRect(0, 0, w, rim), QRect(0, h - rim, w, rim), QRect(0, rim, rim, h - 2 * rim),
                            QRect(w - rim, rim, rim, h - 2 * rim)})
    painter.drawPixmap(QRectF(strip), drawn_, QRectF(QPointF(strip.topLeft()) * ratio, QSizeF(strip.size()) * ratio));
}

void RoundedBox::drawFace(qreal ratio) {
  drawn_ = QPixmap(size() * ratio);
  drawn_.setDevicePixelRatio(ratio);
  drawn_.fill(Qt::transparent);
  QPainter painter(&drawn_);
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = face_.edge ? face_.edgeWidth / 2 : 0;
  const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  if (face_.fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(*face_.fill, appearance_));
    painter.drawRoundedRect(shape, face_.radius, face_.radius);
  }
  if (face_.edge) {
    QPen pen(qColour(*face_.edge, appearance_), face_.edgeWidth);
    if (face_.dashed) pen.setDashPattern({4 / face_.edgeWidth, 4 / face_.edgeWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, face_.radius, face_.radius);
  }
}

namespace {

QString reportCss(const QColor& colour) { return colour.name(QColor::HexArgb); }

void reportStyled(QPushButton* button, const Look& look, const PaletteColour& words, const PaletteColour& fill,
                  const std::optional<PaletteColour>& edge) {
  const auto border = edge ? QString("1px solid %1").arg(reportCss(look.colour(*edge))) : QString("none");
  button->setFont(Typography::body());
  button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: %3; border-radius: 6px;"
                                " padding: 2px 14px; min-height: 20px; }"
                                "QPushButton:pressed { background: %4; }"
                                "QPushButton:disabled { color: %5; background: %6; }")
                            .arg(reportCss(look.colour(words)), reportCss(look.colour(fill)), border,
                                 reportCss(look.colour(fill.withOpacity(0.8))),
                                 reportCss(look.colour(Palette::tertiaryLabel)),
                                 reportCss(look.colour(Palette::disabledFill))));
}

}  // namespace

void standardButton(QPushButton* button, const Look& look) {
  reportStyled(button, look, Palette::label, Palette::cardFill, Palette::separator);
}

namespace {

// A heading's words laid out once for its width, font and words and kept: laying the words of the
// pictures' heading out anew at every redraw was a sixth of the pictures section's redraw. Words
// that wrap onto more lines, and words read from right to left, are left to the label.
class KeptHeading final : public QLabel {
 public:
  KeptHeading() { laid_.setTextFormat(Qt::PlainText); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect inside = contentsRect();
    if (inside.width() != laidWidth_ || text() != laidText_ || font() != laidFont_) {
      laidWidth_ = inside.width();
      laidText_ = text();
      laidFont_ = font();
      laid_.setText(laidText_);
      laid_.prepare(QTransform(), laidFont_);
      fits_ = QFontMetrics(laidFont_).horizontalAdvance(laidText_) <= laidWidth_;
    }
    if (!fits_ || layoutDirection() == Qt::RightToLeft || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
      return QLabel::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setFont(laidFont_);
    painter.setPen(option.palette.color(foregroundRole()));
    const qreal lineHeight = QFontMetricsF(laidFont_).height();
    painter.drawStaticText(QPointF(inside.left(), inside.top() + (inside.height() - lineHeight) / 2), laid_);
  }

 private:
  QStaticText laid_;
  QString laidText_;
  QFont laidFont_;
  int laidWidth_ = -1;
  bool fits_ = false;
};

}  // namespace

QLabel* heading(const Look& look, const QString& words, const char* objectName) {
  auto* label = new KeptHeading;
  label->setTextFormat(Qt::PlainText);
  label->setText(words);
  label->setFont(Typography::weighted(Typography::body(), QFont::DemiBold));
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  if (objectName) label->setObjectName(objectName);
  settings::setColour(label, look, Palette::label);
  label->setAccessibleDescription(QStringLiteral("heading"));
  return label;
}

}  // namespace tallowmere::app::reports
