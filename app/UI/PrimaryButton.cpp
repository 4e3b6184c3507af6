/*
 * Draws the whole button itself and leaves clicks, keys and the default role to QPushButton. The
 * focus events record how the focus came, and painting reads that record to decide on the ring.
 * The size hint and the painting both set aside the same ring band, so the face does not move when
 * the ring appears.
 */
#include "app/UI/PrimaryButton.hpp"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

PrimaryButton::PrimaryButton(const QString& text, Appearance appearance, QWidget* parent)
    : QPushButton(text, parent), appearance_(appearance) {
  setObjectName("account.sheet.continue");
  setFont(Typography::body());
  setDefault(true);
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::ArrowCursor);
}

void PrimaryButton::setLook(Appearance appearance) {
  appearance_ = appearance;
  update();
}

bool PrimaryButton::showsFocusRing() const { return hasFocus() && keyboardFocus_; }

QSize PrimaryButton::sizeHint() const {
  // Words of 60 by 16 give a face of 88 by 24, and with the ring's band a hint of 94 by 30.
  const auto words = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
  const int height = std::max(leastHeight, words.height() + 8);
  // The ring lies outside the face: room for it on every side.
  return {words.width() + 2 * inset + 2 * ringWidth, height + 2 * ringWidth};
}

void PrimaryButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face = QRectF(rect()).adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth);
  const bool enabled = isEnabled();
  // Holds for the face and the words alike, until the ring sets the opacity back.
  if (isDown()) painter.setOpacity(0.8);

  QPainterPath shape;
  shape.addRoundedRect(face, 6, 6);
  painter.fillPath(shape, qColour(enabled ? Palette::primaryFill : Palette::disabledFill, appearance_));

  painter.setPen(qColour(enabled ? Palette::primaryWords : Palette::tertiaryLabel, appearance_));
  painter.setFont(font());
  painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());

  if (showsFocusRing()) {
    // Stroked inside a rectangle three points larger than the face, as a ring around it.
    const qreal half = ringWidth / 2.0;
    // The stroke is centred on its path: 1.5 in from the edge, it covers 0 to 3 and ends where the
    // face begins. The path's radius of 7.5 gives the ring an inner radius of 6, the same as the
    // face's corners.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 9 - half, 9 - half);
    painter.setOpacity(1);
    painter.strokePath(ring, QPen(qColour(Palette::focusRing, appearance_), ringWidth));
  }
}

void PrimaryButton::focusInEvent(QFocusEvent* event) {
  const auto reason = event->reason();
  // Decided afresh at each arrival, so a click or a call with another reason shows no ring.
  keyboardFocus_ =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  QPushButton::focusInEvent(event);
}

void PrimaryButton::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  QPushButton::focusOutEvent(event);
}

}  // namespace tallowmere::app
