/*
 * Paints a thin black fade just under another widget and keeps it there by watching that widget's
 * events. Each move or resize of the heading runs the placement again, while painting reads the
 * stored appearance and the shadow's own rectangle. It starts hidden, and nothing here shows it.
 */
#include "app/Record/HeadingShadow.hpp"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace tallowmere::app {

namespace {

// The shadow reaches a point below the heading and fades out over one more.
constexpr int shadowDepth = 2;

}  // namespace

HeadingShadow::HeadingShadow(QWidget& heading, Appearance appearance, QWidget* parent)
    : QWidget(parent), heading_(heading), appearance_(appearance) {
  setObjectName("library.record.headingShadow");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  heading_.installEventFilter(this);
  hide();
  place();
}

void HeadingShadow::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

double HeadingShadow::opacity(Appearance appearance) { return appearance.dark ? 0.4 : 0.06; }

bool HeadingShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &heading_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
  return QWidget::eventFilter(watched, event);
}

void HeadingShadow::place() {
  // The heading's position is in its parent's coordinates, so the shadow needs the same parent.
  // QRect::bottom() is top + height - 1: a heading at y 0 and 40 high ends at 39, and the shadow
  // starts at 40.
  setGeometry(heading_.x(), heading_.geometry().bottom() + 1, heading_.width(), shadowDepth);
  // Drawn over the sections that follow the heading.
  raise();
}

void HeadingShadow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor black(Qt::black);
  black.setAlphaF(static_cast<float>(opacity(appearance_)));
  QColor clear = black;
  clear.setAlphaF(0);
  QLinearGradient fade(0, 0, 0, shadowDepth);
  fade.setColorAt(0, black);
  fade.setColorAt(1, clear);
  painter.fillRect(rect(), fade);
}

}  // namespace tallowmere::app
