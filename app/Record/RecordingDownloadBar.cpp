/*
 * Paints a rounded bar in two layers, the whole track first and the filled share over it, and
 * sends both setters through repaintOnChange with the field they change.
 */
#include "app/Record/RecordingDownloadBar.hpp"

#include <QPainter>

#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"

namespace tallowmere::app {

RecordingDownloadBar::RecordingDownloadBar(double share, Appearance appearance, QWidget* parent)
    : QWidget(parent), share_(share), appearance_(appearance) {
  setFixedHeight(4);
  setObjectName("library.recording.bar");
}

void RecordingDownloadBar::setShare(double share) { repaintOnChange(*this, share_, share); }

void RecordingDownloadBar::setAppearance(Appearance appearance) { repaintOnChange(*this, appearance_, appearance); }

void RecordingDownloadBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(qColour(Palette::libraryHairline, appearance_));
  painter.drawRoundedRect(QRectF(rect()), 2, 2);
  // With nothing fetched the track stands alone. Otherwise the fill scales with the widget: 0.25
  // of a 200-point width covers 50 points.
  if (share_ <= 0) return;
  painter.setBrush(qColour(Palette::label, appearance_));
  painter.drawRoundedRect(QRectF(0, 0, width() * share_, height()), 2, 2);
}

}  // namespace tallowmere::app
