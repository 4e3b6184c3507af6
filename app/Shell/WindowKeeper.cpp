/*
 * Filters the application's events for a window being hidden and, on the next turn of the event
 * loop, has the hooks bring a window back if none is left visible. Several hides before that turn
 * share one check.
 */
#include "app/Shell/WindowKeeper.hpp"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tallowmere::app {

WindowKeeper::WindowKeeper(Hooks hooks) : hooks_(std::move(hooks)) { qApp->installEventFilter(this); }

WindowKeeper::~WindowKeeper() { qApp->removeEventFilter(this); }

bool WindowKeeper::anyWindowShown() {
  for (const auto* widget : QApplication::topLevelWidgets()) {
    const auto type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
    if (widget->isVisible()) return true;
  }
  return false;
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
      !checking_) {
    checking_ = true;
    QTimer::singleShot(0, this, [this] { check(); });
  }
  return QObject::eventFilter(watched, event);
}

void WindowKeeper::check() {
  // Cleared first, so that a window hidden while the hooks run can schedule a check of its own.
  checking_ = false;
  if (anyWindowShown() || !hooks_.mayBringBack || !hooks_.mayBringBack()) return;
  hooks_.bringBack();
}

}  // namespace tallowmere::app
