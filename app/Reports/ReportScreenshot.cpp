/*
 * Picks one of the program's windows and turns its content into PNG bytes. `WindowOrder` watches
 * the application's events to keep the windows in order of activation, `target` takes a list in
 * such an order and returns the first window that qualifies, and `png` draws a window into memory.
 */
#include "app/Reports/ReportScreenshot.hpp"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <algorithm>

namespace tallowmere::app::reports {

WindowOrder::WindowOrder(QObject* parent) : QObject(parent) {}

// The application object must exist by now, and windows activated before this call are not
// recorded as such.
void WindowOrder::install() { qApp->installEventFilter(this); }

bool WindowOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
      // Also drops windows destroyed since, and takes out the window's old entry so that it stands
      // in the list once: with A, B, C held, activating C gives C, A, B.
      std::erase_if(activated_, [&](const QPointer<QWidget>& held) { return !held || held == widget; });
      activated_.insert(activated_.begin(), widget);
    }
  }
  // The filter only looks on; returning true would keep the event from reaching its window.
  return false;
}

std::vector<QWidget*> WindowOrder::frontToBack() const {
  std::vector<QWidget*> order;
  for (const auto& held : activated_)
    if (held) order.push_back(held);
  for (auto* widget : QApplication::topLevelWidgets())
    if (std::find(order.begin(), order.end(), widget) == order.end()) order.push_back(widget);
  return order;
}

namespace ReportScreenshot {

namespace {

bool isTitled(const QWidget& window) {
  // The whole type is compared, not the `Qt::Window` bit, because popups and tool tips carry that
  // bit too.
  const auto type = window.windowType();
  if (type != Qt::Window && type != Qt::Dialog) return false;
  return !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

// A dialog that belongs to another window is a sheet of it: never a window of its own to show.
bool isSheet(const QWidget& window) {
  return window.windowType() == Qt::Sheet || (qobject_cast<const QDialog*>(&window) && window.parentWidget());
}

bool qualifies(const QWidget& window, const QWidget* excluding, const std::function<bool(const QWidget&)>& excluded) {
  return window.isVisible() && !window.isMinimized() && isTitled(window) && !isSheet(window) &&
         !window.children().isEmpty() && window.width() > 0 && window.objectName() != "debug.dragSource.window" &&
         &window != excluding && !(excluded && excluded(window));
}

}  // namespace

QWidget* target(const std::vector<QWidget*>& frontToBack, const QWidget* excluding,
                const std::function<bool(const QWidget&)>& excluded) {
  for (auto* window : frontToBack)
    if (window && qualifies(*window, excluding, excluded)) return window;
  return nullptr;
}

std::optional<QByteArray> png(QWidget& window) {
  // `grab` has the widget draw itself, so a window covered by others still comes out whole.
  const auto picture = window.grab();
  if (picture.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.toImage().save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace ReportScreenshot

}  // namespace tallowmere::app::reports
