#include "app/Reports/ReportKit.hpp"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::reports {

RoundedBox::RoundedBox(const Look& look, Face face, QWidget* parent)
    : QFrame(parent), appearance_(look.appearance), face_(face) {}

void RoundedBox::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawn_.deviceIndependentSize() != QSizeF(size()))
    drawFace(ratio);
  QPainter painter(this);
  painter.drawPixmap(0, 0, drawn_);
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

QLabel* heading(const Look& look, const QString& words, const char* objectName) {
  auto* label = plainLabel(look, words, Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label,
                           objectName, true);
  label->setAccessibleDescription(QStringLiteral("heading"));
  return label;
}

void showIf(QWidget* widget, bool shown) {
  if (widget->isHidden() == shown) widget->setVisible(shown);
}

void setTextIf(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace tallowmere::app::reports
